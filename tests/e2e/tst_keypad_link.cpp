// The keypad discipline over a real pseudo-terminal, against the device simulator.

#include "audit/Settings.h"
#include "link/Frames.h"
#include "link/KeypadExchange.h"
#include "support/DevsimProcess.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <sys/resource.h>
#include <thread>

namespace {
const char* const context = "DownloadAuditWorker";

// Contact (one pass), download mode, GetLockStatus, first event: the outcome as text.
QString runDiscipline(int deviceIndex)
{
    UsbLink link;
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    if (!keypad.openKeypadLink(deviceIndex))
        return keypadMessageText(KeypadMessage::UnableToOpen, context);
    std::atomic<bool> stop{false};
    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::OnePass, &stop);
    if (contact.outcome != KeypadContact::Answered)
        return contact.failure.text(context);
    if (!keypadDownloadModeOn(keypad.answer(), contact.length)) {
        keypad.close();
        return keypadMessageText(KeypadMessage::EnableDownloadMode, context);
    }
    quint8 frame[256];
    LockAnswer answer =
        keypad.lockRequest(frame, buildGetLockStatus(frame, sizeof frame),
                           Frame::lockStatusAnswerLength, Frame::lockStatusAnswerMax);
    if (!answer.ok())
        return answer.failure.text(context);
    answer = keypad.recordRequest(frame, buildReadRecord(frame, sizeof frame, 0x00, 0x00),
                                  Frame::eventAnswerLength);
    if (!answer.ok())
        return answer.failure.text(context);
    const RecordResult record =
        classifyRecordAnswer(keypad.answer(), answer.length, Frame::eventAnswerLength);
    keypad.close();
    if (record.kind != RecordResult::Record && record.kind != RecordResult::NoMoreRecords)
        return record.failure.text(context);
    return record.kind == RecordResult::Record ? QStringLiteral("record")
                                               : QStringLiteral("no more records");
}
} // namespace

class TestKeypadLink : public QObject
{
    Q_OBJECT

private slots:
    // The read mode is set on the link; no setting is read from the real user's home.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Every setting at its default (the read mode of the link, the display formats),
        // whatever an earlier test program left in the same home.
        QFile::remove(settingsFilePath());
    }
    void discipline_data();
    void discipline();
    void wrongSpeedGetsNoAnswer_data();
    void wrongSpeedGetsNoAnswer();
    void keypadWaitSurvivesAPulledCable_data();
    void keypadWaitSurvivesAPulledCable();
};

void TestKeypadLink::discipline_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("keypadRequests");
    QTest::addColumn<int>("lockRequests");

    QTest::newRow("plain") << QStringList() << "record" << 1 << 2;
    QTest::newRow("wrong CRC once") << QStringList{"--bad-crc", "1"} << "record" << 2 << 2;
    QTest::newRow("wrong CRC twice")
        << QStringList{"--bad-crc", "2"} << "Communication error" << 2 << 0;
    QTest::newRow("no download mode")
        << QStringList{"--no-download-mode"} << "Please enable download mode (function 7) on keypad"
        << 1 << 0;
    QTest::newRow("lock silent once") << QStringList{"--drop-every", "1"} << "record" << 1 << 4;
    // Every second answer cut in half: each lock request is asked once more.
    QTest::newRow("lock answers cut") << QStringList{"--truncate-every", "2"} << "record" << 1 << 4;
    QTest::newRow("lock silent") << QStringList{"--silent-lock"} << "No answer from lock" << 1 << 2;
    QTest::newRow("lock error 131")
        << QStringList{"--lock-error", "0x83"} << "Lock error 131" << 1 << 2;
    QTest::newRow("empty log") << QStringList{"--empty-log"} << "no more records" << 1 << 2;
    // Delays are divided by the speed factor 5: 20 ms and 100 ms between the bursts.
    QTest::newRow("bursts 20 ms apart") << QStringList{"--split", "100"} << "record" << 1 << 2;
    QTest::newRow("bursts 100 ms apart")
        << QStringList{"--split", "500"} << "Communication error" << 2 << 0;
    QTest::newRow("unplugged") << QStringList{"--unplug-after", "1"} << "No answer from lock" << 1
                               << 1;
    QTest::newRow("keypad silent")
        << QStringList{"--silent-keypad"} << "No answer from keypad" << 2 << 0;
}

void TestKeypadLink::discipline()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, outcome);
    QFETCH(int, keypadRequests);
    QFETCH(int, lockRequests);

    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"), QStringList{"--speed", "5"} + faults),
             qPrintable(sim.error()));
    sim.exportPorts();
    const int index = sim.deviceIndex();
    QVERIFY(index >= 0);

    QCOMPARE(runDiscipline(index), outcome);
    sim.stop(); // the log is complete once the simulator has ended
    const QByteArray log = sim.log();
    QCOMPARE(log.count("REQ 7E 04 A4 91"), keypadRequests);
    QCOMPARE(log.count("REQ 01 "), lockRequests);
}

