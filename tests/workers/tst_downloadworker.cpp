/*
 * Runs DownloadAuditWorker synchronously against a scripted bridge or a SimulatedLock, then checks
 * what it stores in an AuditStore and the signals it emits. A download asks the keypad first, then
 * the lock's status, configuration and identity. Eight time-change records follow, skipped with
 * firmware 1.04, then a first event and NextEvent requests until the log ends or the event limit
 * is reached. Short, wrong-CRC or missing answers are asked once more before the run fails with a
 * message, while stopWork ends a run without one. With an archive lookup set, a repeat download
 * stops reading once the lock's newest records overlap the archived ones and fills the rest from
 * the archive.
 */
#include "support/SimulatedLock.h"
#include "support/WorkerScript.h"
#include "workers/DownloadAuditWorker.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace WorkerScript;

namespace {

// store is a heap AuditStore whose blocks the worker fills through pointers, and success is the
// flag the worker sets. progressModes collects the setProgress values and texts only the SetText
// messages.
struct Run
{
    std::unique_ptr<AuditStore> store = std::make_unique<AuditStore>();
    bool success = false;
    QStringList critical;
    QStringList information;
    QList<int> progress;
    QList<bool> progressModes;
    QStringList texts;
    int finished = 0;
};

// The worker takes the store's blocks in the order keypad, identity, status, configuration,
// events, time changes, which is not the order the lock is asked in.
std::unique_ptr<DownloadAuditWorker> makeWorker(Script& script, Run& run, int eventCount)
{
    auto& s = *run.store;
    auto worker = std::make_unique<DownloadAuditWorker>(
        script.bridge, 0, &s.keypadInfoBlock, &s.lockIdentityBlock, &s.lockStatusBlock,
        &s.lockConfigBlock, &s.eventRecordBuffer, &s.timeChangeBlock, eventCount, &run.success);
    QObject::connect(worker.get(), &DownloadAuditWorker::ErrorCritical,
                     [&run](const QString& m) { run.critical << m; });
    QObject::connect(worker.get(), &DownloadAuditWorker::ErrorInformation,
                     [&run](const QString& m) { run.information << m; });
    QObject::connect(worker.get(), &DownloadAuditWorker::updateProgress,
                     [&run](int p) { run.progress << p; });
    QObject::connect(worker.get(), &DownloadAuditWorker::setProgress,
                     [&run](bool b) { run.progressModes << b; });
    QObject::connect(worker.get(), &DownloadAuditWorker::SetText,
                     [&run](const QString& m, bool) { run.texts << m; });
    QObject::connect(worker.get(), &DownloadAuditWorker::finished, [&run] { ++run.finished; });
    return worker;
}

// Keypad and the three lock information requests.
void scriptLockInfo(Script& script, const QByteArray& version = "1.05")
{
    script.answer(keypadAnswer());
    script.answer(lockStatusAnswer());
    script.answer(lockConfigAnswer());
    // The identity answer carries the firmware version; with the default answer the archive lookup
    // receives the serial "123456".
    script.answer(lockIdentityAnswer(version));
}

// Slot 2 answers with no more records. That slot is stored as eight zero bytes and the later slots
// are still asked, so all eight requests go out.
void scriptTimeChanges(Script& script)
{
    for (int i = 0; i < 8; ++i)
        script.answer(i == 2 ? noMoreRecords() : timeChangeAnswer(i));
}

// Copies size bytes out of a store block so it compares as a QByteArray.
QByteArray block(const quint8* data, int size)
{
    return QByteArray(reinterpret_cast<const char*>(data), size);
}

} // namespace

class TestDownloadWorker : public QObject
{
    Q_OBJECT

private slots:
    void eventLimit_data();
    void eventLimit();
    void firmwareVersion_data();
    void firmwareVersion();
    void completeDownload_data();
    void completeDownload();
    void failures_data();
    void failures();
    void firmware104SkipsTimeChanges();
    void shortAnswerIsAskedOnceMore_data();
    void shortAnswerIsAskedOnceMore();
    void progressSteps();
    void stopDuringKeypadWait();
    void stopDuringEvents();
    void repeatDownload_data();
    void repeatDownload();
    void repeatDownloadStopsAtTheEventLimit();
    void completeFromArchiveChecksTheOverlap();
    void faultyLine_data();
    void faultyLine();
    void bridgeFailureIsNamed_data();
    void bridgeFailureIsNamed();
};

