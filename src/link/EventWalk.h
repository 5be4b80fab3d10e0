#pragma once

// Where each event record the lock gave sits in its log, when answers can be lost.
//
// The lock hands out its events one at a time: ReadRecord 0x00/0x00 gives the first and puts the
// lock's read pointer behind it, every NextEvent gives the next one and moves the pointer on. An
// answer that is lost, cut, garbled or late leaves the program not knowing whether the pointer
// moved (the lock answered and the answer was lost) or not (the request never reached the lock,
// or the lock keeps its pointer for an answer that did not arrive whole). So nothing read after
// such an answer has a known place: it is kept as a run of records whose first one sits at one of
// a few positions. A walk from the first record again (a new pass) reads the log in order; each
// record it reads at a known place rules positions of the runs out, until every run has one place
// and every position up to the end is known. A record read twice at one place that differs means
// the log changed under the download (the lock logged an event): conflict(), read again.
//
// How far the pointer moved for an answer that could not be taken depends on what happened to it
// and on the kind of lock; a Policy says it per kind of doubt. The general policy allows both
// (what is placed under it is certain); the policies of a lock that keeps or moves its pointer
// for an answer that did not arrive whole are hypotheses, refuted by a conflict.
//
//   EventWalk walk(limit);               // or EventWalk(limit, EventWalk::Policy::movedPointer())
//   walk.startPass();                    // about to send ReadRecord 0x00/0x00
//   per exchange: first walk.confirmPrevious() or walk.rejectPrevious() (stale bytes came after
//   the previous answer), then walk.record(bytes), walk.endOfLog() or walk.discard(doubt).
//   if (walk.complete()) -> walk.events()
//
// Pure bookkeeping: no I/O, no time.

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

#include <array>
#include <optional>

using EventRecordBytes = std::array<quint8, 12>;

class EventWalk
{
public:
    // What became of an answer that could not be taken.
    enum class Doubt
    {
        Nothing,   // nothing came: the request or the answer was lost
        Damaged,   // it came cut short or garbled: it did not arrive whole
        Delivered, // it came whole but late, twice or run into another: the lock answered it
    };
    // How far the lock's pointer moved for each kind of doubt, at the least and at the most.
    struct Policy
    {
        int least[3];
        int most[3];
        // Any lock: 0 or 1 for every doubt.
        static Policy any() { return {{0, 0, 0}, {1, 1, 1}}; }
        // A lock that keeps its pointer for an answer that did not go out whole.
        static Policy keptPointer() { return {{0, 0, 1}, {0, 0, 1}}; }
        // A lock that moves it for every request it answered (a lost request moves nothing).
        static Policy movedPointer() { return {{0, 1, 1}, {1, 1, 1}}; }
    };

    // limit: the number of events wanted (the download's event limit); positions from there on
    // are never needed.
    explicit EventWalk(int limit, Policy policy = Policy::any());

    int limit() const { return m_limit; }

    // A new pass: the next record given is the lock's first one.
    void startPass();
    // The previous answer stands: nothing came after it.
    void confirmPrevious();
    // Bytes came after the previous answer: it is undone and counts as delivered but not taken;
    // when the previous exchange had been given up already, the bytes show the lock did answer
    // it. False when it was the first record of the pass (the pass must begin again with
    // ReadRecord).
    bool rejectPrevious();
    // This exchange's answer: a record, the end of the log, or nothing usable.
    void record(const EventRecordBytes& bytes);
    void endOfLog();
    void discard(Doubt doubt);
    // An answer came run into this one: the last answer given up for lost or damaged was
    // delivered after all, late.
    void earlierDelivered();
    // The repeat download: the pass's last `overlap` records equal the archive's newest; the
    // download needs the events up to them and no further.
    void stopAfterLastRecord();

    // True when the pass has read records to the end of the log or as far as the limit, or to
    // the archive's records: it need not go on.
    bool passEnded() const;
    // The position the pass's next record will have at the least, and whether that is certain.
    int passNextPosition() const;
    bool passCertain() const;
    // Whether reading on in this pass can still place what it reads: it is certain, or a known
    // record lies where its next records may go. A walk that cannot is better begun again.
    bool passCanPlace() const;
    // Positions known in all (not only from the first).
    int knownCount() const;
    // The records of the current pass so far (its runs, the undecided ones too).
    int passRecords() const;
    // The current pass's last n records in the order read (fewer when its last run has fewer).
    QVector<EventRecordBytes> passLastRecords(int n) const;

    // Every position up to the end (the limit, the end of the log or the archive's records) is
    // known, and nothing read contradicts anything else.
    bool complete() const;
    bool conflict() const { return m_state.conflict; }
    // The events in order, when complete().
    QVector<EventRecordBytes> events() const;
    // The lock said it had no more records, at a known place within the limit.
    bool readWholeLog() const;
    bool stoppedAtArchive() const { return m_state.stopRun >= 0; }
    // The records known from the first on without a gap, the last answer only once confirmed.
    int certainCount() const;
    QVector<EventRecordBytes> certainEvents() const;
    // Runs read after a doubtful answer that have no place yet.
    int undecidedRuns() const;
    // The runs and their possible places, one line, for the trace.
    QByteArray describe() const;

private:
    struct Run
    {
        QVector<EventRecordBytes> records;
        bool endsLog = false;
        int previous = -1; // the run before it in its pass; -1: the pass's first run (at 0)
        int leastGap = 0;  // positions skipped between the previous run and this one
        int mostGap = 0;
        QVector<int> places; // where its first record may be
        int written = 0;     // records entered as known (once it has one place)
    };
    struct State
    {
        QVector<Run> runs;
        QVector<EventRecordBytes> known;
        QVector<bool> have;
        int prefix = 0;   // positions known from 0 without a gap
        int highest = -1; // highest known position
        int logEnd = -1;  // position of the end of the log, once known
        int passFirstRun = 0;
        int currentRun = -1;
        QVector<Doubt> pending; // answers not taken since the pass's last record
        bool passStarted = false;
        bool passEnded = false;
        int stopRun = -1; // the run and the record count the archive's records follow
        int stopCount = 0;
        bool conflict = false;
    };

    void addRecord(State& s, const EventRecordBytes& bytes);
    int newRun(State& s) const; // a run after the current one and the pending doubts
    void propagate(State& s) const;
    QVector<int> allowedPlaces(const State& s, int run) const;
    bool fits(const State& s, const Run& run, int place) const;
    void setKnown(State& s, int position, const EventRecordBytes& bytes) const;
    int wanted(const State& s) const; // positions needed from 0, -1 while not known

    int m_limit;
    Policy m_policy;
    State m_state;
    std::optional<State> m_beforeLast; // the state before the last answer, until confirmed
};
