#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// One event as the device delivered it (12 bytes of a lock download, 6 of a key image), with its
// time (seconds since auditEpoch, 0 = none) decoded once for ordering decisions.
struct ArchiveRecord
{
    QByteArray bytes;
    qint64 time = 0;

    bool operator==(const ArchiveRecord& other) const { return bytes == other.bytes; }
    bool operator!=(const ArchiveRecord& other) const { return bytes != other.bytes; }
};

using ArchiveRecordList = QVector<ArchiveRecord>;

// A stretch of history known without a hole, oldest first. Positions only grow at either end,
// so a stored row keeps its (run, position) for ever; firstPosition goes below 0 on prepends.
struct HistoryRun
{
    int segment = 0;
    int id = 0;
    qint64 firstPosition = 0;
    ArchiveRecordList records;
};

// A lock's history: runs ordered by segment, then oldest first inside a segment. Between two
// runs of one segment events are missing; a new segment starts where the lock was cleared.
struct History
{
    QVector<HistoryRun> runs;

    int eventCount() const;
    // Every record, oldest first, in run order.
    ArchiveRecordList records() const;
};

struct MergeOutcome
{
    enum Kind
    {
        Unchanged,  // nothing new (empty audit, or every record already known)
        Started,    // the first audit of this history
        Joined,     // overlapped a run and extended it (and maybe closed a gap)
        Gap,        // no overlap, newer than the history: a new run after a gap
        NewSegment, // no overlap, not newer: the lock was cleared
    };
    Kind kind = Unchanged;
    int addedEvents = 0;
};

// Merges one audit (records newest first, as the lock delivers them) into the history.
MergeOutcome mergeAudit(History& history, const ArchiveRecordList& newestFirst);

// Where the audit (oldest first) sits against a run: the run position of its first record and
// how many records the two share. overlap 0 = no alignment.
struct RunAlignment
{
    qint64 offset = 0;
    int overlap = 0;
};
RunAlignment alignRecords(const ArchiveRecordList& run, const ArchiveRecordList& oldestFirst);