void TestDownloadWorker::eventLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("limit");
    // 0 asks for the whole log, capped at 5600 like any larger count; -1 also gives 5600.
    QTest::newRow("0 means all") << 0 << 5600;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("500") << 500 << 500;
    QTest::newRow("5600") << 5600 << 5600;
    QTest::newRow("5601") << 5601 << 5600;
    QTest::newRow("9999") << 9999 << 5600;
    QTest::newRow("negative is a huge unsigned count") << -1 << 5600;
}

void TestDownloadWorker::eventLimit()
{
    QFETCH(int, count);
    QFETCH(int, limit);
    QCOMPARE(DownloadAuditWorker::eventLimitFor(count), limit);
}

void TestDownloadWorker::firmwareVersion_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("version");
    const QByteArray head = QByteArray::fromHex("00 01 02 03 04 05");
    // The block is six head bytes, then the serial, CR LF, eight characters and the version, whose
    // digits give 105 for "1.05". The version's place follows the CR LF, so a two-character serial
    // still finds "2.10". Text that is not a version gives 0.
    QTest::newRow("1.05") << head + "123456\r\nLOCK01xx1.05" << 105;
    QTest::newRow("1.04") << head + "123456\r\nLOCK01xx1.04" << 104;
    QTest::newRow("short serial") << head + "12\r\nLOCK01xx2.10" << 210;
    QTest::newRow("not a number") << head + "123456\r\nLOCK01xxV1.x" << 0;
    // Without CR LF the characters at text positions 9 to 12 (block bytes 12 to 15) are read.
    QTest::newRow("no CR LF") << head + "ABCDEF1.07ZZZZZZZ" << 107;
}

void TestDownloadWorker::firmwareVersion()
{
    QFETCH(QByteArray, block);
    QFETCH(int, version);
    LockIdentityBlock identity{};
    // A block shorter than 36 bytes leaves the rest of the zeroed identity block as zeros.
    std::memcpy(identity.data(), block.constData(), std::size_t(qMin(block.size(), 36)));
    QCOMPARE(DownloadAuditWorker::firmwareVersion(identity), version);
}

void TestDownloadWorker::completeDownload_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lockEvents");
    QTest::addColumn<int>("stored");
    // The worker stops at the log's end or at the limit, whichever comes first: a limit of 2 with
    // 3 lock events stores 2.
    QTest::newRow("log ends before the limit") << 500 << 3 << 3;
    QTest::newRow("limit reached") << 2 << 3 << 2;
    QTest::newRow("limit 1") << 1 << 3 << 1;
    QTest::newRow("count 0 is all") << 0 << 4 << 4;
    QTest::newRow("empty log") << 500 << 0 << 0;
}

void TestDownloadWorker::completeDownload()
{
    QFETCH(int, count);
    QFETCH(int, lockEvents);
    QFETCH(int, stored);

    Script script;
    scriptLockInfo(script);
    scriptTimeChanges(script);
    for (int n = 0; n < lockEvents; ++n)
        script.answer(eventAnswer(n));
    script.answer(noMoreRecords());

    Run run;
    // 0xCC marks event bytes the worker never wrote, checked just past the last stored event.
    run.store->eventRecordBuffer.fill(0xCC);
    auto worker = makeWorker(script, run, count);
    worker->doWork();

    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList{QStringLiteral("Done")});
    QVERIFY(run.success);
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());

    const AuditStore& s = *run.store;
    // The stored blocks are slices of the answers: keypad, status and configuration from byte 3,
    // identity and time changes from byte 2, and events as each answer's first 12 bytes.
    QCOMPARE(block(s.keypadInfoBlock.data(), 12), keypadAnswer().mid(3, 12));
    QCOMPARE(block(s.lockStatusBlock.data(), 5), lockStatusAnswer().mid(3, 5));
    QCOMPARE(block(s.lockConfigBlock.data(), 64), lockConfigAnswer().mid(3, 64));
    QCOMPARE(block(s.lockIdentityBlock.data(), 36), lockIdentityAnswer().mid(2, 36));
    for (int i = 0; i < 8; ++i) {
        const QByteArray expected = i == 2 ? QByteArray(8, '\0') : timeChangeAnswer(i).mid(2, 8);
        QCOMPARE(block(s.timeChangeBlock.data() + 8 * i, 8), expected);
    }
    for (int n = 0; n < stored; ++n)
        QCOMPARE(block(s.eventRecordBuffer.data() + 12 * n, 12), eventAnswer(n).left(12));
    // Nothing written past the last stored event.
    QCOMPARE(quint8(s.eventRecordBuffer[std::size_t(12 * stored)]), quint8(0xCC));

    // The eight time-change requests and the first-event request use ReadRecord; later events use
    // NextEvent.
    QCOMPARE(script.countWritten(2, Frame::cmdReadRecord), 8 + 1);
    // One NextEvent per event after the first, and one more that finds the log's end.
    const int limit = DownloadAuditWorker::eventLimitFor(count);
    // For count 2 with 3 lock events the limit is reached after one NextEvent. For count 500 the
    // three events take two NextEvents plus one that finds the end, 3 in all. An empty log ends on
    // the first-event request with none.
    const int nextRequests = lockEvents == 0 ? 0 : (stored == limit ? stored - 1 : lockEvents);
    QCOMPARE(script.countWritten(2, Frame::cmdNextEvent), nextRequests);
}

