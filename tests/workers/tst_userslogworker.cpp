/*
 * Drives UsersLogWorker through scripted and simulated lock conversations and checks what it
 * stores and signals. Each test queues answers in a Script or a SimulatedLock and builds the
 * worker so that a Run records every signal. It then calls doWork synchronously and compares the
 * 8-byte per-user records, the number of requests written, the progress reports and the error
 * messages. The failure rows pin down which faults get one more request and which end the download
 * at once. faultyLine compares a read over a faulty line against a clean read of the same content.
 */
#include "audit/UsersLog.h"
#include "support/SimulatedLock.h"
#include "support/WorkerScript.h"
#include "workers/UsersLogWorker.h"

#include <QtTest>

#include <algorithm>

using namespace WorkerScript;

namespace {

// Collects everything one doWork run produces: the worker writes buffer and success through
// pointers, and the signal lambdas append the rest.
struct Run
{
    UsersLogBuffer buffer{};
    bool success = false;
    QStringList critical;
    QStringList information;
    QList<int> progress;
    int finished = 0;
};

// The lambdas capture run by reference, so run must outlive the returned worker; both live in the
// calling test's scope.
std::unique_ptr<UsersLogWorker> makeWorker(Script& script, Run& run)
{
    auto worker = std::make_unique<UsersLogWorker>(script.bridge, 0, &run.buffer, &run.success);
    QObject::connect(worker.get(), &UsersLogWorker::ErrorCritical,
                     [&run](const QString& m) { run.critical << m; });
    QObject::connect(worker.get(), &UsersLogWorker::ErrorInformation,
                     [&run](const QString& m) { run.information << m; });
    QObject::connect(worker.get(), &UsersLogWorker::updateProgress,
                     [&run](int p) { run.progress << p; });
    QObject::connect(worker.get(), &UsersLogWorker::finished, [&run] { ++run.finished; });
    return worker;
}

// Entry answer: 81 43, year, month, day, hour, minute, second, marker, installer, CRC.
QByteArray entryAnswer(int u)
{
    QByteArray a = QByteArray::fromHex("81 43 18 03 05 0A 14");
    // u % 60 keeps the second byte a valid second for every user index. completeLog expects user
    // 4's record as 01 3C 05 03 18 0A 14 04, so the worker stores marker, installer, day, month,
    // year, hour, minute, second.
    return withCrc(a.append(char(u % 60)).append(char(0x01)).append(char(60)));
}

QByteArray emptyEntry()
{
    return withCrc(QByteArray::fromHex("81 80 00 00 00 00 00 00 00 00"));
}

QByteArray record(const Run& run, int u)
{
    // Each user owns 8 bytes at offset 8 * u, so user 4 starts at byte 32.
    return QByteArray(reinterpret_cast<const char*>(run.buffer.data()) + 8 * u, 8);
}

} // namespace

class TestUsersLogWorker : public QObject
{
    Q_OBJECT

private slots:
    void completeLog();
    void shortIdentityAnswer();
    void failures_data();
    void failures();
    void stopDuringEntries();
    void faultyLine_data();
    void faultyLine();
};

