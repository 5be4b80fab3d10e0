// The keypad discipline over a real pseudo-terminal, against the device simulator.

#include "DevsimProcess.h"
#include "Frames.h"
#include "KeypadExchange.h"

#include <QtTest>

namespace {
const char* const context = "DownloadAuditWorker";

// Contact (one pass), download mode, GetLockStatus, first event: the outcome as text.
QString runDiscipline(int deviceIndex)
{
    KeypadExchange keypad;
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
    qint64 got = keypad.lockRequest(frame, buildGetLockStatus(frame, sizeof frame));
    if (got < 1)
        return keypadMessageText(KeypadMessage::NoAnswerFromLock, context);
    got = keypad.lockRequest(frame, buildReadRecord(frame, sizeof frame, 0x00, 0x00));
    if (got < 1)
        return keypadMessageText(KeypadMessage::NoAnswerFromLock, context);
    const RecordResult record = classifyRecordAnswer(keypad.answer(), got);
    keypad.close();
    if (record.kind == RecordResult::Failure)
        return record.failure.text(context);
    return record.kind == RecordResult::Record ? QStringLiteral("record")
                                               : QStringLiteral("no more records");
}
} // namespace

class TestKeypadLink : public QObject
{
    Q_OBJECT

private slots:
    // The link reads "LinkWaitFullWindow"; never from the real user's settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void discipline_data();
    void discipline();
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

QTEST_GUILESS_MAIN(TestKeypadLink)
#include "tst_keypad_link.moc"