void TestDownloadWorker::failures_data()
{
    QTest::addColumn<QList<QByteArray>>("answers"); // "-" = silent
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("success");

    const QByteArray silent("-");
    const QByteArray k = keypadAnswer();
    const QByteArray st = lockStatusAnswer();
    const QByteArray cf = lockConfigAnswer();
    const QByteArray id = lockIdentityAnswer("1.04");
    const QByteArray ev = eventAnswer(0);

    QTest::newRow("not in download mode")
        << QList<QByteArray>{keypadAnswer(false)}
        << "Please enable download mode (function 7) on keypad" << false;
    // A second wrong CRC from the keypad is a communication error, silence on the repeat is
    // reported as no answer, and a single bad answer is recovered.
    QTest::newRow("keypad wrong CRC twice")
        << QList<QByteArray>{keypadAnswer(true, false), keypadAnswer(true, false)}
        << "Communication error" << false;
    QTest::newRow("keypad wrong CRC then silent")
        << QList<QByteArray>{keypadAnswer(true, false), silent} << "No answer from keypad" << false;
    // Identity 1.04 skips the time changes, so noMoreRecords answers the first event and the log
    // is empty.
    QTest::newRow("keypad wrong CRC once")
        << QList<QByteArray>{keypadAnswer(true, false), k, st, cf, id, noMoreRecords()} << ""
        << true;
    QTest::newRow("lock silent twice")
        << QList<QByteArray>{k, silent, silent} << "No answer from lock" << false;
    QTest::newRow("lock silent once")
        << QList<QByteArray>{k, silent, st, cf, id, noMoreRecords()} << "" << true;
    // The status byte is reported in decimal, 0x83 as "Lock error 131"; status 2 ends the log as a
    // success.
    QTest::newRow("lock error 131")
        << QList<QByteArray>{k, st, cf, id, statusAnswer(0x83)} << "Lock error 131" << false;
    QTest::newRow("status 2 is no more records")
        << QList<QByteArray>{k, st, cf, id, statusAnswer(0x02)} << "" << true;
    // A whole record answer whose kind is a status from 4 to 128.
    QByteArray status5 = eventAnswer(1);
    // Bytes 1 and 2 are overwritten and the record is cut to 12 bytes before withCrc, so the
    // answer differs from eventAnswer(1) only there.
    status5[1] = char(0x16);
    status5[2] = char(0x05);
    status5 = withCrc(status5.left(12));
    QTest::newRow("status 5 is a record")
        << QList<QByteArray>{k, st, cf, id, ev, status5, noMoreRecords()} << "" << true;
    QTest::newRow("status 1") << QList<QByteArray>{k, st, cf, id, statusAnswer(0x01)}
                              << "Communication error" << false;
    QTest::newRow("unknown kind") << QList<QByteArray>{k, st, cf, id,
                                                       withCrc(QByteArray::fromHex("81 55"))}
                                  << "Communication error" << false;
    // A malformed answer after a good first event fails the run just as one at the first event
    // does.
    QTest::newRow("no record marker")
        << QList<QByteArray>{k, st, cf, id, ev, withCrc(QByteArray::fromHex("80 43 18 03"))}
        << "Communication error" << false;
    // Two silent NextEvent requests give "No answer from lock".
    QTest::newRow("next event silent twice")
        << QList<QByteArray>{k, st, cf, id, ev, silent, silent} << "No answer from lock" << false;
}

void TestDownloadWorker::failures()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, message);
    QFETCH(bool, success);

    Script script;
    script.answers(answers);
    Run run;
    auto worker = makeWorker(script, run, 500);
    worker->doWork();

    QCOMPARE(run.success, success);
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    if (success) {
        QCOMPARE(run.critical, QStringList());
        QCOMPARE(run.information, QStringList{QStringLiteral("Done")});
    } else {
        QCOMPARE(run.critical, QStringList{message});
        QCOMPARE(run.information, QStringList());
    }
    if (message.startsWith(QLatin1String("Please enable")))
        QCOMPARE(script.bridge.written.size(), 1); // nothing reaches the lock
}

