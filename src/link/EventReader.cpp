#include "link/EventReader.h"

#include "link/Frames.h"
#include "link/LinkTrace.h"

#include <QtAlgorithms>

#include <cstring>

namespace {

bool wholeRecordAnswer(const quint8* answer, qint64 length)
{
    return classifyRecordAnswer(answer, length, Frame::eventAnswerLength).kind !=
           RecordResult::CutShort;
}

const char* verdictText(LockExchange::Verdict verdict)
{
    switch (verdict) {
    case LockExchange::NoAnswer:
        return "no answer";
    case LockExchange::LinkFailed:
        return "the bridge failed";
    case LockExchange::CutShort:
        return "answer cut short";
    case LockExchange::Doubtful:
        return "answer too long or its CRC wrong";
    case LockExchange::Clean:
        break;
    }
    return "stray bytes after an answer";
}

} // namespace

EventReader::EventReader(KeypadExchange& keypad, int limit)
    : m_keypad(keypad), m_limit(limit), m_walks{EventWalk(limit, EventWalk::Policy::any()),
                                                EventWalk(limit, EventWalk::Policy::keptPointer()),
                                                EventWalk(limit, EventWalk::Policy::movedPointer())}
{
}

EventReader::Outcome EventReader::fail(KeypadMessage message, int lockError)
{
    m_keypad.close();
    Outcome o;
    o.kind = Outcome::Failed;
    o.failure.message = message;
    o.failure.lockError = lockError;
    return o;
}

void EventReader::resetWalks()
{
    m_walks[Any] = EventWalk(m_limit, EventWalk::Policy::any());
    m_walks[Kept] = EventWalk(m_limit, EventWalk::Policy::keptPointer());
    m_walks[Moved] = EventWalk(m_limit, EventWalk::Policy::movedPointer());
    for (bool& standing : m_standing)
        standing = true;
    m_decided = Any;
}

template <class Step> void EventReader::each(Step step)
{
    for (int i = 0; i < Bookkeepings; ++i) {
        if (m_standing[i])
            step(m_walks[i]);
    }
}

int EventReader::decided() const
{
    if (m_walks[Any].complete())
        return Any;
    const bool kept = m_standing[Kept];
    const bool moved = m_standing[Moved];
    // Once the records refute one kind of lock, the other is the lock at hand.
    if (kept && !moved)
        return m_walks[Kept].complete() ? Kept : -1;
    if (moved && !kept)
        return m_walks[Moved].complete() ? Moved : -1;
    // While both stand, they must agree.
    if (kept && moved && m_walks[Kept].complete() && m_walks[Moved].complete() &&
        m_walks[Kept].events() == m_walks[Moved].events())
        return Kept;
    return -1;
}

bool EventReader::anyCanPlace() const
{
    for (int i = 0; i < Bookkeepings; ++i) {
        if (m_standing[i] && m_walks[i].passCanPlace())
            return true;
    }
    return false;
}

int EventReader::knownCount() const
{
    // What is certain, and each hypothesis refuted.
    int known = m_walks[Any].knownCount();
    for (int i = Kept; i < Bookkeepings; ++i)
        known += m_standing[i] ? 0 : m_limit + 1;
    return known;
}

