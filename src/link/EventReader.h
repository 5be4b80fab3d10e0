#pragma once

// Reads the lock's events through the keypad without ever taking a doubtful answer for one.
//
// The first pass asks ReadRecord 0x00/0x00 and then NextEvent until the log ends, the limit is
// reached or the records reach the archive's. NextEvent moves the lock's read pointer, so an answer
// that is missing, cut short, too long, garbled (its CRC, on a lock that sends one) or followed
// by stray bytes is never asked for again blindly: what comes after it is read on and placed
// later by a walk from the first record, which compares every record it reads again with the one
// stored at that place. A record that differs there means the lock logged an event meanwhile:
// the read begins again.
//
// Three bookkeepings (EventWalk) follow the same answers: one that allows the pointer to have
// moved or not for every answer not taken (what it places is certain), and one each for a lock
// that keeps its pointer and one that moves it for an answer that did not arrive whole. The walk
// refutes one of the two (a record read again that contradicts it); the other is then trusted
// for the faults that follow, as it has been for those before, so that a lock that keeps its
// pointer costs about one walk to its first fault, and one that moves it one walk to its last
// (to read the records its lost answers skipped). When both are refuted, the line mixes both
// kinds of fault and the certain bookkeeping alone decides, with as many walks as it needs.
//
//   EventReader reader(keypad, limit);
//   const EventReader::Outcome o = reader.run(hooks);
//   Done: reader.walk().events(); Failed: o.failure (link closed); RedoPrevious: the answer of
//   the request before the first ReadRecord is in doubt, ask it again and run again.

#include "link/EventWalk.h"
#include "link/KeypadExchange.h"

#include <QByteArray>

#include <atomic>
#include <functional>

class EventReader
{
public:
    struct Hooks
    {
        const std::atomic<bool>* stop = nullptr;
        // Records read by the first pass so far.
        std::function<void(int records)> onRecord;
        // A walk from the first record begins (placing records read after a doubtful answer).
        std::function<void()> onWalk;
        // The repeat download: true when these last records (oldest first) of the first pass,
        // the last of which sits at position lastPosition at the least, equal the archive's
        // newest and the archive holds the rest.
        std::function<bool(const QVector<EventRecordBytes>& lastRecords, int lastPosition)>
            reachedArchive;
        int archiveOverlap = 3;
    };

    struct Outcome
    {
        enum Kind
        {
            Done,
            Stopped,
            Failed,
            RedoPrevious
        };
        Kind kind = Failed;
        KeypadFailure failure;
    };

    // Repeats: a walk from the first record at most this often, a read begun again this often,
    // and this many answers in a row that cannot be taken before the line counts as unusable.
    static constexpr int maxWalks = 64;
    static constexpr int maxWalksWithoutProgress = 8;
    static constexpr int maxRestarts = 3;
    static constexpr int maxUnusableInARow = 4;
    // A line on which this many of the last recentExchanges event requests were doubtful is
    // plainly unusable.
    static constexpr int recentExchanges = 12;
    static constexpr int maxDoubtfulOfRecent = 5;

    EventReader(KeypadExchange& keypad, int limit);

    Outcome run(const Hooks& hooks);

    // The bookkeeping that decided (on Done), or the certain one.
    const EventWalk& walk() const { return m_walks[m_decided]; }
    // The events whose places are certain, from the first on without a gap.
    QVector<EventRecordBytes> certainEvents() const { return m_walks[Any].certainEvents(); }
    int requests() const { return m_requests; }
    int walks() const { return m_walkCount; }
    int restarts() const { return m_restarts; }

private:
    enum Bookkeeping
    {
        Any,
        Kept,
        Moved,
        Bookkeepings
    };

    Outcome fail(KeypadMessage message, int lockError = 0);
    void resetWalks();
    // Feeds every bookkeeping still standing.
    template <class Step> void each(Step step);
    // The bookkeeping whose events are right, or -1 while none can tell.
    int decided() const;
    bool anyCanPlace() const;
    int knownCount() const;

    KeypadExchange& m_keypad;
    int m_limit;
    EventWalk m_walks[Bookkeepings];
    bool m_standing[Bookkeepings] = {true, true, true};
    int m_decided = Any;
    int m_requests = 0;
    int m_walkCount = 0;
    int m_restarts = 0;
};
