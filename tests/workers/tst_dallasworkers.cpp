/*
 * Drives ReadDallasWorker and WriteDallasWorker against a scripted bridge. Each case queues the
 * programmer's answers, runs doWork synchronously, then checks the requests the bridge saw, the
 * key image and the signals collected in a Run. Both workers repeat a presence request until a
 * usable key answers, then move 32-byte blocks, one request per block. A read block whose answer
 * is short, silent or has a wrong CRC is asked once more. A bad write acknowledgement or a bad
 * presence answer ends the run with a communication error at once. stopWork, called from the
 * bridge's write hook, ends a run without any message.
 */
#include "support/WorkerScript.h"
#include "workers/DallasTransfer.h"
#include "workers/ReadDallasWorker.h"
#include "workers/WriteDallasWorker.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

using namespace WorkerScript;

namespace {

// Everything one worker run leaves behind: the image the worker reads into or writes from, and
// each signal's arguments in arrival order, so whole sequences can be compared.
struct Run
{
    DallasImageBuffer image{};
    QStringList critical;
    QStringList information;
    QList<bool> informationDone;
    QList<int> progress;
    QList<QPair<QString, bool>> texts;
    int finished = 0;
};

// Connects the signals both workers share. ErrorInformation differs between them, since the reader
// also passes a done flag, so makeReader and makeWriter connect it themselves.
template <class Worker> void watch(Worker* worker, Run& run)
{
    QObject::connect(worker, &Worker::ErrorCritical,
                     [&run](const QString& m) { run.critical << m; });
    QObject::connect(worker, &Worker::updateProgress, [&run](int p) { run.progress << p; });
    QObject::connect(worker, &Worker::SetText,
                     [&run](const QString& m, bool e) { run.texts << qMakePair(m, e); });
    QObject::connect(worker, &Worker::finished, [&run] { ++run.finished; });
}

std::unique_ptr<ReadDallasWorker> makeReader(Script& script, Run& run, int blocks)
{
    auto worker = std::make_unique<ReadDallasWorker>(script.bridge, &run.image, blocks);
    watch(worker.get(), run);
    QObject::connect(worker.get(), &ReadDallasWorker::ErrorInformation,
                     [&run](const QString& m, bool done) {
                         run.information << m;
                         run.informationDone << done;
                     });
    return worker;
}

std::unique_ptr<WriteDallasWorker> makeWriter(Script& script, Run& run, int blocks)
{
    auto worker = std::make_unique<WriteDallasWorker>(script.bridge, &run.image, blocks);
    watch(worker.get(), run);
    QObject::connect(worker.get(), &WriteDallasWorker::ErrorInformation,
                     [&run](const QString& m) { run.information << m; });
    return worker;
}

// An answer reporting no key present; the worker keeps asking.
QByteArray noKey()
{
    return QByteArray::fromHex("04 06 00 5A");
}

// A key answer whose byte at index 2 is the key type. The default type is accepted. readWholeKey
// shows that 0x0B gives "Dallas key not valid" followed by another wait.
QByteArray key(quint8 type = 0x0C)
{
    QByteArray a = QByteArray::fromHex("0B 06 00 01 02 03 04 05 06 07 08");
    a[2] = char(type);
    return a;
}

// A well-formed answer to block i: two header bytes, 32 payload bytes (i * 7 + b, wrapped to a
// byte) and a CRC-8 over everything before it. The payload is keyBlock(i).mid(2, 32); block 1's
// runs from 7 to 38.
QByteArray keyBlock(int i)
{
    QByteArray a = QByteArray::fromHex("23 04");
    for (int b = 0; b < 32; ++b)
        a.append(char((i * 7 + b) & 0xFF));
    return a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
}

QByteArray ack()
{
    return QByteArray::fromHex("03 05 AA");
}

} // namespace

