/*
 * Places the records of a download in the lock's log when some answers could not be taken. Each
 * answer either appends a record to the current run (addRecord), ends the log (endOfLog) or adds a
 * doubt to pending, and the first record after doubts opens a new run whose possible places are
 * the previous run's places shifted by the policy's gap range. propagate() narrows every run's
 * places until nothing changes, writes runs with one place into known/have, and flags a conflict
 * when a run has no place left or one position gets two records. m_beforeLast holds the state
 * before the last record or end, so rejectPrevious can undo it.
 */
#include "link/EventWalk.h"

#include <algorithm>

// A negative limit becomes 0, and known and have both get exactly m_limit entries, so every
// position check compares against m_limit.
EventWalk::EventWalk(int limit, Policy policy) : m_limit(qMax(0, limit)), m_policy(policy)
{
    m_state.known.resize(m_limit);
    m_state.have.fill(false, m_limit);
}

void EventWalk::startPass()
{
    State& s = m_state;
    s.passStarted = true;
    s.passEnded = false;
    // Runs of earlier passes stay with their places, so known positions from all passes rule
    // places out together; passFirstRun only lets passRecords count this pass.
    s.passFirstRun = s.runs.size();
    s.currentRun = -1;
    s.pending.clear();
}

void EventWalk::confirmPrevious()
{
    m_beforeLast.reset();
}

namespace {
template <class Doubts, class Doubt> void markLastDelivered(Doubts& pending, Doubt delivered)
{
    // Walks the pending doubts from the newest back and rewrites only the latest one not already
    // Delivered; with none, nothing changes. Example: {Nothing, Damaged} becomes {Nothing,
    // Delivered}.
    for (int i = pending.size() - 1; i >= 0; --i) {
        if (pending[i] != delivered) {
            pending[i] = delivered;
            return;
        }
    }
}
} // namespace

void EventWalk::earlierDelivered()
{
    markLastDelivered(m_state.pending, Doubt::Delivered);
}

bool EventWalk::rejectPrevious()
{
    // Stray bytes are an answer that came late or twice: the last answer given up for lost or
    // damaged was delivered after all.
    if (!m_beforeLast) {
        // With no saved state the previous answer was already given up or confirmed, so the stray
        // bytes only turn its doubt into Delivered.
        earlierDelivered();
        return true;
    }
    // After restoring, the rejected answer counts as delivered but not taken; earlierDelivered
    // runs before the append, so it rewrites a doubt that came before the rejected answer, not the
    // new one.
    m_state = std::move(*m_beforeLast);
    m_beforeLast.reset();
    if (m_state.currentRun < 0)
        return false;
    earlierDelivered();
    m_state.pending.append(Doubt::Delivered);
    return true;
}

void EventWalk::record(const EventRecordBytes& bytes)
{
    // Saved before the change so that rejectPrevious can restore the state without this record.
    m_beforeLast = m_state;
    addRecord(m_state, bytes);
}

int EventWalk::newRun(State& s) const
{
    // The gap is the sum of the policy's bounds over the pending doubts: under any(), {Nothing,
    // Damaged} gives 0..2; under movedPointer(), 1..2. A pass's first run keeps gap 0 and
    // allowedPlaces gives it {0}.
    Run run;
    run.previous = s.currentRun;
    if (s.currentRun >= 0) {
        for (Doubt doubt : qAsConst(s.pending)) {
            run.leastGap += m_policy.least[int(doubt)];
            run.mostGap += m_policy.most[int(doubt)];
        }
    }
    s.runs.append(run);
    s.currentRun = s.runs.size() - 1;
    s.runs[s.currentRun].places = allowedPlaces(s, s.currentRun);
    s.pending.clear();
    return s.currentRun;
}

void EventWalk::endOfLog()
{
    m_beforeLast = m_state;
    State& s = m_state;
    // An end after doubts opens an empty run so that the end's place carries the gap; with no run
    // at all, an empty run at 0 ends the log and logEnd becomes 0.
    if (s.currentRun < 0 || !s.pending.isEmpty())
        newRun(s);
    s.runs[s.currentRun].endsLog = true;
    s.passEnded = true;
    propagate(s);
}

void EventWalk::discard(Doubt doubt)
{
    m_beforeLast.reset();
    // Before the pass's first record the pass simply begins again.
    if (m_state.currentRun >= 0)
        m_state.pending.append(doubt);
}

void EventWalk::stopAfterLastRecord()
{
    State& s = m_state;
    if (s.currentRun < 0)
        return;
    // A run and a count rather than a position, since the run may have no place yet; wanted()
    // turns place 40 with 5 records into 45, capped at the limit.
    s.stopRun = s.currentRun;
    s.stopCount = s.runs[s.currentRun].records.size();
    s.passEnded = true;
}