void TestKeypadLink::wrongSpeedGetsNoAnswer_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("answered");
    QTest::newRow("keypad at 4800") << "keypad" << 4800 << true;
    QTest::newRow("keypad at 9600") << "keypad" << 9600 << false;
    QTest::newRow("keypad at 19200") << "keypad" << 19200 << false;
    QTest::newRow("programmer at 19200") << "programmer" << 19200 << true;
    QTest::newRow("programmer at 4800") << "programmer" << 4800 << false;
}

// The simulator reads the line settings of its pseudo-terminal on every request and, like a real
// device, hears nothing sent at another speed.
void TestKeypadLink::wrongSpeedGetsNoAnswer()
{
    QFETCH(QString, device);
    QFETCH(int, baud);
    QFETCH(bool, answered);
    DevsimProcess sim;
    QVERIFY2(sim.start(device, QStringList{"--speed", "5"}), qPrintable(sim.error()));
    sim.exportPorts();
    QVERIFY(sim.deviceIndex() >= 0);

    UsbLink link;
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    LinkHandle handle = 0;
    QVERIFY(link.openLink(sim.deviceIndex(), handle, device == QLatin1String("programmer"), baud));
    quint8 frame[256];
    const int length = device == QLatin1String("keypad") ? buildGetKeypadStatus(frame, 256)
                                                         : buildKeyPresence(frame, 256);
    quint8 answer[256];
    const qint64 got = link.exchange(handle, frame, length, answer, 256);
    link.closeLink(handle);
    sim.stop();
    if (answered) {
        QVERIFY(got > 0);
        QVERIFY(!sim.log().contains("wrong line speed"));
    } else {
        QCOMPARE(got, qint64(UsbLink::NoAnswer));
        QVERIFY(sim.log().contains(
            QStringLiteral("NOANS wrong line speed %1 baud").arg(baud).toUtf8()));
    }
}

void TestKeypadLink::keypadWaitSurvivesAPulledCable_data()
{
    QTest::addColumn<bool>("cancel"); // Cancel while the cable is out instead of plugging it in
    QTest::newRow("plugged back in") << false;
    QTest::newRow("cancelled while out") << true;
}

// The keypad wait of the audit download with the bridge gone: it neither spins a core nor gives
// up, and goes on when the same device comes back; Cancel ends it at once.
void TestKeypadLink::keypadWaitSurvivesAPulledCable()
{
    QFETCH(bool, cancel);
    const QStringList args{"--speed", "5"};
    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"), args + QStringList{"--silent-keypad"}),
             qPrintable(sim.error()));
    sim.exportPorts();
    const int index = sim.deviceIndex();
    QVERIFY(index >= 0);

    UsbLink link;
    link.setReadMode(UsbLink::ReadMode::ReturnOnArrival);
    KeypadExchange keypad(&link);
    QVERIFY(keypad.openKeypadLink(index));
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    KeypadContact contact;
    std::thread waiting([&] {
        contact = keypad.contactKeypad(KeypadExchange::WaitForKeypad, &stop);
        ended = true;
    });
    QTRY_VERIFY(sim.log().contains("REQ 7E 04 A4 91")); // the wait is under way

    sim.stop(); // the cable pulled: the pty and its link are gone
    const auto cpuMs = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    };
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuMs();
    QTest::qWait(2000); // the time out of the socket, over which the CPU time is measured
    const double cpuUsed = cpuMs() - cpuBefore;
    QVERIFY(!ended);
    // A wait that spins uses a whole core; paused passes use next to nothing.
    QVERIFY2(cpuUsed < 0.3 * double(wall.elapsed()),
             qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(cpuUsed).arg(wall.elapsed())));

    if (cancel) {
        stop = true;
        QTRY_VERIFY_WITH_TIMEOUT(ended, 1000);
        waiting.join();
        QCOMPARE(int(contact.outcome), int(KeypadContact::Stopped));
        QVERIFY(!keypad.isOpen());
        return;
    }
    QVERIFY2(sim.replug(QStringLiteral("keypad"), args), qPrintable(sim.error()));
    QTRY_VERIFY_WITH_TIMEOUT(ended, 10000);
    waiting.join();
    QCOMPARE(int(contact.outcome), int(KeypadContact::Answered));
    QVERIFY(keypadDownloadModeOn(keypad.answer(), contact.length));
    QVERIFY(keypad.isOpen());
    keypad.close();
}

QTEST_GUILESS_MAIN(TestKeypadLink)
#include "tst_keypad_link.moc"