class TestDallasWorkers : public QObject
{
    Q_OBJECT

private slots:
    void blockProgress_data();
    void blockProgress();
    void readWholeKey();
    void readShortBlockAnswer_data();
    void readShortBlockAnswer();
    void readBlockCounts_data();
    void readBlockCounts();
    void presenceFailures_data();
    void presenceFailures();
    void writeWholeKey();
    void writeBadAcknowledge_data();
    void writeBadAcknowledge();
    void stopWhileWaiting();
    void stopWhileTransferring();
};

void TestDallasWorkers::blockProgress_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("percent");
    // The rows agree with i * 100 / (count - 1) rounded down, and a single block gives 100. Block
    // 3 of 256 gives 300 / 255 = 1; block 2 gives 200 / 255 = 0.
    QTest::newRow("first of 256") << 0 << 256 << 0;
    QTest::newRow("third of 256") << 2 << 256 << 0;
    QTest::newRow("fourth of 256") << 3 << 256 << 1;
    QTest::newRow("last of 256") << 255 << 256 << 100;
    QTest::newRow("only block") << 0 << 1 << 100;
    QTest::newRow("second of 2") << 1 << 2 << 100;
}

void TestDallasWorkers::blockProgress()
{
    QFETCH(int, i);
    QFETCH(int, count);
    QFETCH(int, percent);
    QCOMPARE(DallasTransfer::blockProgress(i, count), percent);
}

void TestDallasWorkers::readWholeKey()
{
    // Four presence answers come before the blocks: no key, a key of the rejected type, no key
    // again, then a valid key. The first block read is therefore request 4.
    Script script;
    script.answer(noKey());
    script.answer(key(0x0B));
    script.answer(noKey());
    script.answer(key());
    for (int i = 0; i < 256; ++i)
        script.answer(keyBlock(i));

    Run run;
    auto worker = makeReader(script, run, 256);
    worker->doWork();

    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList{QStringLiteral("Done")});
    QCOMPARE(run.informationDone, QList<bool>{true});
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    // The image holds the payloads back to back, block i starting at byte 32 * i.
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(run.image.data()) + 32 * i, 32),
                 keyBlock(i).mid(2, 32));
    }
    // Presence requests, then one read request per block at address 32 * i.
    QCOMPARE(script.bridge.written.at(0), QByteArray::fromHex("03 06 9B"));
    QCOMPARE(script.bridge.written.at(4), QByteArray::fromHex("06 04 00 00 20 1F"));
    // Block 255 sits at 32 * 255 = 8160, sent high byte first as 1F E0.
    QCOMPARE(script.bridge.written.at(4 + 255).mid(0, 5), QByteArray::fromHex("06 04 1F E0 20"));

    const QPair<QString, bool> waiting(QStringLiteral("Waiting for Dallas key..."), false);
    const QPair<QString, bool> notValid(QStringLiteral("Dallas key not valid"), true);
    const QPair<QString, bool> reading(QStringLiteral("Reading Dallas key..."), false);
    QCOMPARE(run.texts.mid(0, 4),
             (QList<QPair<QString, bool>>{waiting, notValid, waiting, reading}));
    // Progress comes once per block and not during the wait. Blocks 0 to 3 give 0, 0, 0, 1 by
    // blockProgress, and the 256 values end at 100.
    QCOMPARE(run.progress.mid(0, 4), (QList<int>{0, 0, 0, 1}));
    QCOMPARE(run.progress.size(), 256);
    QCOMPARE(run.progress.last(), 100);
}

void TestDallasWorkers::readShortBlockAnswer_data()
{
    QTest::addColumn<QByteArray>("first");  // the first answer to block 1; "-" = none
    QTest::addColumn<QByteArray>("second"); // the answer to its repeat
    QTest::addColumn<bool>("done");
    const QByteArray whole = keyBlock(1);
    QByteArray badCrc = whole;
    // Flipping bit 0x40 of byte 33, the last payload byte, keeps the length right but leaves the
    // CRC stale.
    badCrc[33] = char(badCrc.at(33) ^ 0x40);
    QTest::newRow("cut, then whole") << whole.left(20) << whole << true;
    QTest::newRow("one byte short, then whole") << whole.left(34) << whole << true;
    QTest::newRow("wrong CRC, then whole") << badCrc << whole << true;
    QTest::newRow("silent, then whole") << QByteArray("-") << whole << true;
    QTest::newRow("cut twice") << whole.left(20) << whole.left(33) << false;
    QTest::newRow("wrong CRC twice") << badCrc << badCrc << false;
    QTest::newRow("cut, then no key") << whole.left(5) << QByteArray::fromHex("03 04 00") << false;
}

