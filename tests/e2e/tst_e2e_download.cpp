// The audit download end to end: the real dialog and worker against the device simulator over a
// pseudo-terminal, and the command-line tool's download.

#include "E2eShownAudit.h"
#include "audit/Settings.h"
#include "dialogs/DownloadAuditDialog.h"
#include "gui/MessageBox.h"
#include "link/UsbLink.h"
#include "support/DevsimProcess.h"
#include "support/TestHome.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Simulator speed factor: the line and the devices run this many times faster than real.
const QStringList fast{QStringLiteral("--speed"), QStringLiteral("20")};

// The result of one dialog run, returned by value from run(). The audit store lives on the heap,
// as in E2eShownAudit::eventBlock, so moving a Download out of run() leaves the store at the same
// address.
struct Download
{
    // The dialog writes into blocks of this store through raw pointers (see makeDialog), so the
    // store must outlive the dialog. The unique_ptr keeps those addresses valid while the Download
    // is moved.
    std::unique_ptr<AuditStore> store = std::make_unique<AuditStore>();
    // The QDialog result code. It stays -1 until exec() returns, so a run that never got that far
    // matches neither Accepted nor Rejected.
    int result = -1;
};

} // namespace

// Each case starts a device simulator, drives a real download through the dialog or the
// command-line tool, and checks the message boxes, the decoded audit, the raw blocks or the
// simulator's request log.
class TestE2eDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadShowsWhatTheFileShows();
    void replayedExampleFileShowsWhatTheFileShows();
    void replayKeepsTheEventBlock();
    void eventCounts_data();
    void eventCounts();
    void failures_data();
    void failures();
    void emptyLog();
    void firmware104();
    void cancelWhileWaitingForKeypad();
    void cancelDuringEvents();
    void commandLine();
    void commandLineFailure();
    void commandLineChecks_data();
    void commandLineChecks();
    void commandLineReadMode_data();
    void commandLineReadMode();

private:
    bool startSim(DevsimProcess& sim, const QStringList& args);
    std::unique_ptr<DownloadAuditDialog> makeDialog(Download& d, int index, int count);
    Download run(int index, int count);

    QTemporaryDir m_dir;
};

void TestE2eDownload::initTestCase()
{
    // Switches QStandardPaths to its test locations for the whole process. It comes first so that
    // the path lookups below resolve there.
    QStandardPaths::setTestModeEnabled(true);
    // Every setting at its default (the read mode of the link, the display formats), whatever
    // an earlier test program left in the same home.
    QFile::remove(settingsFilePath());
    // Files saved by the cases (lock.caud, kinds.caud, cli.caud and traces) go into this
    // directory, which is removed when the test object is destroyed.
    QVERIFY(m_dir.isValid());
}

void TestE2eDownload::init()
{
    // Forgets the boxes and queued answers of the previous case, so every answeredBoxes()
    // comparison counts only the boxes of its own case.
    MessageBox::clearHooks();
    // Any box without a queued answer is answered Ok, so a modal box never blocks the test.
    MessageBox::setAutoAnswer(QMessageBox::Ok);
}

void TestE2eDownload::cleanup()
{
    // Clears the hooks again, so nothing queued by a failed case leaks into the next one.
    MessageBox::clearHooks();
}

// Starts a keypad simulator at the fast speed factor, with the case's extra arguments after it.
// Success needs the device to be found at some index, not only index 0; callers pass
// sim.deviceIndex() on to the dialog.
bool TestE2eDownload::startSim(DevsimProcess& sim, const QStringList& args)
{
    if (!sim.start(QStringLiteral("keypad"), fast + args))
        return false;
    sim.exportPorts();
    return sim.deviceIndex() >= 0;
}

// Builds the dialog the way the main window does. It receives pointers to the six raw blocks of
// d's store and fills them as the download proceeds. count is the number of events asked for; the
// eventCounts rows show that 0 and any count above the log size both mean the whole log.
std::unique_ptr<DownloadAuditDialog> TestE2eDownload::makeDialog(Download& d, int index, int count)
{
    AuditStore& s = *d.store;
    return std::make_unique<DownloadAuditDialog>(
        nullptr, index, QString(), &s.keypadInfoBlock, &s.lockIdentityBlock, &s.lockStatusBlock,
        &s.lockConfigBlock, &s.eventRecordBuffer, &s.timeChangeBlock, count);
}