void TestDownloadWorker::firmware104SkipsTimeChanges()
{
    Script script;
    scriptLockInfo(script, "1.04");
    script.answer(eventAnswer(0));
    script.answer(noMoreRecords());
    Run run;
    // Prefilling with 0xCC shows the worker sets the time-change block to zeros when it skips the
    // time changes, rather than leaving it untouched.
    run.store->timeChangeBlock.fill(0xCC);
    auto worker = makeWorker(script, run, 500);
    worker->doWork();

    QVERIFY(run.success);
    // Only the first-event request uses ReadRecord, since no time changes are asked.
    QCOMPARE(script.countWritten(2, Frame::cmdReadRecord), 1);
    QVERIFY(std::all_of(run.store->timeChangeBlock.begin(), run.store->timeChangeBlock.end(),
                        [](quint8 b) { return b == 0; }));
}

void TestDownloadWorker::shortAnswerIsAskedOnceMore_data()
{
    QTest::addColumn<int>("step"); // position of the answer in the clean run
    QTest::addColumn<int>("kept"); // bytes left of that answer
    QTest::addColumn<bool>("twice");
    // Positions in the clean run: keypad 0, status 1, configuration 2, identity 3, time changes 4
    // to 11, first event 12, second 13, end 14. needed is the whole answer's length, so needed - 1
    // is one byte short.
    const struct
    {
        const char* name;
        int step;
        int needed;
    } steps[] = {
        {"status", 1, Frame::lockStatusAnswerLength},
        {"configuration", 2, Frame::lockConfigAnswerLength},
        {"identity", 3, Frame::lockIdentityAnswerLength},
        {"time change", 4, Frame::timeChangeAnswerLength},
        {"first event", 12, Frame::eventAnswerLength},
    };
    for (const auto& step : steps) {
        QTest::addRow("%s one byte short, then whole", step.name)
            << step.step << step.needed - 1 << false;
        QTest::addRow("%s cut twice", step.name) << step.step << 3 << true;
    }
}

void TestDownloadWorker::shortAnswerIsAskedOnceMore()
{
    QFETCH(int, step);
    QFETCH(int, kept);
    QFETCH(bool, twice);

    QList<QByteArray> clean = {keypadAnswer(), lockStatusAnswer(), lockConfigAnswer(),
                               lockIdentityAnswer()};
    for (int i = 0; i < 8; ++i)
        clean << (i == 2 ? noMoreRecords() : timeChangeAnswer(i));
    clean << eventAnswer(0) << eventAnswer(1) << noMoreRecords();
    QList<QByteArray> answers = clean;
    // The cut copy goes in before the whole answer, so the first request at that step gets it and
    // the repeat gets the whole one. With twice, both tries are cut.
    answers.insert(step, clean.at(step).left(kept));
    if (twice)
        answers.insert(step, clean.at(step).left(kept));

    Script script;
    for (const QByteArray& a : answers)
        script.answer(a);
    Run run;
    run.store->eventRecordBuffer.fill(0xCC);
    auto worker = makeWorker(script, run, 500);
    worker->doWork();

    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    if (twice) {
        QCOMPARE(run.critical, QStringList{QStringLiteral("Communication error")});
        QCOMPARE(run.information, QStringList());
        QVERIFY(!run.success);
        // For example, step 1 fails after keypad, status and the repeated status: 1 + 2 = 3
        // requests.
        QCOMPARE(script.bridge.written.size(), step + 2); // nothing after the second cut answer
        return;
    }
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList{QStringLiteral("Done")});
    QVERIFY(run.success);
    const AuditStore& s = *run.store;
    QCOMPARE(block(s.lockStatusBlock.data(), 5), lockStatusAnswer().mid(3, 5));
    QCOMPARE(block(s.lockConfigBlock.data(), 64), lockConfigAnswer().mid(3, 64));
    QCOMPARE(block(s.lockIdentityBlock.data(), 36), lockIdentityAnswer().mid(2, 36));
    QCOMPARE(block(s.timeChangeBlock.data(), 8), timeChangeAnswer(0).mid(2, 8));
    QCOMPARE(block(s.eventRecordBuffer.data(), 12), eventAnswer(0).left(12));
    QCOMPARE(block(s.eventRecordBuffer.data() + 12, 12), eventAnswer(1).left(12));
    // Only two events exist, so byte 24 still holds the 0xCC fill.
    QCOMPARE(quint8(s.eventRecordBuffer[24]), quint8(0xCC));
}