void TestDallasWorkers::readShortBlockAnswer()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, done);

    Script script;
    script.answer(key());
    script.answer(keyBlock(0));
    // Block 0 is answered whole, so the answer under test is the one to block 1, and second
    // answers its repeat.
    if (first == "-")
        script.silent();
    else
        script.answer(first);
    script.answer(second);
    script.answer(keyBlock(2));
    Run run;
    // 0xEE marks bytes the worker never wrote.
    run.image.fill(0xEE);
    auto worker = makeReader(script, run, 3);
    worker->doWork();

    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    // A second bad answer to the same block ends the read with a communication error and no Done
    // information.
    if (!done) {
        QCOMPARE(run.critical, QStringList{QStringLiteral("Communication error")});
        QCOMPARE(run.informationDone, QList<bool>());
        QCOMPARE(script.bridge.written.size(), 1 + 1 + 2); // block 1 asked twice, no block 2
        return;
    }
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.informationDone, QList<bool>{true});
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(run.image.data()) + 32 * i, 32),
                 keyBlock(i).mid(2, 32));
    }
    // Requests 2 and 3 are the first and the repeated request for block 1, byte for byte the same.
    QCOMPARE(script.bridge.written.at(2), script.bridge.written.at(3)); // the same block again
}

void TestDallasWorkers::readBlockCounts_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("one block") << 1 << 1 << QList<int>{100};
    QTest::newRow("no block") << 0 << 0 << QList<int>{};
    QTest::newRow("negative") << -5 << 0 << QList<int>{};
    // 300 requested blocks are cut to 256 reads. Zero and negative counts read nothing yet still
    // report Done. An empty expected progress list skips the progress comparison.
    QTest::newRow("more than the image holds") << 300 << 256 << QList<int>{};
}

void TestDallasWorkers::readBlockCounts()
{
    QFETCH(int, requested);
    QFETCH(int, reads);
    QFETCH(QList<int>, progress);

    Script script;
    script.answer(key());
    for (int i = 0; i < 300; ++i)
        script.answer(keyBlock(i));
    Run run;
    auto worker = makeReader(script, run, requested);
    worker->doWork();

    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.informationDone, QList<bool>{true});
    QCOMPARE(script.countWritten(1, Frame::cmdReadKeyBlock), reads);
    if (!progress.isEmpty())
        QCOMPARE(run.progress, progress);
}

void TestDallasWorkers::presenceFailures_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty = silent
    QTest::newRow("silent programmer") << QByteArray();
    QTest::newRow("5 bytes") << QByteArray::fromHex("05 06 00 00 00");
    QTest::newRow("1 byte") << QByteArray::fromHex("06");
}

void TestDallasWorkers::presenceFailures()
{
    QFETCH(QByteArray, answer);
    // The same bad presence answer goes to the reader, then to the writer. Neither repeats the
    // request, so one request reaches the bridge.
    for (int writer = 0; writer < 2; ++writer) {
        Script script;
        if (answer.isEmpty())
            script.silent();
        else
            script.answer(answer);
        Run run;
        if (writer) {
            auto worker = makeWriter(script, run, 256);
            worker->doWork();
        } else {
            auto worker = makeReader(script, run, 256);
            worker->doWork();
        }
        QCOMPARE(run.critical, QStringList{QStringLiteral("Communication error")});
        QCOMPARE(run.information, QStringList());
        QCOMPARE(run.finished, 1);
        QCOMPARE(script.bridge.written.size(), 1);
        QVERIFY(script.linkClosed());
    }
}