// Runs the dialog modally as the main window does, and decodes when it was accepted.
Download TestE2eDownload::run(int index, int count)
{
    // d is declared before the dialog, so the dialog is destroyed first and its block pointers
    // never outlive the store.
    Download d;
    auto dialog = makeDialog(d, index, count);
    // exec() runs modally until the dialog is accepted or rejected. Every message box in between
    // is answered by the MessageBox hooks.
    d.result = dialog->exec();
    // Only an accepted download is decoded. A rejected one keeps its raw blocks as the dialog left
    // them.
    if (d.result == QDialog::Accepted) {
        // Must be set before decode(), which branches on it. With auditFromLock true, decode()
        // takes the lock path and always returns true, so its result needs no check here.
        d.store->auditFromLock = true;
        // Each run stamps its own PC time. For that reason the comparisons between two separate
        // runs pass false to shown(), which leaves out the labelDlDate2 field.
        d.store->lockInfo.downloadPcTime = QDateTime::currentDateTime();
        E2eShownAudit::decode(*d.store);
    }
    return d;
}

// Round trip: download 300 seeded events, save them, reopen the file and compare what is shown.
// Then replay that file from a fresh simulator and check that both the display and the raw blocks
// come back unchanged.
void TestE2eDownload::downloadShowsWhatTheFileShows()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--events", "300", "--seed", "7"}), qPrintable(sim.error()));
    Download first = run(sim.deviceIndex(), 0);
    QVERIFY2(first.result == QDialog::Accepted,
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    // A good download answers exactly one box, the information box, and no warning or critical
    // box.
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(first.store->lockEvents.size(), 300);

    // Save as the main window would, open it again: the same audit on show.
    const QString path = m_dir.filePath(QStringLiteral("lock.caud"));
    AuditFile file;
    // The file is saved with the keypad date label as the information panel shows it, taken from
    // labelDlDate.
    QVERIFY2(file.save(path, *first.store, E2eShownAudit::keypadDateLabel(*first.store)),
             qPrintable(file.errorString()));
    auto opened = std::make_unique<AuditStore>();
    QVERIFY(E2eShownAudit::open(path, *opened));
    // withPcDate keeps its default of true here. The reopened file and the live store belong to
    // the same download, so labelDlDate2 must match too.
    QCOMPARE(E2eShownAudit::shown(*opened), E2eShownAudit::shown(*first.store));

    // A lock that holds that file's content downloads to the same audit again.
    sim.stop();
    DevsimProcess replay;
    QVERIFY2(startSim(replay, {"--audit", path}), qPrintable(replay.error()));
    // Fresh hooks, so the boxes of the second run are recorded on their own.
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    Download second = run(replay.deviceIndex(), 0);
    QVERIFY2(second.result == QDialog::Accepted,
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QCOMPARE(E2eShownAudit::shown(*second.store, false), E2eShownAudit::shown(*opened, false));
    // Beyond the text on show, the event buffer and the time change block must come back byte for
    // byte.
    QVERIFY(second.store->eventRecordBuffer == first.store->eventRecordBuffer);
    QVERIFY(second.store->timeChangeBlock == first.store->timeChangeBlock);
}

void TestE2eDownload::replayedExampleFileShowsWhatTheFileShows()
{
    // Its stored records carry 0x02 in byte 1, which a lock never answers for a record.
    const QString path = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
    auto opened = std::make_unique<AuditStore>();
    QVERIFY(E2eShownAudit::open(path, *opened));
    QVERIFY(!opened->lockEvents.isEmpty());
    // Checks the precondition from the comment above: the example file's first record really has
    // 0x02 in byte 1.
    QCOMPARE(opened->eventRecordBuffer[1], quint8(0x02));

    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--audit", path}), qPrintable(sim.error()));
    Download d = run(sim.deviceIndex(), 0);
    QVERIFY2(d.result == QDialog::Accepted,
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    // The replayed download must show the same as the opened file, even though its records carry a
    // byte the lock never answers.
    QCOMPARE(E2eShownAudit::shown(*d.store, false), E2eShownAudit::shown(*opened, false));
    QCOMPARE(d.store->lockEvents.size(), opened->lockEvents.size());
}

// Byte 1 of a stored record that already reads as a record (0x43, 0xAC, or 0x16 with a status
// from 4 to 128 in byte 2) is replayed as it is: the download saves the file's event block.
void TestE2eDownload::replayKeepsTheEventBlock()
{
    auto store = std::make_unique<AuditStore>();
    QVERIFY(E2eShownAudit::open(QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud"),
                                *store));
    // Up to 40 records are rewritten. An example file with fewer events uses all of them.
    const int events = qMin(40, store->lockEvents.size());
    // At least three records are needed, so that each of the three kinds appears once.
    QVERIFY(events >= 3);
    const quint8 kinds[] = {0x43, 0xAC, 0x16};
    for (int i = 0; i < events; ++i) {
        // Records are 12 bytes each, so record i starts at byte 12 * i of the buffer.
        quint8* record = store->eventRecordBuffer.data() + 12 * i;
        // The kinds cycle by index: i = 0 gives 0x43, i = 1 gives 0xAC and i = 2 gives 0x16 with
        // status 6. The highest 0x16 index below 40 is 38, which gives status 42.
        record[1] = kinds[i % 3];
        if (record[1] == 0x16)
            record[2] = quint8(4 + i % 100); // a status from 4 to 128: still a record
    }
    const int eventBytes = 12 * events;
    // Zeroes everything after the rewritten records, so the saved file holds exactly those events.
    // The digest below covers the whole buffer, including this zero tail.
    std::fill(store->eventRecordBuffer.begin() + eventBytes, store->eventRecordBuffer.end(), 0);
    const QString path = m_dir.filePath(QStringLiteral("kinds.caud"));
    AuditFile file;
    // No keypad date label is given; this case compares only the event block.
    QVERIFY2(file.save(path, *store, QString()), qPrintable(file.errorString()));

    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--audit", path}), qPrintable(sim.error()));
    Download d = run(sim.deviceIndex(), 0);
    QVERIFY2(d.result == QDialog::Accepted,
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char(','))));
    // Hashes the first length bytes of a buffer with MD5, which makes unequal buffers cheap to
    // compare in QCOMPARE.
    const auto digest = [](const EventRecordBuffer& buffer, int length) {
        return QCryptographicHash::hash(
            QByteArray(reinterpret_cast<const char*>(buffer.data()), length),
            QCryptographicHash::Md5);
    };
    // The whole downloaded buffer must equal the modified one that was saved. Any byte the replay
    // rewrote, inside the records or in the tail, fails the case.
    QCOMPARE(digest(d.store->eventRecordBuffer, int(d.store->eventRecordBuffer.size())),
             digest(store->eventRecordBuffer, int(store->eventRecordBuffer.size())));
}