void TestUsersLogWorker::completeLog()
{
    // Users 0 to 3: classes 0, 2 ('5'), 3 ('4'), none ('c'); every other user class 1.
    QByteArray classes(104, 'C');
    classes[0] = '0';
    classes[1] = '5';
    classes[2] = '4';
    classes[3] = 'c';
    Script script;
    script.answer(keypadAnswer());
    script.answer(lockIdentityAnswer("1.05", classes));
    for (int u = 0; u < 104; ++u)
        script.answer(u < 4 || u % 2 ? emptyEntry() : entryAnswer(u));

    Run run;
    auto worker = makeWorker(script, run);
    worker->doWork();

    QCOMPARE(run.critical, QStringList());
    QCOMPARE(run.information, QStringList());
    QVERIFY(run.success);
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    // Exactly one entry request per user shows that no answer was asked for twice.
    QCOMPARE(script.countWritten(2, Frame::cmdGetUsersLogEntry), 104);

    QCOMPARE(record(run, 0), QByteArray::fromHex("80 00 00 00 00 00 00 00"));
    // An empty entry stores 12 for the class '5' and '4' users but 80 for classes '0', 'C' and
    // 'c', so the stored byte depends on the identity class and not on the entry alone.
    QCOMPARE(record(run, 1), QByteArray::fromHex("12 00 00 00 00 00 00 00"));
    QCOMPARE(record(run, 2), QByteArray::fromHex("12 00 00 00 00 00 00 00"));
    QCOMPARE(record(run, 3), QByteArray::fromHex("80 00 00 00 00 00 00 00"));
    QCOMPARE(record(run, 4), QByteArray::fromHex("01 3C 05 03 18 0A 14 04"));
    QCOMPARE(record(run, 103), QByteArray::fromHex("80 00 00 00 00 00 00 00"));

    // One initial 0 plus one report per user gives 1 + 104 = 105.
    QCOMPARE(run.progress.size(), 105);
    QCOMPARE(run.progress.at(0), 0);
    QCOMPARE(run.progress.at(1), 1);
    QCOMPARE(run.progress.at(2), 2);
    QCOMPARE(run.progress.last(), 100);
}

void TestUsersLogWorker::shortIdentityAnswer()
{
    // An identity answer that ends before the last class character is asked once more.
    QByteArray classes(104, '5');
    Script script;
    script.answer(keypadAnswer());
    // Only this cut answer is followed by a full one, so the worker must send a second identity
    // request to succeed.
    script.answer(lockIdentityAnswer("1.05", classes).left(55 + 100));
    script.answer(lockIdentityAnswer("1.05", classes));
    for (int u = 0; u < 104; ++u)
        script.answer(emptyEntry());
    Run run;
    auto worker = makeWorker(script, run);
    worker->doWork();

    QVERIFY(run.success);
    // One keypad request, two identity requests and 104 entry requests.
    QCOMPARE(script.bridge.written.size(), 3 + 104);
    // Every class is '5' and every entry is empty, so even the last user's first byte is
    // setupMarker.
    QCOMPARE(quint8(record(run, 103).at(0)), UsersLog::setupMarker);
}

void TestUsersLogWorker::failures_data()
{
    QTest::addColumn<QList<QByteArray>>("answers"); // "-" = silent
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");

    const QByteArray silent("-");
    const QByteArray k = keypadAnswer();
    const QByteArray id = lockIdentityAnswer();
    QTest::newRow("keypad silent")
        << QList<QByteArray>{silent, silent} << "No answer from keypad" << 2;
    QTest::newRow("keypad wrong CRC twice")
        << QList<QByteArray>{keypadAnswer(true, false), keypadAnswer(true, false)}
        << "Communication error" << 2;
    QTest::newRow("not in download mode")
        << QList<QByteArray>{keypadAnswer(false)}
        << "Please enable download mode (function 7) on keypad" << 1;
    QTest::newRow("identity silent")
        << QList<QByteArray>{k, silent, silent} << "No answer from lock" << 3;
    QTest::newRow("not supported")
        << QList<QByteArray>{k, id, withCrc(QByteArray::fromHex("81 16 8A 00"))}
        << "Lock's firmware not compatible with this function" << 3;
    QTest::newRow("identity cut twice")
        << QList<QByteArray>{k, id.left(158), id.left(100)} << "Communication error" << 3;
    QTest::newRow("entry cut twice")
        << QList<QByteArray>{k, id, entryAnswer(0).left(9), entryAnswer(0).left(5)}
        << "Communication error" << 4;
    QTest::newRow("entry cut, then silent")
        << QList<QByteArray>{k, id, entryAnswer(0).left(9), silent} << "No answer from lock" << 4;
    // The second entry answer starts with 18 instead of 81 and fails after a single request,
    // unlike the silent entry below, which is asked for twice (5 requests).
    QTest::newRow("entry without its marker")
        << QList<QByteArray>{k, id, emptyEntry(),
                             withCrc(QByteArray::fromHex("18 43 18 03 05 0A 14 00 01 3C"))}
        << "Communication error" << 4;
    QTest::newRow("entry silent") << QList<QByteArray>{k, id, emptyEntry(), silent, silent}
                                  << "No answer from lock" << 5;
}