void TestDownloadWorker::progressSteps()
{
    Script script;
    scriptLockInfo(script);
    scriptTimeChanges(script);
    for (int n = 0; n < 10; ++n)
        script.answer(eventAnswer(n));
    script.answer(noMoreRecords());
    Run run;
    auto worker = makeWorker(script, run, 500);
    worker->doWork();

    QVERIFY(run.success);
    // Busy while waiting for the keypad, then percentages of 513 steps.
    QCOMPARE(run.progressModes.first(), false);
    QCOMPARE(run.texts.first(), QStringLiteral("Please connect the PC to the keypad"));
    QCOMPARE(run.texts.last(), QStringLiteral("Downloading audit..."));
    // Steps 1 to 4, then 5 to 13 after events 2 to 10.
    QList<int> expected;
    // The 13 values stay small: k = 6 gives 600 / 513 = 1 and k = 13 gives 1300 / 513 = 2.
    for (int k = 1; k <= 13; ++k)
        expected << k * 100 / 513;
    QCOMPARE(run.progress, expected);
}

void TestDownloadWorker::stopDuringKeypadWait()
{
    Script script; // the keypad never answers
    Run run;
    auto worker = makeWorker(script, run, 500);
    // Cancel after three silent passes of two requests each.
    script.bridge.onWrite = [&](int n) {
        // Requests are counted from 0, so stopping at n == 5 lets six go out.
        if (n == 5)
            worker->stopWork();
    };
    worker->doWork();

    QCOMPARE(script.bridge.written.size(), 6);
    // setProgress fired once, with false, and no text past the first was set, because the stop
    // came while the worker was still waiting.
    QCOMPARE(run.progressModes, QList<bool>{false});
    QCOMPARE(run.texts, QStringList{QStringLiteral("Please connect the PC to the keypad")});
    QCOMPARE(run.finished, 1);
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList());
    QVERIFY(!run.success);
    QVERIFY(script.linkClosed());
}

void TestDownloadWorker::stopDuringEvents()
{
    Script script;
    scriptLockInfo(script);
    scriptTimeChanges(script);
    for (int n = 0; n < 10; ++n)
        script.answer(eventAnswer(n));
    script.answer(noMoreRecords());
    Run run;
    auto worker = makeWorker(script, run, 500);
    // Stop once the third event has been stored (progress steps 1 to 4, then 5 and 6).
    QObject::connect(worker.get(), &DownloadAuditWorker::updateProgress, [&] {
        if (run.progress.size() == 6)
            worker->stopWork();
    });
    worker->doWork();

    QCOMPARE(run.finished, 1);
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList());
    QVERIFY(!run.success);
    QVERIFY(script.linkClosed());
    // Only the NextEvent requests for events 2 and 3 went out. success stays false although three
    // events were stored.
    QCOMPARE(script.countWritten(2, Frame::cmdNextEvent), 2);
}

void TestDownloadWorker::repeatDownload_data()
{
    // The lock holds eventAnswer(0..lockEvents-1), newest first; the archive knows the lock's
    // records from eventAnswer(gained) on, archived of them, and whether they reach back to
    // where the lock's log began (logStart).
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("lockEvents");
    QTest::addColumn<int>("gained");
    QTest::addColumn<int>("archived");
    QTest::addColumn<bool>("logStart");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("fromLock");
    QTest::addColumn<int>("total");
    // The archive starts at eventAnswer(5). The lock gives events 0 to 7, whose last three match
    // the archive's first three, and the archive completes the list to 20.
    QTest::newRow("gained 5") << 0 << 20 << 5 << 15 << true << true << 8 << 20;
    // Even with nothing new, three matching records are needed, so three come from the lock.
    QTest::newRow("nothing new") << 0 << 20 << 0 << 20 << true << true << 3 << 20;
    // Only shorter downloads before: the lock may hold older events, so it gives them all.
    QTest::newRow("all, log start unknown: plain")
        << 0 << 20 << 5 << 15 << false << false << 20 << 20;
    // The archive continues from event 8, and count 10 needs only two more.
    QTest::newRow("count ends the completion") << 10 << 20 << 5 << 15 << false << true << 8 << 10;
    // Six events reach the count before the eight the overlap needs, so the archive is not used.
    QTest::newRow("count reached before the overlap")
        << 6 << 20 << 5 << 15 << false << false << 6 << 6;
    // An earlier download of 5 events: the archive cannot complete 18, so the lock gives them.
    QTest::newRow("archive too short for the count: plain")
        << 18 << 20 << 5 << 5 << false << false << 18 << 18;
    // Archive 5 to 9 after lock records 0 to 7 reaches 10, enough for count 10.
    QTest::newRow("archive just long enough for the count")
        << 10 << 20 << 5 << 5 << false << true << 8 << 10;
    // The log's whole length is known: a count beyond it is complete too.
    QTest::newRow("count beyond the log start") << 30 << 20 << 5 << 15 << true << true << 8 << 20;
    // Two archived records cannot give a three-record overlap.
    QTest::newRow("two archived records: plain") << 0 << 20 << 5 << 2 << true << false << 20 << 20;
    QTest::newRow("unknown lock: plain") << 0 << 20 << 5 << 0 << false << false << 20 << 20;
    // An archive starting at event 25 lies past the lock's 20 events.
    QTest::newRow("no overlap: plain") << 0 << 20 << 25 << 15 << true << false << 20 << 20;
}