// Rows give the count asked for, the events expected from a 120-event log, and how often the
// simulator logs the next-event request. With a limit that request goes out one time fewer than
// the events kept (50 events, 49 requests); for the whole log it goes out once per event (120 and
// 120).
void TestE2eDownload::eventCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("nextEventRequests");
    QTest::newRow("count 1") << 1 << 1 << 0;
    QTest::newRow("count 50") << 50 << 50 << 49;
    QTest::newRow("count 0 is all") << 0 << 120 << 120;
    QTest::newRow("count 9999 is all") << 9999 << 120 << 120;
}

void TestE2eDownload::eventCounts()
{
    QFETCH(int, count);
    QFETCH(int, events);
    QFETCH(int, nextEventRequests);
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--events", "120"}), qPrintable(sim.error()));
    Download d = run(sim.deviceIndex(), count);
    QCOMPARE(d.result, int(QDialog::Accepted));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QCOMPARE(d.store->lockEvents.size(), events);
    // Counts the request bytes in the simulator's log, so the dialog is held to the exact number
    // of requests it sends, not only to the events it keeps.
    QCOMPARE(sim.log().count("REQ 01 04 7D EA"), nextEventRequests);
}

// Each row pairs a simulator fault with the critical message the dialog must show. Every row has
// at least one argument, which failures() relies on when it calls args.first().
void TestE2eDownload::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no download mode") << QStringList{"--no-download-mode"}
                                      << "Please enable download mode (function 7) on keypad";
    QTest::newRow("lock error 131") << QStringList{"--lock-error", "0x83"} << "Lock error 131";
    QTest::newRow("lock silent") << QStringList{"--silent-lock"} << "No answer from lock";
    QTest::newRow("keypad wrong CRC twice")
        << QStringList{"--bad-crc", "2"} << "Communication error";
}