void TestDallasWorkers::writeWholeKey()
{
    Script script;
    script.answer(noKey());
    script.answer(key());
    for (int i = 0; i < 256; ++i)
        script.answer(ack());
    Run run;
    // Filling with b * 13 + 1 makes the blocks differ, so a frame carrying the wrong block fails
    // the comparison.
    for (std::size_t b = 0; b < run.image.size(); ++b)
        run.image[b] = quint8(b * 13 + 1);
    auto worker = makeWriter(script, run, 256);
    worker->doWork();

    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList{QStringLiteral("Done")});
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    // Two presence requests, then one write frame per block. Each acknowledgement arrives as the
    // answer to its frame, with no request of its own.
    QCOMPARE(script.bridge.written.size(), 2 + 256);
    for (int i = 0; i < 256; ++i) {
        const QByteArray frame = script.bridge.written.at(2 + i);
        // Each frame holds its length 38, the write command, the block address high byte first,
        // the payload length 32, the 32 image bytes and a CRC-8 over the first 37 bytes.
        QCOMPARE(frame.size(), 38);
        QCOMPARE(quint8(frame.at(0)), quint8(38));
        QCOMPARE(quint8(frame.at(1)), Frame::cmdWriteKeyBlock);
        QCOMPARE((quint8(frame.at(2)) << 8) | quint8(frame.at(3)), 32 * i);
        QCOMPARE(quint8(frame.at(4)), quint8(32));
        QCOMPARE(frame.mid(5, 32),
                 QByteArray(reinterpret_cast<const char*>(run.image.data()) + 32 * i, 32));
        QCOMPARE(quint8(frame.at(37)),
                 crc8(reinterpret_cast<const quint8*>(frame.constData()), 37));
    }
    QCOMPARE(run.texts.at(1), qMakePair(QStringLiteral("Writing Dallas key..."), false));
    QCOMPARE(run.progress.last(), 100);
}

void TestDallasWorkers::writeBadAcknowledge_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("silent") << QByteArray();
    QTest::newRow("2 bytes") << QByteArray::fromHex("03 05");
    QTest::newRow("4 bytes") << QByteArray::fromHex("03 05 AA BB");
}

void TestDallasWorkers::writeBadAcknowledge()
{
    QFETCH(QByteArray, answer);
    Script script;
    // Block 0's acknowledgement is good, so the bad one answers block 1: presence, block 0 and
    // block 1 make the three requests.
    script.answer(key());
    script.answer(ack());
    if (answer.isEmpty())
        script.silent();
    else
        script.answer(answer);
    Run run;
    auto worker = makeWriter(script, run, 256);
    worker->doWork();

    QCOMPARE(run.critical, QStringList{QStringLiteral("Communication error")});
    QCOMPARE(run.information, QStringList());
    QCOMPARE(script.bridge.written.size(), 3); // no retry
    QVERIFY(script.linkClosed());
}

void TestDallasWorkers::stopWhileWaiting()
{
    Script script;
    for (int i = 0; i < 50; ++i)
        script.answer(noKey());
    Run run;
    auto worker = makeReader(script, run, 256);
    // onWrite gets each request's number counted from 0. Stopping during request 10 still lets
    // that request go out, so 11 reach the bridge, and the stop raises no error or information.
    script.bridge.onWrite = [&](int n) {
        if (n == 10)
            worker->stopWork();
    };
    worker->doWork();

    QCOMPARE(script.bridge.written.size(), 11);
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList());
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
}

void TestDallasWorkers::stopWhileTransferring()
{
    Script script;
    script.answer(key());
    for (int i = 0; i < 256; ++i)
        script.answer(ack());
    Run run;
    auto worker = makeWriter(script, run, 256);
    // Request 0 is the presence check and request 1 + i writes block i. Stopping during block 20
    // still sends it, giving 21 block writes and none after.
    script.bridge.onWrite = [&](int n) {
        if (n == 1 + 20) // while block 20 is being written
            worker->stopWork();
    };
    worker->doWork();

    QCOMPARE(script.countWritten(1, Frame::cmdWriteKeyBlock), 21);
    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList());
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
}

QTEST_GUILESS_MAIN(TestDallasWorkers)
#include "tst_dallasworkers.moc"