void TestDownloadWorker::repeatDownload()
{
    QFETCH(int, count);
    QFETCH(int, lockEvents);
    QFETCH(int, gained);
    QFETCH(int, archived);
    QFETCH(bool, logStart);
    QFETCH(bool, stopped);
    QFETCH(int, fromLock);
    QFETCH(int, total);

    Script script;
    scriptLockInfo(script);
    scriptTimeChanges(script);
    for (int n = 0; n < lockEvents; ++n)
        script.answer(eventAnswer(n));
    script.answer(noMoreRecords());

    QVector<QByteArray> archive;
    // Archive records are the first 12 bytes of each answer, the same form as the event buffer.
    for (int n = gained; n < gained + archived; ++n)
        archive << eventAnswer(n).mid(0, 12);
    QStringList asked;
    Run run;
    run.store->eventRecordBuffer.fill(0xCC);
    auto worker = makeWorker(script, run, count);
    // The lookup records each serial it is asked for; exactly one call, with the identity's
    // serial, is expected.
    worker->setArchiveLookup([&](const QString& serial) {
        asked << serial;
        return ArchivedNewest{archive, logStart};
    });
    worker->doWork();

    QCOMPARE(asked, QStringList{QStringLiteral("123456")});
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList{QStringLiteral("Done")});
    QVERIFY(run.success);
    QVERIFY(script.linkClosed());
    QCOMPARE(worker->stoppedAtArchive(), stopped);
    QCOMPARE(worker->eventsFromLock(), fromLock);
    // Only a download that the lock ended holds its whole log.
    QCOMPARE(worker->readWholeLog(), !stopped && fromLock == lockEvents);
    // Not one event request past the overlap.
    const int nextRequests = stopped || fromLock == count ? fromLock - 1 : fromLock;
    // Example: "gained 5" reads 8 from the lock with 7 NextEvents. A plain run of 20 with count 0
    // takes 20, the last one finding the end.
    QCOMPARE(script.countWritten(2, Frame::cmdNextEvent), nextRequests);
    if (stopped)
        QCOMPARE(run.progress.last(), 100);

    // The worker completed the list from the archive itself.
    const int stored = fromLock + worker->eventsFromArchive();
    QCOMPARE(stored, total);
    // Archive events are added only after a stop and only when the total goes beyond the lock's
    // part. "Nothing new" stops with 3 from the lock and takes 17 from the archive.
    QCOMPARE(worker->eventsFromArchive() > 0, stopped && total > fromLock);
    const AuditStore& s = *run.store;
    for (int n = 0; n < total; ++n)
        QCOMPARE(block(s.eventRecordBuffer.data() + 12 * n, 12), eventAnswer(n).left(12));
    QCOMPARE(quint8(s.eventRecordBuffer[std::size_t(12 * total)]), quint8(0xCC));
}

void TestDownloadWorker::completeFromArchiveChecksTheOverlap()
{
    auto store = std::make_unique<AuditStore>();
    for (int n = 0; n < 5; ++n)
        std::memcpy(store->eventRecordBuffer.data() + 12 * n, eventAnswer(n).constData(), 12);
    QVector<QByteArray> archive;
    for (int n = 2; n < 10; ++n)
        archive << eventAnswer(n).mid(0, 12);
    const QByteArray before = block(store->eventRecordBuffer.data(), 12 * 12);
    // The buffer's last three are 2, 3, 4; an archive starting at 3 does not fit.
    QCOMPARE(
        DownloadAuditWorker::completeFromArchive(store->eventRecordBuffer, 5, archive.mid(1), 0),
        -1);
    QCOMPARE(block(store->eventRecordBuffer.data(), 12 * 12), before);
    // With archive 2 to 9 the three records match, giving 5 + 8 - 3 = 10 records; count 7 caps the
    // total at 7.
    QCOMPARE(DownloadAuditWorker::completeFromArchive(store->eventRecordBuffer, 5, archive, 0), 10);
    QCOMPARE(DownloadAuditWorker::completeFromArchive(store->eventRecordBuffer, 5, archive, 7), 7);
}