void TestUsersLogWorker::failures()
{
    QFETCH(QList<QByteArray>, answers);
    QFETCH(QString, message);
    QFETCH(int, requests);

    Script script;
    script.answers(answers);
    Run run;
    // Starting from true shows that the worker clears success on failure instead of leaving it
    // untouched.
    run.success = true;
    auto worker = makeWorker(script, run);
    worker->doWork();

    QCOMPARE(run.critical, QStringList{message});
    QCOMPARE(run.information, QStringList());
    QVERIFY(!run.success);
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    QCOMPARE(script.bridge.written.size(), requests);
}

void TestUsersLogWorker::stopDuringEntries()
{
    Script script;
    script.answer(keypadAnswer());
    script.answer(lockIdentityAnswer());
    for (int u = 0; u < 104; ++u)
        script.answer(entryAnswer(u));
    Run run;
    auto worker = makeWorker(script, run);
    // Qt calls slots in connection order, so makeWorker's lambda has already appended the value
    // when this one checks the size. Eleven reports are the initial 0 and users 0 to 9.
    QObject::connect(worker.get(), &UsersLogWorker::updateProgress, [&] {
        if (run.progress.size() == 11) // user 9 stored
            worker->stopWork();
    });
    worker->doWork();

    QCOMPARE(run.critical, QStringList());
    QVERIFY(!run.success);
    QCOMPARE(run.finished, 1);
    QVERIFY(script.linkClosed());
    // stopWork, called during user 9's progress signal, takes effect before user 10 is requested.
    QCOMPARE(script.countWritten(2, Frame::cmdGetUsersLogEntry), 10);
}

using Fault = SimulatedLock::Fault;
// Lets the QTest columns and QFETCH hold a Fault.
Q_DECLARE_METATYPE(SimulatedLock::Fault)

void TestUsersLogWorker::faultyLine_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("every");
    QTest::addColumn<bool>("crc");
    QTest::newRow("late every 8") << Fault::Late << 8 << true;
    QTest::newRow("doubled every 5") << Fault::Doubled << 5 << true;
    QTest::newRow("split every 5") << Fault::Split << 5 << true;
    QTest::newRow("cut every 6") << Fault::Cut << 6 << true;
    QTest::newRow("flipped every 6") << Fault::Flipped << 6 << true;
    QTest::newRow("answer lost every 6") << Fault::AnswerLost << 6 << true;
    QTest::newRow("no CRC, late every 8") << Fault::Late << 8 << false;
    QTest::newRow("no CRC, doubled every 5") << Fault::Doubled << 5 << false;
}

// Every entry names the user it reads, so a bad line costs repeats, never a shifted user.
void TestUsersLogWorker::faultyLine()
{
    QFETCH(Fault, fault);
    QFETCH(int, every);
    QFETCH(bool, crc);
    const SimulatedLock::Content content = SimulatedLock::content(0, 5);
    const auto read = [](SimulatedLock& lock, UsersLogBuffer& buffer) {
        bool success = false;
        // Zeroed before each read so the clean and faulty buffers start alike.
        buffer.fill(0);
        // Here the simulated lock itself is passed where the Script tests pass script.bridge.
        UsersLogWorker worker(lock, 0, &buffer, &success);
        worker.doWork();
        return success;
    };
    SimulatedLock clean(content);
    clean.lockCrc = crc;
    UsersLogBuffer expected{};
    QVERIFY(read(clean, expected));
    // At least one non-zero byte ensures the comparison below cannot pass just because both reads
    // stored nothing.
    QVERIFY(std::any_of(expected.cbegin(), expected.cend(), [](quint8 b) { return b != 0; }));

    SimulatedLock lock(content);
    lock.lockCrc = crc;
    // Each n divisible by every gets the fault; with every 6 that is 6, 12, 18 and so on.
    lock.faultAt = [fault, every](int n) { return n % every == 0 ? fault : Fault::None; };
    UsersLogBuffer got{};
    QVERIFY(read(lock, got));
    QVERIFY(got == expected);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestUsersLogWorker)
#include "tst_userslogworker.moc"
