/*
 * Merges audits into a lock's history of runs, comparing records by their bytes alone. mergeAudit
 * turns the audit oldest first and asks align, for each run, at which offset the audit matches the
 * run over the longest stretch; overlapAt checks one offset. A matching run is extended at either
 * end, and joinWithNext then fuses it with a neighbour of its segment that now overlaps it. With
 * no match the audit becomes a new run. Record times decide only one thing: whether that new run
 * follows a gap in the last segment or starts a new segment.
 */
#include "archive/HistoryMerge.h"

#include <algorithm>

namespace {

// The records of the overlap all equal: the audit (first record at run position offset) agrees
// with the run wherever both have a record.
int overlapAt(const ArchiveRecordList& run, const ArchiveRecordList& audit, qint64 offset)
{
    // Example: with a run of 5 and an audit of 4, offset 3 compares run[3..4] with audit[0..1],
    // giving 2; offset -2 compares run[0..1] with audit[2..3]. A single mismatch makes the whole
    // offset 0.
    const qint64 begin = std::max<qint64>(0, offset);
    const qint64 end = std::min<qint64>(run.size(), offset + audit.size());
    if (end <= begin)
        return 0;
    for (qint64 i = begin; i < end; ++i) {
        if (run.at(int(i)) != audit.at(int(i - offset)))
            return 0;
    }
    return int(end - begin);
}

RunAlignment align(const ArchiveRecordList& run, const ArchiveRecordList& audit, bool allowBefore)
{
    RunAlignment best;
    if (run.isEmpty() || audit.isEmpty())
        return best;
    // Only offsets where an edge record matches are tried: the audit's first record found in the
    // run, or, with allowBefore, the run's first record at audit index j >= 1, which gives offset
    // -j.
    auto consider = [&](qint64 offset) {
        const int overlap = overlapAt(run, audit, offset);
        // Ties go to the later position: the newest place the audit fits.
        if (overlap > best.overlap ||
            (overlap > 0 && overlap == best.overlap && offset > best.offset))
            best = RunAlignment{offset, overlap};
    };
    for (int p = 0; p < run.size(); ++p) {
        if (run.at(p) == audit.first())
            consider(p);
    }
    if (allowBefore) {
        for (int j = 1; j < audit.size(); ++j) {
            if (audit.at(j) == run.first())
                consider(-j);
        }
    }
    return best;
}

// Scans runs from the last backwards, and each run from its newest record; returns the first
// nonzero time, or 0 when the segment has no dated record.
qint64 newestTimeOfSegment(const History& history, int segment)
{
    for (int r = history.runs.size() - 1; r >= 0; --r) {
        const HistoryRun& run = history.runs.at(r);
        if (run.segment != segment)
            continue;
        for (int i = run.records.size() - 1; i >= 0; --i) {
            if (run.records.at(i).time != 0)
                return run.records.at(i).time;
        }
    }
    return 0;
}

// Runs r and r + 1 of one segment that now share records become one run (a gap closed).
bool joinWithNext(History& history, int r)
{
    if (r < 0 || r + 1 >= history.runs.size())
        return false;
    HistoryRun& older = history.runs[r];
    const HistoryRun& newer = history.runs.at(r + 1);
    if (older.segment != newer.segment)
        return false;
    const RunAlignment a = align(older.records, newer.records, false);
    if (a.overlap == 0)
        return false;
    // The count of newer's records that older already holds. Example: older has 6 records and
    // newer aligns at offset 4, so known is 2 and newer[2..] is appended; a newer run lying wholly
    // inside older adds nothing and is still removed.
    const qint64 known = older.records.size() - a.offset;
    for (qint64 i = known; i < newer.records.size(); ++i)
        older.records.append(newer.records.at(int(i)));
    history.runs.remove(r + 1);
    return true;
}

} // namespace

int History::eventCount() const
{
    int count = 0;
    for (const HistoryRun& run : runs)
        count += run.records.size();
    return count;
}