// A lock of more events than a download reads: the repeat download ends where the full one
// does, at 5600, never fuller.
void TestDownloadWorker::repeatDownloadStopsAtTheEventLimit()
{
    auto store = std::make_unique<AuditStore>();
    QVector<QByteArray> archive;
    // The 5666 archived records exceed the 5600 limit. The buffer holds the first three, which
    // match the archive's first three.
    for (int n = 0; n < 5666; ++n) {
        QByteArray record = eventAnswer(n % 200).left(12);
        record[11] = char(n / 200); // every record apart
        if (n < 3)
            std::memcpy(store->eventRecordBuffer.data() + 12 * n, record.constData(), 12);
        archive << record;
    }
    QCOMPARE(DownloadAuditWorker::completeFromArchive(store->eventRecordBuffer, 3, archive, 0),
             5600);
    QCOMPARE(DownloadAuditWorker::completeFromArchive(store->eventRecordBuffer, 3, archive, 9999),
             5600);
    // Record 5599 is the last one copied; slot 5600 stays all zero.
    QCOMPARE(block(store->eventRecordBuffer.data() + 12 * 5599, 12), archive.at(5599));
    QCOMPARE(block(store->eventRecordBuffer.data() + 12 * 5600, 12), QByteArray(12, '\0'));
}

using Fault = SimulatedLock::Fault;
using Pointer = SimulatedLock::Pointer;

namespace {
// The blocks a download fills, as the window and the audit file take them.
QByteArray downloadedBlocks(const AuditStore& s, int events)
{
    // 12 + 5 + 64 + 36 + 64 bytes of information blocks, then 12 per kept event: the bytes
    // compared between downloads.
    return block(s.keypadInfoBlock.data(), 12) + block(s.lockStatusBlock.data(), 5) +
           block(s.lockConfigBlock.data(), 64) + block(s.lockIdentityBlock.data(), 36) +
           block(s.timeChangeBlock.data(), 64) + block(s.eventRecordBuffer.data(), 12 * events);
}

struct Downloaded
{
    bool success = false;
    QStringList critical;
    QByteArray blocks;
    int kept = 0;
};

// Runs one download straight against the simulated lock, with no scripted bridge, and returns the
// outcome with the blocks of the events it kept.
Downloaded download(SimulatedLock& lock, int count)
{
    Downloaded d;
    auto store = std::make_unique<AuditStore>();
    DownloadAuditWorker worker(lock, 0, &store->keypadInfoBlock, &store->lockIdentityBlock,
                               &store->lockStatusBlock, &store->lockConfigBlock,
                               &store->eventRecordBuffer, &store->timeChangeBlock, count,
                               &d.success);
    QObject::connect(&worker, &DownloadAuditWorker::ErrorCritical,
                     [&d](const QString& m) { d.critical << m; });
    worker.doWork();
    // eventsKept decides how much of the event buffer counts, after a failure too.
    d.kept = worker.eventsKept();
    d.blocks = downloadedBlocks(*store, d.kept);
    return d;
}
} // namespace

// The enum types need to be metatypes to serve as QTest columns.
Q_DECLARE_METATYPE(SimulatedLock::Fault)
Q_DECLARE_METATYPE(SimulatedLock::Pointer)
Q_DECLARE_METATYPE(FakeBridge::Fault)

void TestDownloadWorker::faultyLine_data()
{
    // Every lock request counts, the status, configuration, identity and time changes too.
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("every");
    QTest::addColumn<Pointer>("pointer");
    QTest::addColumn<bool>("crc");
    QTest::addColumn<int>("logEventAfter");
    QTest::newRow("cut every 7, pointer moved") << Fault::Cut << 7 << Pointer::Moved << true << 0;
    QTest::newRow("cut every 7, pointer kept") << Fault::Cut << 7 << Pointer::Kept << true << 0;
    QTest::newRow("answer lost every 6") << Fault::AnswerLost << 6 << Pointer::Moved << true << 0;
    QTest::newRow("request lost every 6") << Fault::RequestLost << 6 << Pointer::Kept << true << 0;
    QTest::newRow("late every 8") << Fault::Late << 8 << Pointer::Moved << true << 0;
    QTest::newRow("doubled every 5") << Fault::Doubled << 5 << Pointer::Kept << true << 0;
    QTest::newRow("split every 5") << Fault::Split << 5 << Pointer::Moved << true << 0;
    QTest::newRow("flipped every 6") << Fault::Flipped << 6 << Pointer::Moved << true << 0;
    QTest::newRow("no CRC, cut every 7") << Fault::Cut << 7 << Pointer::Moved << false << 0;
    QTest::newRow("no CRC, doubled every 5") << Fault::Doubled << 5 << Pointer::Kept << false << 0;
    // A nonzero logEventAfter makes the simulated lock log a new event while the download runs.
    QTest::newRow("event logged, answers lost")
        << Fault::AnswerLost << 9 << Pointer::Moved << true << 30;
}

