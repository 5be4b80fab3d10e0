// The event read against a lock on a bad line: every read that ends Done holds exactly the
// lock's events in order, whatever the line lost, cut, delayed, doubled, split or garbled, and
// whichever way the lock moves its read pointer for an answer that did not arrive whole. A read
// that gives up keeps only events whose places are certain.

#include "link/EventReader.h"
#include "link/EventWalk.h"
#include "link/KeypadExchange.h"
#include "link/LinkTrace.h"
#include "support/SimulatedLock.h"

#include <QtTest>

#include "link/Frames.h"

using Fault = SimulatedLock::Fault;
using Pointer = SimulatedLock::Pointer;

Q_DECLARE_METATYPE(SimulatedLock::Fault)
Q_DECLARE_METATYPE(SimulatedLock::Pointer)

namespace {

QVector<EventRecordBytes> lockEvents(const SimulatedLock& lock, int limit)
{
    QVector<EventRecordBytes> events;
    for (const auto& e : lock.lock().events) {
        if (events.size() == limit)
            break;
        events.append(e);
    }
    return events;
}

struct Read
{
    EventReader::Outcome outcome;
    QVector<EventRecordBytes> events; // on Done
    QVector<EventRecordBytes> kept;   // otherwise
    int requests = 0;
    int walks = 0;
};

QStringList traced;

// What the last read found in doubt and how it regained its place, shown when a check fails.
QString traceTail()
{
    QStringList notes;
    for (const QString& line : qAsConst(traced)) {
        if (qEnvironmentVariableIsSet("TRACE_ALL") ||
            (!line.contains(QLatin1String(" TX ")) && !line.contains(QLatin1String(" RX "))))
            notes << line;
    }
    // Whole, on the error stream: a check's message is cut short.
    for (const QString& note : qAsConst(notes))
        qWarning("%s", qPrintable(note.trimmed()));
    return QStringLiteral("(trace above)");
}

// Contacts the keypad and asks the lock's status three times (so that whether the lock sends a
// CRC is known, as it is after the download's first three requests), then reads the events.
Read readEvents(SimulatedLock& lock, int limit)
{
    traced.clear();
    LinkTrace::setSink([](const QByteArray& line) { traced << QString::fromLatin1(line); });
    UsbLink link(&lock);
    KeypadExchange keypad(&link);
    Read read;
    if (!keypad.openKeypadLink(0))
        return read;
    std::atomic<bool> stop{false};
    const KeypadContact contact = keypad.contactKeypad(KeypadExchange::OnePass, &stop);
    if (contact.outcome != KeypadContact::Answered)
        return read;
    quint8 frame[Frame::answerCapacity];
    const int length = buildGetLockStatus(frame, int(sizeof frame));
    for (int i = 0; i < KeypadExchange::crcSampleAnswers; ++i) {
        if (!keypad
                 .lockRequest(frame, length, Frame::lockStatusAnswerLength,
                              Frame::lockStatusAnswerMax)
                 .ok())
            return read;
    }
    EventReader reader(keypad, limit);
    EventReader::Hooks hooks;
    hooks.stop = &stop;
    // The status answer before the events was in doubt: asked again, as the download does.
    for (int redo = 0; redo < 8; ++redo) {
        read.outcome = reader.run(hooks);
        if (read.outcome.kind != EventReader::Outcome::RedoPrevious ||
            !keypad
                 .lockRequest(frame, length, Frame::lockStatusAnswerLength,
                              Frame::lockStatusAnswerMax)
                 .ok())
            break;
    }
    read.events = reader.walk().events();
    read.kept = reader.certainEvents();
    read.requests = reader.requests();
    read.walks = reader.walks();
    return read;
}

} // namespace

class TestEventReader : public QObject
{
    Q_OBJECT

private slots:
    void faultyLine_data();
    void faultyLine();
    void eventLoggedDuringTheRead_data();
    void eventLoggedDuringTheRead();
    void unusableLineKeepsOnlyCertainEvents_data();
    void unusableLineKeepsOnlyCertainEvents();
    void walkPlacesRecordsAfterALostAnswer();
};