void TestE2eDownload::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    DevsimProcess sim;
    QVERIFY2(startSim(sim, args), qPrintable(sim.error()));
    // Asks for 500 events, so the failure happens before the count matters.
    Download d = run(sim.deviceIndex(), 500);
    // A failed download rejects the dialog after exactly one critical box carrying the row's
    // message.
    QCOMPARE(d.result, int(QDialog::Rejected));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("critical: ") + message});
    // With download mode off, the dialog must stop before any request starting with 01 reaches the
    // simulator.
    if (args.first() == QLatin1String("--no-download-mode"))
        QVERIFY(!sim.log().contains("REQ 01 "));
}

// An empty event log is still a successful download: no events are shown, but the lock's
// information is read and decoded.
void TestE2eDownload::emptyLog()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--empty-log"}), qPrintable(sim.error()));
    Download d = run(sim.deviceIndex(), 500);
    QCOMPARE(d.result, int(QDialog::Accepted));
    QCOMPARE(MessageBox::answeredBoxes(), QStringList{QStringLiteral("information: Done")});
    QVERIFY(d.store->displayedEvents.isEmpty());
    QVERIFY(!d.store->lockInfo.lockName.isEmpty());
}

void TestE2eDownload::firmware104()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--firmware", "1.04", "--events", "5"}), qPrintable(sim.error()));
    Download d = run(sim.deviceIndex(), 500);
    QCOMPARE(d.result, int(QDialog::Accepted));
    QCOMPARE(d.store->lockEvents.size(), 5);
    // With firmware 1.04 the simulator's log must hold this exact request and none starting with
    // 01 06 6D FE. The time change block then stays all zeros.
    QVERIFY(sim.log().contains("REQ 01 06 6D 00 00 DF"));
    QVERIFY(!sim.log().contains("REQ 01 06 6D FE"));
    QVERIFY(std::all_of(d.store->timeChangeBlock.begin(), d.store->timeChangeBlock.end(),
                        [](quint8 b) { return b == 0; }));
}

// Cancel while the keypad never answers. open() shows the dialog without blocking, so the test can
// watch its label and the simulator's log and then press Cancel.
void TestE2eDownload::cancelWhileWaitingForKeypad()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--silent-keypad"}), qPrintable(sim.error()));
    Download d;
    auto dialog = makeDialog(d, sim.deviceIndex(), 500);
    // The spy is attached before open(), so a finish signal is never missed.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelWaitingDallas"));
    QTRY_COMPARE(label->text(), QStringLiteral("Please connect the PC to the keypad"));
    // Waits until the simulator logs NOANS, so Cancel is pressed while the dialog is really
    // waiting.
    QTRY_VERIFY(sim.log().contains("NOANS"));
    dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    QVERIFY(finished.wait(5000));
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // A cancel is not an error, so no box is shown.
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestE2eDownload::cancelDuringEvents()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--events", "3000"}), qPrintable(sim.error()));
    Download d;
    auto dialog = makeDialog(d, sim.deviceIndex(), 0);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    // Waits up to 20 seconds for the third next-event request, so Cancel lands in the middle of
    // the 3000 events.
    QTRY_VERIFY_WITH_TIMEOUT(sim.log().count("REQ 01 04 7D EA") >= 3, 20000);
    dialog->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
    QVERIFY(finished.wait(5000));
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
    // Fewer than 3000 next-event requests shows that the cancel stopped the reading early.
    QVERIFY(sim.log().count("REQ 01 04 7D EA") < 3000);
}