void EventWalk::addRecord(State& s, const EventRecordBytes& bytes)
{
    // A record after an end already given in this pass also opens a run after it.
    if (s.currentRun < 0 || !s.pending.isEmpty() || s.runs[s.currentRun].endsLog)
        newRun(s);
    Run& run = s.runs[s.currentRun];
    run.records.append(bytes);
    // Example: places {10, 11} and the second record (j 1) checks positions 11 and 12; if 12 is
    // known with other bytes, place 11 goes. A single place is checked through setKnown instead.
    if (run.places.size() > 1) {
        // Each place of the run puts the new record somewhere: a known record there rules it out.
        const int j = run.records.size() - 1;
        QVector<int> kept;
        for (int place : qAsConst(run.places)) {
            const int p = place + j;
            if (p >= m_limit || !s.have[p] || s.known[p] == bytes)
                kept.append(place);
        }
        run.places = kept;
    }
    propagate(s);
}

QVector<int> EventWalk::allowedPlaces(const State& s, int index) const
{
    const Run& run = s.runs[index];
    // Example: the previous run at {3, 5} with 4 records and a gap of 0..1 gives {7, 8, 9, 10};
    // sorting and removing duplicates keeps places ascending when several previous places reach
    // the same position.
    if (run.previous < 0)
        return {0};
    const Run& before = s.runs[run.previous];
    QVector<int> places;
    for (int place : before.places) {
        const int end = place + before.records.size();
        for (int d = run.leastGap; d <= run.mostGap; ++d)
            places.append(end + d);
    }
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

bool EventWalk::fits(const State& s, const Run& run, int place) const
{
    // Example: with logEnd 20, a run of 3 records at 18 ends at 21 and is refused.
    const int end = place + run.records.size();
    // Records past the end of the log, or an end before a record that exists.
    if (s.logEnd >= 0 && end > s.logEnd)
        return false;
    if (run.endsLog && ((s.logEnd >= 0 && end != s.logEnd) || s.highest >= end))
        return false;
    return true;
}

void EventWalk::setKnown(State& s, int position, const EventRecordBytes& bytes) const
{
    if (position < 0 || position >= m_limit)
        return;
    // A known position is never overwritten: other bytes set conflict. Positions past the limit
    // are dropped, so a run reaching past it is still placed. Example: with 0..4 and 6 known,
    // setting 5 moves prefix to 7.
    if (s.have[position]) {
        if (s.known[position] != bytes)
            s.conflict = true;
        return;
    }
    s.known[position] = bytes;
    s.have[position] = true;
    s.highest = qMax(s.highest, position);
    while (s.prefix < m_limit && s.have[s.prefix])
        ++s.prefix;
    for (Run& run : s.runs) {
        if (run.places.size() < 2)
            continue;
        QVector<int> kept;
        for (int place : qAsConst(run.places)) {
            // j is the index within the run that this position has if the run starts at place;
            // positions outside the run keep the place.
            const int j = position - place;
            if (j < 0 || j >= run.records.size() || run.records[j] == bytes)
                kept.append(place);
        }
        run.places = kept;
    }
}

void EventWalk::propagate(State& s) const
{
    // Repeats until no run changes, because a run fixed to one place narrows the runs after it
    // (through allowedPlaces) and its written records narrow other runs (through setKnown).
    // written makes each record enter known once, and records appended later are written on later
    // calls.
    bool changed = true;
    while (changed && !s.conflict) {
        changed = false;
        for (int i = 0; i < s.runs.size() && !s.conflict; ++i) {
            const QVector<int> allowed = allowedPlaces(s, i);
            Run& run = s.runs[i];
            QVector<int> places;
            for (int place : qAsConst(run.places)) {
                if (allowed.contains(place) && fits(s, run, place))
                    places.append(place);
            }
            if (places.isEmpty()) {
                // Nowhere in the log: it changed under the download.
                s.conflict = true;
                return;
            }
            if (places != run.places) {
                run.places = places;
                changed = true;
            }
            if (run.places.size() != 1)
                continue;
            const int place = run.places.first();
            while (run.written < run.records.size() && !s.conflict) {
                // setKnown may rule out places of other runs, never of this one.
                const EventRecordBytes bytes = run.records[run.written];
                setKnown(s, place + run.written, bytes);
                ++s.runs[i].written;
                changed = true;
            }
            if (s.runs[i].endsLog) {
                const int end = place + s.runs[i].records.size();
                // The first placed run that ends the log sets logEnd; another placed end elsewhere
                // is a conflict.
                if (s.logEnd < 0) {
                    s.logEnd = end;
                    changed = true;
                } else if (s.logEnd != end) {
                    s.conflict = true;
                }
            }
        }
    }
}

int EventWalk::wanted(const State& s) const
{
    // The archive stop comes first, then a full prefix up to the limit, then the log end capped at
    // the limit; -1 keeps complete() false.
    if (s.stopRun >= 0) {
        const Run& run = s.runs[s.stopRun];
        return run.places.size() == 1 ? qMin(m_limit, run.places.first() + s.stopCount) : -1;
    }
    if (s.prefix >= m_limit)
        return m_limit;
    if (s.logEnd >= 0)
        return qMin(s.logEnd, m_limit);
    return -1;
}

bool EventWalk::complete() const
{
    if (m_state.conflict)
        return false;
    const int w = wanted(m_state);
    return w >= 0 && m_state.prefix >= w;
}

QVector<EventRecordBytes> EventWalk::events() const
{
    if (!complete())
        return {};
    return m_state.known.mid(0, wanted(m_state));
}

bool EventWalk::readWholeLog() const
{
    // A log end beyond the limit does not count as reading the whole log.
    return complete() && m_state.stopRun < 0 && m_state.logEnd >= 0 && m_state.logEnd <= m_limit;
}

int EventWalk::certainCount() const
{
    return certainEvents().size();
}

QVector<EventRecordBytes> EventWalk::certainEvents() const
{
    // While the last answer is unconfirmed the saved state is read, so a record that
    // rejectPrevious could still undo is not reported; any conflict gives an empty list.
    const State& s = m_beforeLast ? *m_beforeLast : m_state;
    return s.conflict ? QVector<EventRecordBytes>() : s.known.mid(0, s.prefix);
}

bool EventWalk::passEnded() const
{
    return m_state.passEnded || passNextPosition() >= m_limit;
}

int EventWalk::passNextPosition() const
{
    const State& s = m_state;
    if (s.currentRun < 0)
        return 0;
    const Run& run = s.runs[s.currentRun];
    // places stay in ascending order, so first() gives the least position.
    return (run.places.isEmpty() ? 0 : run.places.first()) + run.records.size();
}

bool EventWalk::passCertain() const
{
    const State& s = m_state;
    return s.currentRun >= 0 && s.runs[s.currentRun].places.size() == 1 && s.pending.isEmpty();
}

bool EventWalk::passCanPlace() const
{
    const State& s = m_state;
    if (s.currentRun < 0)
        return true;
    const Run& run = s.runs[s.currentRun];
    if (run.places.isEmpty())
        return false;
    int least = 0;
    int most = 0;
    for (Doubt doubt : s.pending) {
        least += m_policy.least[int(doubt)];
        most += m_policy.most[int(doubt)];
    }
    if (run.places.size() == 1 && least == most)
        return true; // the next record's place follows from this one's
    // Where the pass's next record may sit, and a little beyond: a known record there can tell.
    const int first = run.places.first() + run.records.size();
    // Example: one place 10, 2 records and one pending doubt: positions 12 to 14 are scanned for a
    // known record.
    const int last = run.places.last() + run.records.size() + s.pending.size() + 1;
    for (int p = first; p <= last && p < m_limit; ++p) {
        if (s.have[p])
            return true;
    }
    return false;
}

int EventWalk::knownCount() const
{
    // Counts every known position, the ones past gaps too, unlike prefix.
    return int(std::count(m_state.have.cbegin(), m_state.have.cend(), true));
}

int EventWalk::passRecords() const
{
    const State& s = m_state;
    int n = 0;
    for (int i = s.passFirstRun; i < s.runs.size(); ++i)
        n += s.runs[i].records.size();
    return n;
}

QVector<EventRecordBytes> EventWalk::passLastRecords(int n) const
{
    const State& s = m_state;
    // Doubts after the last record mean the run's records are not the pass's latest answers, so
    // nothing is returned.
    if (s.currentRun < 0 || !s.pending.isEmpty())
        return {};
    const QVector<EventRecordBytes>& records = s.runs[s.currentRun].records;
    const int count = qMin(n, records.size());
    return records.mid(records.size() - count, count);
}

int EventWalk::undecidedRuns() const
{
    int n = 0;
    for (const Run& run : m_state.runs)
        n += run.places.size() > 1 ? 1 : 0;
    return n;
}

QByteArray EventWalk::describe() const
{
    // Example: "known 5 from the first; 3 at 7 8; 0+end at 12".
    QByteArray text = "known " + QByteArray::number(m_state.prefix) + " from the first";
    for (const Run& run : m_state.runs) {
        text += "; " + QByteArray::number(run.records.size()) + (run.endsLog ? "+end" : "") + " at";
        for (int place : run.places)
            text += ' ' + QByteArray::number(place);
    }
    return text;
}