EventReader::Outcome EventReader::run(const Hooks& hooks)
{
    resetWalks();
    m_walkCount = 0;
    m_restarts = 0;
    // Generous: a clean read costs the limit plus one, a lost answer about one more walk.
    const int budget = 4 * (m_limit + 20) + 200;
    quint8 first[Frame::answerCapacity];
    quint8 next[Frame::answerCapacity];
    const int firstLength =
        buildReadRecord(first, int(sizeof first), Frame::selectorFirstEvent, 0x00);
    const int nextLength = buildNextEvent(next, int(sizeof next));
    EventWalk& certain = m_walks[Any];

    bool startPass = true;   // the next request is ReadRecord 0x00/0x00
    bool firstPass = true;   // reading the log for the first time (not a walk)
    bool firstAsked = false; // a request of this phase has gone out
    int unusable = 0;
    int silent = 0;
    QByteArray lastDoubt; // for the trace: where the last doubtful answer was and why
    int walkStartRequests = 0;
    int knownBefore = -1; // positions known when the last walk began
    int stalled = 0;      // walks in a row that placed nothing new
    int shift = 0;        // requests to make before the next walk

    // The last exchanges, doubtful or not, newest in the lowest bit.
    quint32 recent = 0;
    const auto ask = [&](bool asksFirst) {
        ++m_requests;
        recent <<= 1;
        return m_keypad.askLock(asksFirst ? first : next, asksFirst ? firstLength : nextLength,
                                wholeRecordAnswer, Frame::recordAnswerMax,
                                KeypadExchange::Request::MovesPointer);
    };
    const auto lineUnusable = [&] {
        recent |= 1;
        const quint32 window = (quint32(1) << recentExchanges) - 1;
        return qPopulationCount(recent & window) >= maxDoubtfulOfRecent;
    };
    // After a doubtful exchange, whatever is still on its way arrives and is dropped, so that the
    // next answer is the next request's: bytes that come show the last answer given up was
    // delivered late. False when the bridge failed.
    const auto settle = [&] {
        const qint64 late = m_keypad.settle();
        if (late > 0)
            each([](EventWalk& w) { w.earlierDelivered(); });
        return late >= 0;
    };
    // Stray bytes after the previous answer: it may have been an earlier answer, or doubled.
    // False when the pass must begin again.
    const auto rejectPrevious = [&] {
        bool keepsPass = true;
        each([&](EventWalk& w) { keepsPass = w.rejectPrevious() && keepsPass; });
        return keepsPass;
    };

    for (;;) {
        if (hooks.stop != nullptr && hooks.stop->load()) {
            // The last answer counts among the events kept once nothing came after it.
            if (m_keypad.settle() == 0)
                each([](EventWalk& w) { w.confirmPrevious(); });
            return Outcome{Outcome::Stopped, {}};
        }
        if (m_requests >= budget) {
            LinkTrace::line("GIVE-UP", "too many requests for the events read");
            return fail(KeypadMessage::CommunicationError);
        }
        if (startPass && shift > 0) {
            --shift;
            const LockExchange e = ask(true);
            if (e.previousDoubtful)
                rejectPrevious();
            else
                each([](EventWalk& w) { w.confirmPrevious(); });
            continue;
        }
        const bool asksFirst = startPass;
        const LockExchange e = ask(asksFirst);
        const int position = certain.passNextPosition();

        if (e.previousDoubtful) {
            // Neither the answer before nor this one is taken.
            if (!firstAsked)
                return Outcome{Outcome::RedoPrevious, {}};
            lastDoubt =
                "stray bytes after the answer before position " + QByteArray::number(position);
            if (!rejectPrevious())
                startPass = true;
            else if (!asksFirst)
                each([](EventWalk& w) { w.discard(EventWalk::Doubt::Delivered); });
            if (++unusable >= maxUnusableInARow || lineUnusable())
                return fail(KeypadMessage::CommunicationError);
            if (!settle())
                return fail(KeypadMessage::NoAnswerFromLock);
            continue;
        }
        firstAsked = true;
        each([](EventWalk& w) { w.confirmPrevious(); });

        if (!e.clean()) {
            const bool nothing =
                e.verdict == LockExchange::NoAnswer || e.verdict == LockExchange::LinkFailed;
            silent = nothing ? silent + 1 : 0;
            if (silent >= 2)
                return fail(KeypadMessage::NoAnswerFromLock);
            // The first record's request names what it reads: asked once more, as any such.
            ++unusable;
            if (unusable >= maxUnusableInARow || (asksFirst && unusable >= 2) || lineUnusable())
                return fail(KeypadMessage::CommunicationError);
            lastDoubt =
                QByteArray(verdictText(e.verdict)) + " at position " + QByteArray::number(position);
            // Two answers run together: the earlier one was delivered, late or twice.
            const bool runTogether =
                e.verdict == LockExchange::Doubtful && e.length > Frame::recordAnswerMax;
            if (runTogether)
                each([](EventWalk& w) { w.earlierDelivered(); });
            // A doubtful first record is simply asked again: that request names what it reads.
            const EventWalk::Doubt doubt = nothing       ? EventWalk::Doubt::Nothing
                                           : runTogether ? EventWalk::Doubt::Delivered
                                                         : EventWalk::Doubt::Damaged;
            if (!asksFirst)
                each([doubt](EventWalk& w) { w.discard(doubt); });
            if (!settle())
                return fail(KeypadMessage::NoAnswerFromLock);
            continue;
        }

        const RecordResult result =
            classifyRecordAnswer(m_keypad.answer(), e.length, Frame::eventAnswerLength);
        if (result.kind == RecordResult::Failure) {
            // Not a record, or a lock error: what the lock says, unless more bytes follow, which
            // makes it an earlier answer that came late.
            const qint64 late = m_keypad.confirmQuiet();
            if (late <= 0) {
                if (result.failure.message == KeypadMessage::LockError)
                    return fail(KeypadMessage::LockError, result.failure.lockError);
                return fail(KeypadMessage::CommunicationError);
            }
            if (++unusable >= maxUnusableInARow || lineUnusable())
                return fail(KeypadMessage::CommunicationError);
            lastDoubt = "an earlier answer at position " + QByteArray::number(position);
            if (!asksFirst)
                each([](EventWalk& w) { w.discard(EventWalk::Doubt::Delivered); });
            continue;
        }
        unusable = 0;
        silent = 0;

        if (asksFirst) {
            each([](EventWalk& w) { w.startPass(); });
            startPass = false;
        }
        if (result.kind == RecordResult::NoMoreRecords) {
            each([](EventWalk& w) { w.endOfLog(); });
        } else {
            EventRecordBytes bytes{};
            std::memcpy(bytes.data(), m_keypad.answer(), bytes.size());
            each([&bytes](EventWalk& w) { w.record(bytes); });
            if (firstPass && hooks.reachedArchive && certain.passCertain() &&
                certain.passRecords() >= hooks.archiveOverlap) {
                const QVector<EventRecordBytes> last =
                    certain.passLastRecords(hooks.archiveOverlap);
                if (last.size() == hooks.archiveOverlap &&
                    hooks.reachedArchive(last, certain.passNextPosition()))
                    each([](EventWalk& w) { w.stopAfterLastRecord(); });
            }
            if (firstPass && hooks.onRecord)
                hooks.onRecord(certain.passRecords());
        }

        // A hypothesis a record contradicts is refuted; a contradiction of the certain
        // bookkeeping means the log itself changed. Either only once nothing follows the answer
        // that brought it: it may have been an earlier answer, doubled.
        bool contradicts = certain.conflict();
        for (int i = Kept; i < Bookkeepings; ++i)
            contradicts = contradicts || (m_standing[i] && m_walks[i].conflict());
        if (contradicts) {
            const qint64 late = m_keypad.confirmQuiet();
            if (late < 0)
                return fail(KeypadMessage::NoAnswerFromLock);
            if (late > 0) {
                lastDoubt = "bytes after an answer that contradicts the records";
                if (!rejectPrevious())
                    startPass = true;
                continue;
            }
            each([](EventWalk& w) { w.confirmPrevious(); });
        }
        for (int i = Kept; i < Bookkeepings; ++i) {
            if (m_standing[i] && m_walks[i].conflict()) {
                m_standing[i] = false;
                LinkTrace::line("REGAIN", i == Kept
                                              ? "the lock moves its pointer for a lost answer"
                                              : "the lock keeps its pointer for a lost answer");
            }
        }
        if (certain.conflict()) {
            if (++m_restarts > maxRestarts)
                return fail(KeypadMessage::CommunicationError);
            LinkTrace::line("REGAIN", "a record read again differs at its place: the lock's "
                                      "log changed, read from the first record again");
            resetWalks();
            startPass = true;
            firstPass = true;
            m_walkCount = 0;
            knownBefore = -1;
            stalled = 0;
            continue;
        }
        const int chosen = decided();
        if (chosen >= 0) {
            // Nothing may follow the last answer: a late or doubled one would.
            const qint64 late = m_keypad.confirmQuiet();
            if (late == 0) {
                each([](EventWalk& w) { w.confirmPrevious(); });
                m_decided = chosen;
                if (m_walkCount > 0)
                    LinkTrace::line("REGAINED",
                                    "every place known after " +
                                        QByteArray::number(m_requests - walkStartRequests) +
                                        " requests of " + QByteArray::number(m_walkCount) +
                                        " walk(s) from the first record");
                return Outcome{Outcome::Done, {}};
            }
            if (late < 0)
                return fail(KeypadMessage::NoAnswerFromLock);
            lastDoubt = "bytes after the last answer";
            if (!rejectPrevious())
                startPass = true;
            continue;
        }
        // A walk that can no longer place what it reads is begun again; the first pass reads on
        // to the end, so that walks have its records to place.
        if (certain.passEnded() || (!firstPass && !anyCanPlace())) {
            if (++m_walkCount > maxWalks)
                return fail(KeypadMessage::CommunicationError);
            if (m_walkCount == 1)
                walkStartRequests = m_requests;
            // A walk that made no progress may meet a line's faults at the same places again:
            // a few requests more (one more each time) shift it.
            const int known = knownCount();
            if (known <= knownBefore) {
                if (++stalled > maxWalksWithoutProgress)
                    return fail(KeypadMessage::CommunicationError);
                shift = stalled;
            } else {
                stalled = 0;
            }
            knownBefore = known;
            LinkTrace::line("REGAIN", "walk from the first record to place the " +
                                          QByteArray::number(certain.passRecords()) +
                                          " records of the last pass (last doubt: " + lastDoubt +
                                          "): " + certain.describe());
            for (int i = Kept; i < Bookkeepings; ++i) {
                if (m_standing[i])
                    LinkTrace::line("REGAIN", (i == Kept ? "kept pointer: " : "moved pointer: ") +
                                                  m_walks[i].describe());
            }
            if (hooks.onWalk)
                hooks.onWalk();
            startPass = true;
            firstPass = false;
        }
    }
}