// The tool's ports listing must equal what UsbLink enumerates. Its download must write a file that
// shows what the dialog shows for the same simulated lock, and its trace must record the traffic.
void TestE2eDownload::commandLine()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--events", "80", "--seed", "3"}), qPrintable(sim.error()));
    const QString cli = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli");

    QProcess ports;
    ports.setProcessEnvironment(TestHome::toolEnvironment(m_dir.filePath(QStringLiteral("data"))));
    ports.start(cli, {QStringLiteral("ports")});
    QVERIFY(ports.waitForFinished(10000));
    QCOMPARE(ports.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(ports.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // SkipEmptyParts drops the empty piece after the last newline, so the line count matches the
    // device list.
    QCOMPARE(lines, UsbLink().enumerateDevices());

    const QString out = m_dir.filePath(QStringLiteral("cli.caud"));
    const QString trace = m_dir.filePath(QStringLiteral("cli.trace"));
    QProcess download;
    download.setProcessEnvironment(
        TestHome::toolEnvironment(m_dir.filePath(QStringLiteral("data"))));
    // Without --events the whole log comes.
    download.start(cli, {QStringLiteral("download"), QStringLiteral("--port"), sim.linkPath(),
                         QStringLiteral("-o"), out, QStringLiteral("--trace"), trace});
    QVERIFY(download.waitForFinished(60000));
    QCOMPARE(download.exitCode(), 0);
    // The tool reports success on standard error, not standard output.
    QVERIFY(download.readAllStandardError().contains("Done"));

    // The same lock through the dialog shows what the file written by the tool shows.
    Download d = run(sim.deviceIndex(), 0);
    QCOMPARE(d.result, int(QDialog::Accepted));
    auto opened = std::make_unique<AuditStore>();
    QVERIFY(E2eShownAudit::open(out, *opened));
    QCOMPARE(opened->lockEvents.size(), 80);
    // Both sides are compared without labelDlDate2, since the tool and the dialog read at
    // different times.
    QCOMPARE(E2eShownAudit::shown(*opened, false), E2eShownAudit::shown(*d.store, false));

    QFile traceFile(trace);
    QVERIFY(traceFile.open(QIODevice::ReadOnly));
    const QByteArray traced = traceFile.readAll();
    QVERIFY(traced.contains(" TX 7E 04 A4 91"));
    QVERIFY(traced.contains(" RX 81 "));
    // Exactly 80 next-event requests for 80 events. This is the same one-per-event rule as the
    // whole-log rows of eventCounts.
    QCOMPARE(traced.count(" TX 01 04 7D EA"), 80);
}

void TestE2eDownload::commandLineFailure()
{
    DevsimProcess sim;
    QVERIFY2(startSim(sim, {"--no-download-mode"}), qPrintable(sim.error()));
    const QString out = m_dir.filePath(QStringLiteral("failed.caud"));
    QProcess download;
    download.setProcessEnvironment(
        TestHome::toolEnvironment(m_dir.filePath(QStringLiteral("data"))));
    // Here the port is given as the device index instead of the link path.
    download.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
                   {QStringLiteral("download"), QStringLiteral("--port"),
                    QString::number(sim.deviceIndex()), QStringLiteral("-o"), out});
    QVERIFY(download.waitForFinished(30000));
    // A refused download ends with exit code 5, as in the device rows of commandLineChecks, and
    // must leave no output file behind.
    QCOMPARE(download.exitCode(), 5);
    QVERIFY(download.readAllStandardError().contains(
        "Please enable download mode (function 7) on keypad"));
    QVERIFY(!QFile::exists(out));
}

// The exit codes the rows expect: 5 when a device does not answer or does not accept the request
// in time; 2 for a bad argument or an unwritable path, found before any request (contacted false);
// 6 when the audit is saved but its trace cannot be written.
void TestE2eDownload::commandLineChecks_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QStringList>("cliArgs"); // OUT stands for the output file, TRACE for a trace
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("contacted"); // the device got a request
    QTest::addColumn<bool>("written");   // the audit file exists afterwards

    QTest::newRow("keypad silent past --wait")
        << "keypad" << QStringList{"--silent-keypad"}
        << QStringList{"download", "--wait", "1", "-o", "OUT"} << 5 << "No answer from keypad"
        << true << false;
    QTest::newRow("no key past --wait") << "programmer" << QStringList{"--no-key", "600000"}
                                        << QStringList{"read-key", "--wait", "1", "-o", "OUT"} << 5
                                        << "Waiting for Dallas key..." << true << false;
    QTest::newRow("key of another type past --wait")
        << "programmer" << QStringList{"--key-type", "0x0B"}
        << QStringList{"write-key", "--yes", "--wait", "1"} << 5 << "Dallas key not valid" << true
        << false;
    QTest::newRow("bad --wait") << "keypad" << QStringList()
                                << QStringList{"download", "--wait", "-3", "-o", "OUT"} << 2
                                << "--wait needs a number of seconds from 0" << false << false;
    QTest::newRow("output folder missing")
        << "keypad" << QStringList() << QStringList{"download", "-o", "missing/OUT"} << 2
        << "Cannot write file" << false << false;
    QTest::newRow("key output folder missing")
        << "programmer" << QStringList() << QStringList{"read-key", "-o", "missing/OUT"} << 2
        << "Cannot write file" << false << false;
    QTest::newRow("trace folder missing")
        << "keypad" << QStringList()
        << QStringList{"download", "-o", "OUT", "--trace", "missing/TRACE"} << 2
        << "Cannot write file" << false << false;
    // The download itself succeeds and is saved, but its trace is lost: not a success.
    QTest::newRow("trace write fails")
        << "keypad" << QStringList{"--events", "5"}
        << QStringList{"download", "-o", "OUT", "--trace", "/dev/full"} << 6
        << "Cannot write file: /dev/full" << true << true;
}