void TestEventReader::faultyLine_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("every");
    QTest::addColumn<Pointer>("pointer");
    QTest::addColumn<bool>("crc");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("latency");
    const struct
    {
        const char* name;
        Fault fault;
    } faults[] = {
        {"request lost", Fault::RequestLost},
        {"answer lost", Fault::AnswerLost},
        {"cut", Fault::Cut},
        {"late", Fault::Late},
        {"doubled", Fault::Doubled},
        {"split", Fault::Split},
        {"flipped", Fault::Flipped},
    };
    for (const auto& f : faults) {
        for (int every : {3, 7}) {
            for (Pointer pointer : {Pointer::Kept, Pointer::Moved}) {
                const char* p = pointer == Pointer::Kept ? "kept" : "moved";
                QTest::addRow("%s every %d, pointer %s", f.name, every, p)
                    << f.fault << every << pointer << true << 5600 << 30;
            }
        }
    }
    // A lock without a CRC: a flipped bit cannot be seen, the rest can.
    for (Fault fault : {Fault::Cut, Fault::Late, Fault::Doubled, Fault::AnswerLost})
        QTest::addRow("no CRC, fault %d every 5", int(fault))
            << fault << 5 << Pointer::Moved << false << 5600 << 30;
    // A slow lock: an answer that comes late or twice lands alone in the next request's window.
    for (Fault fault : {Fault::Doubled, Fault::Late, Fault::Split})
        QTest::addRow("slow lock, fault %d every 6", int(fault))
            << fault << 6 << Pointer::Moved << true << 5600 << 150;
    QTest::newRow("limit 25, cut every 4") << Fault::Cut << 4 << Pointer::Moved << true << 25 << 30;
    QTest::newRow("limit 1, lost every 2")
        << Fault::AnswerLost << 2 << Pointer::Moved << true << 1 << 30;
}

void TestEventReader::faultyLine()
{
    QFETCH(Fault, fault);
    QFETCH(int, every);
    QFETCH(Pointer, pointer);
    QFETCH(bool, crc);
    QFETCH(int, limit);
    QFETCH(int, latency);

    SimulatedLock clean(SimulatedLock::content(40, 3));
    clean.lockCrc = crc;
    clean.latencyMs = latency;
    const Read reference = readEvents(clean, limit);
    QCOMPARE(int(reference.outcome.kind), int(EventReader::Outcome::Done));
    QCOMPARE(reference.events, lockEvents(clean, limit));
    QCOMPARE(reference.walks, 0);

    SimulatedLock lock(SimulatedLock::content(40, 3));
    lock.lockCrc = crc;
    lock.latencyMs = latency;
    lock.pointer = pointer;
    lock.faultAt = [fault, every](int n) { return n % every == 0 ? fault : Fault::None; };
    const Read read = readEvents(lock, limit);
    if (read.outcome.kind == EventReader::Outcome::Done) {
        if (read.events != reference.events) {
            traceTail();
            for (int i = 0; i < qMax(read.events.size(), reference.events.size()); ++i) {
                const auto hex = [](const QVector<EventRecordBytes>& v, int at) {
                    return at < v.size()
                               ? QByteArray(reinterpret_cast<const char*>(v[at].data()), 12)
                                     .toHex(' ')
                               : QByteArray("-");
                };
                qWarning("%2d %s | %s", i, hex(read.events, i).constData(),
                         hex(reference.events, i).constData());
            }
        }
        QCOMPARE(read.events, reference.events);
        return;
    }
    // Giving up is allowed only where no read can tell the places apart (a fault every third
    // request leaves two records between faults, which a doubled record would give too), and
    // then only right events are kept.
    if (every > 3)
        traceTail();
    QVERIFY2(every <= 3, qPrintable(read.outcome.failure.text("DownloadAuditWorker")));
    QCOMPARE(int(read.outcome.kind), int(EventReader::Outcome::Failed));
    QCOMPARE(read.kept, reference.events.mid(0, read.kept.size()));
}

void TestEventReader::eventLoggedDuringTheRead_data()
{
    QTest::addColumn<int>("faultEvery"); // 0: a clean line
    QTest::newRow("clean line") << 0;
    QTest::newRow("answers lost") << 6;
}