ArchiveRecordList History::records() const
{
    ArchiveRecordList all;
    all.reserve(eventCount());
    for (const HistoryRun& run : runs)
        all += run.records;
    return all;
}

RunAlignment alignRecords(const ArchiveRecordList& run, const ArchiveRecordList& oldestFirst)
{
    // Lets the audit start before the run, as mergeAudit does.
    return align(run, oldestFirst, true);
}

MergeOutcome mergeAudit(History& history, const ArchiveRecordList& newestFirst)
{
    MergeOutcome outcome;
    // Reversed so that positions grow with time, as in the runs.
    ArchiveRecordList audit(newestFirst.crbegin(), newestFirst.crend());
    if (audit.isEmpty())
        return outcome;

    // One above the highest run id, so a new run never reuses a live id; 0 for an empty history.
    int nextId = 0;
    for (const HistoryRun& run : std::as_const(history.runs))
        nextId = std::max(nextId, run.id + 1);

    if (history.runs.isEmpty()) {
        history.runs.append(HistoryRun{0, nextId, 0, audit});
        outcome.kind = MergeOutcome::Started;
        outcome.addedEvents = audit.size();
        return outcome;
    }

    int bestRun = -1;
    RunAlignment best;
    for (int r = 0; r < history.runs.size(); ++r) {
        const RunAlignment a = align(history.runs.at(r).records, audit, true);
        // The >= makes the later run in the vector win a tie of overlaps.
        if (a.overlap > 0 && a.overlap >= best.overlap) {
            best = a;
            bestRun = r;
        }
    }

    if (bestRun >= 0) {
        HistoryRun& run = history.runs[bestRun];
        const qint64 known = run.records.size();
        ArchiveRecordList merged;
        // How many audit records are older than the run's first record.
        const int before = best.offset < 0 ? int(-best.offset) : 0;
        merged.reserve(int(before + known + audit.size()));
        for (int i = 0; i < before; ++i)
            merged.append(audit.at(i));
        merged += run.records;
        // Starts at the audit index just past the run's end. Example: a run of 10 and an audit of
        // 5 at offset 8 append audit[2..4]; at offset -2 the index is 12, so nothing is appended
        // at the end.
        for (qint64 i = known - best.offset; i < audit.size(); ++i)
            merged.append(audit.at(int(i)));
        // Every record was already known: Unchanged, and the history is left as it was.
        if (merged.size() == int(known))
            return outcome;
        const int countBefore = history.eventCount();
        run.records = merged;
        // Lowered by the prepended count so that every record keeps its position.
        run.firstPosition -= before;
        outcome.kind = MergeOutcome::Joined;
        int r = bestRun;
        // If the previous run is absorbed, the extended run moves to index r - 1 before the join
        // with the next run is tried.
        if (joinWithNext(history, r - 1))
            --r;
        joinWithNext(history, r);
        // A closed gap drops the records the two runs shared.
        outcome.addedEvents = history.eventCount() - countBefore;
        return outcome;
    }

    const int lastSegment = history.runs.last().segment;
    const qint64 newestKnown = newestTimeOfSegment(history, lastSegment);
    qint64 oldestNew = 0;
    // The audit's oldest dated record.
    for (const ArchiveRecord& record : std::as_const(audit)) {
        if (record.time != 0) {
            oldestNew = record.time;
            break;
        }
    }
    outcome.addedEvents = audit.size();
    // A Gap only when both times are known and the audit's oldest is newer. Example: with
    // newestKnown 1000, oldestNew 1500 gives a Gap, while 900 or 0 gives a new segment.
    if (newestKnown != 0 && oldestNew > newestKnown) {
        history.runs.append(HistoryRun{lastSegment, nextId, 0, audit});
        outcome.kind = MergeOutcome::Gap;
    } else {
        history.runs.append(HistoryRun{lastSegment + 1, nextId, 0, audit});
        outcome.kind = MergeOutcome::NewSegment;
    }
    return outcome;
}