void TestE2eDownload::commandLineChecks()
{
    QFETCH(QString, device);
    QFETCH(QStringList, simArgs);
    QFETCH(QStringList, cliArgs);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(bool, contacted);
    QFETCH(bool, written);

    DevsimProcess sim;
    // Started directly, not through startSim, because some rows need the programmer simulator. The
    // tool is pointed at the link path, so no device index is needed.
    QVERIFY2(sim.start(device, fast + simArgs), qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.caud"));
    QStringList args;
    // The placeholders OUT, missing/OUT and missing/TRACE become paths in a fresh temporary
    // directory. The missing folder is never created there, so writing to it must fail.
    for (const QString& arg : cliArgs) {
        if (arg == QLatin1String("OUT"))
            args << out;
        else if (arg == QLatin1String("missing/OUT"))
            args << dir.filePath(QStringLiteral("missing/out.caud"));
        else if (arg == QLatin1String("missing/TRACE"))
            args << dir.filePath(QStringLiteral("missing/trace.txt"));
        else
            args << arg;
    }
    // The port always goes last, after the row's own arguments.
    args << QStringLiteral("--port") << sim.linkPath();
    QProcess cli;
    cli.setProcessEnvironment(TestHome::toolEnvironment(dir.filePath(QStringLiteral("data"))));
    cli.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"), args);
    QVERIFY(cli.waitForFinished(30000));
    const QString errors = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QCOMPARE(cli.exitCode(), exitCode);
    QCOMPARE(QFile::exists(out), written);
    // The simulator is stopped before its log is read.
    sim.stop();
    // contacted says whether any request reached the device. For the argument and path rows that
    // means the check ran before the link was used.
    QCOMPARE(sim.log().contains("REQ "), contacted);
}

void TestE2eDownload::commandLineReadMode_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("fullWindow");
    QTest::newRow("no setting") << QByteArray("[General]\n") << false;
    QTest::newRow("LinkWaitFullWindow=0")
        << QByteArray("[General]\nLinkWaitFullWindow=0\n") << false;
    QTest::newRow("LinkWaitFullWindow=1")
        << QByteArray("[General]\nLinkWaitFullWindow=1\n") << true;
}

// The tool reads "LinkWaitFullWindow" and hands the read mode to the link, which says it in the
// trace's OPEN line.
void TestE2eDownload::commandLineReadMode()
{
    // With a silent keypad the download fails after the one-second wait (exit 5), but by then the
    // trace already holds its OPEN line.
    QFETCH(QByteArray, settings);
    QFETCH(bool, fullWindow);
    DevsimProcess sim;
    QVERIFY2(sim.start(QStringLiteral("keypad"), fast + QStringList{"--silent-keypad"}),
             qPrintable(sim.error()));
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // The row's settings text is written as Settings.ini under this data directory before the tool
    // starts, and toolEnvironment is given the same data directory.
    QVERIFY(QDir().mkpath(data + QStringLiteral("/Quellmark/CorvatexAudit")));
    QFile file(data + QStringLiteral("/Quellmark/CorvatexAudit/Settings.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();
    const QString trace = dir.filePath(QStringLiteral("trace.txt"));
    QProcess cli;
    cli.setProcessEnvironment(TestHome::toolEnvironment(data));
    cli.start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"),
              {QStringLiteral("download"), QStringLiteral("--port"), sim.linkPath(),
               QStringLiteral("--wait"), QStringLiteral("1"), QStringLiteral("--full"),
               QStringLiteral("--trace"), trace, QStringLiteral("-o"),
               dir.filePath(QStringLiteral("out.caud"))});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 5);
    QFile traced(trace);
    QVERIFY(traced.open(QIODevice::ReadOnly));
    const QByteArray text = traced.readAll();
    QVERIFY(text.contains(" OPEN "));
    // "full-window" appears only for LinkWaitFullWindow=1; a missing setting reads like 0.
    QCOMPARE(text.contains("full-window"), fullWindow);
}

QTEST_MAIN(TestE2eDownload)
#include "tst_e2e_download.moc"