// The lock logs an event while it is read: the result is the log before it or the log after it,
// never a mix.
void TestEventReader::eventLoggedDuringTheRead()
{
    QFETCH(int, faultEvery);
    SimulatedLock lock(SimulatedLock::content(30, 9));
    const QVector<EventRecordBytes> before = lockEvents(lock, 5600);
    lock.pointer = Pointer::Moved;
    lock.logEventAfter = 12;
    lock.faultAt = [faultEvery](int n) {
        return faultEvery > 0 && n % faultEvery == 0 ? Fault::AnswerLost : Fault::None;
    };
    const Read read = readEvents(lock, 5600);
    QCOMPARE(int(read.outcome.kind), int(EventReader::Outcome::Done));
    const QVector<EventRecordBytes> after = lockEvents(lock, 5600);
    QVERIFY(after.size() == before.size() + 1);
    QVERIFY2(read.events == before || read.events == after,
             qPrintable(QString::number(read.events.size())));
}

void TestEventReader::unusableLineKeepsOnlyCertainEvents_data()
{
    QTest::addColumn<int>("goodFor"); // lock requests answered well before the line goes bad
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("silent after 10") << 10 << Fault::AnswerLost << "No answer from lock";
    QTest::newRow("cut after 15") << 15 << Fault::Cut << "Communication error";
}

void TestEventReader::unusableLineKeepsOnlyCertainEvents()
{
    QFETCH(int, goodFor);
    QFETCH(Fault, fault);
    QFETCH(QString, message);
    SimulatedLock lock(SimulatedLock::content(40, 2));
    lock.pointer = Pointer::Moved;
    // One lost answer first (the status is asked three times before the events), so that
    // records without a certain place exist when the line breaks.
    lock.faultAt = [goodFor, fault](int n) {
        return n == 7 ? Fault::AnswerLost : n > goodFor ? fault : Fault::None;
    };
    const Read read = readEvents(lock, 5600);
    QCOMPARE(int(read.outcome.kind), int(EventReader::Outcome::Failed));
    QCOMPARE(read.outcome.failure.text("DownloadAuditWorker"), message);
    // Only the records before the first doubtful answer have certain places.
    QCOMPARE(read.kept, lockEvents(lock, 3));
}

// The bookkeeping alone: records read after a lost answer are placed by the walk's records.
void TestEventReader::walkPlacesRecordsAfterALostAnswer()
{
    const auto rec = [](int i) {
        EventRecordBytes r{};
        r[0] = 0x81;
        r[2] = quint8(i);
        return r;
    };
    for (int moved = 0; moved < 2; ++moved) {
        EventWalk walk(5600);
        walk.startPass();
        walk.record(rec(0));
        walk.confirmPrevious();
        walk.record(rec(1));
        walk.confirmPrevious();
        walk.discard(EventWalk::Doubt::Nothing); // the answer for position 2 was lost
        for (int i = 2 + moved; i < 6; ++i) {
            walk.record(rec(i));
            walk.confirmPrevious();
        }
        walk.endOfLog();
        walk.confirmPrevious();
        QVERIFY(walk.passEnded());
        QVERIFY(!walk.complete());
        QCOMPARE(walk.certainCount(), 2);
        QCOMPARE(walk.undecidedRuns(), 1); // the records after the loss, up to the log's end
        walk.startPass();
        for (int i = 0; i < 6 && !walk.complete(); ++i) {
            walk.record(rec(i));
            walk.confirmPrevious();
        }
        QVERIFY(walk.complete());
        QVERIFY(walk.readWholeLog());
        QCOMPARE(walk.events().size(), 6);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(walk.events().at(i), rec(i));
    }
    // A record read again that differs at its place: the log changed.
    EventWalk walk(5600);
    walk.startPass();
    walk.record(rec(0));
    walk.record(rec(1));
    walk.startPass();
    walk.record(rec(9));
    QVERIFY(walk.conflict());
}

QTEST_GUILESS_MAIN(TestEventReader)
#include "tst_eventreader.moc"