// The whole download on a bad line ends with the clean download's blocks, or with a failure
// that keeps only events whose places are certain.
void TestDownloadWorker::faultyLine()
{
    QFETCH(Fault, fault);
    QFETCH(int, every);
    QFETCH(Pointer, pointer);
    QFETCH(bool, crc);
    QFETCH(int, logEventAfter);

    // A clean download of the same content gives the reference blocks; it must succeed and keep
    // all 40 events.
    const SimulatedLock::Content content = SimulatedLock::content(40, 11);
    QByteArray before;
    {
        SimulatedLock clean(content);
        clean.lockCrc = crc;
        const Downloaded d = download(clean, 0);
        QVERIFY(d.success);
        QCOMPARE(d.kept, 40);
        before = d.blocks;
    }
    SimulatedLock lock(content);
    lock.lockCrc = crc;
    lock.pointer = pointer;
    lock.logEventAfter = logEventAfter;
    // Each request whose number is a multiple of every gets the fault, and the others pass
    // unharmed.
    lock.faultAt = [fault, every](int n) { return n % every == 0 ? fault : Fault::None; };
    const Downloaded d = download(lock, 0);
    QVERIFY2(d.success, qPrintable(d.critical.join(QLatin1Char('\n'))));
    // With no event logged during the run, the result must match the clean blocks exactly.
    if (logEventAfter == 0) {
        QCOMPARE(d.blocks, before);
        return;
    }
    // The log before the event or the log after it, never a mix.
    SimulatedLock after(lock.lock());
    after.lockCrc = crc;
    const Downloaded a = download(after, 0);
    QVERIFY(d.blocks == before || d.blocks == a.blocks);
}

void TestDownloadWorker::bridgeFailureIsNamed_data()
{
    // Requests: 0 keypad, 1 to 3 lock information, 4 to 11 time changes, 12 the first event,
    // then NextEvent. From the request named on, the bridge fails (or the lock is silent).
    QTest::addColumn<int>("fromRequest");
    QTest::addColumn<FakeBridge::Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kept");

    const QString disconnected =
        QStringLiteral("The USB interface was disconnected. Check the cable.");
    // Failures before the events keep nothing.
    QTest::newRow("read fails at the lock status")
        << 1 << FakeBridge::FailRead << disconnected << 0;
    QTest::newRow("read fails at the time changes")
        << 6 << FakeBridge::FailRead << disconnected << 0;
    QTest::newRow("read fails among the events") << 17 << FakeBridge::FailRead << disconnected << 5;
    QTest::newRow("write fails among the events")
        << 17 << FakeBridge::ShortWrite << disconnected << 5;
    QTest::newRow("lock silent among the events")
        << 17 << FakeBridge::NoFault << QStringLiteral("No answer from lock") << 5;
}

// A bridge that fails under way is named as such; a lock that stops answering behind a bridge
// that is still there keeps its message. Either way the events read so far are kept.
void TestDownloadWorker::bridgeFailureIsNamed()
{
    QFETCH(int, fromRequest);
    QFETCH(FakeBridge::Fault, fault);
    QFETCH(QString, message);
    QFETCH(int, kept);

    Script script;
    scriptLockInfo(script);
    scriptTimeChanges(script);
    // Event n is request 12 + n and is answered only below fromRequest, so from request 17 on
    // events 0 to 4 are kept.
    for (int n = 0; n < 20; ++n) {
        if (4 + 8 + n < fromRequest)
            script.answer(eventAnswer(n));
        else
            script.silent();
    }
    // From the named request on, each write sets the bridge fault. NoFault leaves the bridge
    // working while the script stays silent.
    script.bridge.onWrite = [&script, fromRequest, fault](int request) {
        if (request >= fromRequest)
            script.bridge.fault = fault;
    };
    Run run;
    auto worker = makeWorker(script, run, 500);
    worker->doWork();

    QVERIFY(!run.success);
    QCOMPARE(run.finished, 1);
    QCOMPARE(run.critical, QStringList{message});
    QCOMPARE(worker->eventsKept(), kept);
    QVERIFY(script.linkClosed());
}

QTEST_GUILESS_MAIN(TestDownloadWorker)
#include "tst_downloadworker.moc"
