// Reading the archive: its locks, a lock's history, and the newest records for the repeat download.
#include "archive/Archive.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {

// Rows between two looks at the stop flag while reading.
constexpr int rowsPerStopCheck = 1000;

} // namespace

bool Archive::loadHistoryById(qint64 lockId, ArchiveStream stream, History& out)
{
    out = History();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(query,
                 QStringLiteral("SELECT segment, run, pos, record, event_time FROM archive_event"
                                " WHERE lock_id = ? AND stream = ?"
                                " ORDER BY segment, run, pos")))
        return false;
    query.addBindValue(lockId);
    query.addBindValue(int(stream));
    if (!exec(query))
        return false;
    int rows = 0;
    while (query.next()) {
        if (++rows % rowsPerStopCheck == 0 && stopRequested())
            return false;
        const int segment = query.value(0).toInt();
        const int run = query.value(1).toInt();
        const qint64 pos = query.value(2).toLongLong();
        if (out.runs.isEmpty() || out.runs.last().segment != segment || out.runs.last().id != run)
            out.runs.append(HistoryRun{segment, run, pos, {}});
        out.runs.last().records.append(
            ArchiveRecord{query.value(3).toByteArray(), query.value(4).toLongLong()});
    }
    return readToEnd(query);
}

// The query is the caller's: while it lives, SQLite reads what the caller reads next in the same
// snapshot as the lock's row.
bool Archive::findLock(QSqlQuery& query, const QString& identity, qint64& lockId)
{
    if (!prepare(query, QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?")))
        return false;
    query.addBindValue(identity);
    if (!exec(query))
        return false;
    if (!query.next()) {
        if (!readToEnd(query))
            return false;
        return fail(
            QCoreApplication::translate("Archive", "Lock %1 is not in the archive.").arg(identity));
    }
    lockId = query.value(0).toLongLong();
    return true;
}

bool Archive::loadHistory(const QString& identity, ArchiveStream stream, History& out)
{
    out = History();
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    qint64 lockId = -1;
    return findLock(query, identity, lockId) && loadHistoryById(lockId, stream, out);
}

Archive::NewestStretch Archive::newestStretch(const QString& serial, int count)
{
    NewestStretch stretch;
    stretch.newestFirst = readNewestRecords(serial, count, stretch.ok);
    if (stretch.newestFirst.isEmpty() || m_version < 2)
        return stretch;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query,
                 QStringLiteral(
                     "SELECT log_start, log_start_copies FROM archive_lock WHERE identity = ?")))
        return NewestStretch{{}, false, false};
    query.addBindValue(serial);
    const bool found = exec(query) && query.next();
    if (!found && (!query.isActive() || !readToEnd(query))) {
        // Half an answer is no answer: the download then asks the lock for everything.
        return NewestStretch{{}, false, false};
    }
    if (!found || query.value(0).isNull())
        return stretch;
    const ArchiveRecord start{query.value(0).toByteArray(), 0};
    const int copies = query.value(1).toInt();
    if (copies <= 0)
        return stretch;
    // The newest place where the log's first record stands as often as it ended that download.
    const ArchiveRecordList& records = stretch.newestFirst;
    const auto first = std::find(records.cbegin(), records.cend(), start);
    const int end = int(first - records.cbegin()) + copies;
    if (end <= records.size() &&
        std::all_of(first, first + copies, [&](const ArchiveRecord& r) { return r == start; })) {
        stretch.newestFirst.resize(end);
        stretch.reachesLogStart = true;
    }
    return stretch;
}

bool Archive::locks(QVector<LockSummary>& out)
{
    out.clear();
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT l.identity, l.name, l.firmware, l.last_download, COUNT(e.pos),"
            " MIN(CASE WHEN e.event_time <> 0 THEN e.event_time END), MAX(e.event_time)"
            " FROM archive_lock l LEFT JOIN archive_event e ON e.lock_id = l.id"
            " GROUP BY l.id, l.identity, l.name, l.firmware, l.last_download"
            " ORDER BY l.identity")))
        return failSql(query.lastError());
    while (query.next()) {
        LockSummary lock;
        lock.identity = query.value(0).toString();
        lock.name = query.value(1).toString();
        lock.firmware = query.value(2).toString();
        lock.lastDownload = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
        lock.events = query.value(4).toInt();
        lock.firstEvent = query.value(5).toLongLong();
        lock.lastEvent = query.value(6).toLongLong();
        out.append(lock);
    }
    if (readToEnd(query))
        return true;
    out.clear();
    return false;
}

bool Archive::historyEntries(const QString& identity, QVector<HistoryEntry>& out)
{
    out.clear();
    const ArchiveStream streams[] = {ArchiveStream::LockRecords, ArchiveStream::KeyLockEvents,
                                     ArchiveStream::KeyKeypadEvents};
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!m_open)
        return false;
    qint64 lockId = -1;
    if (!findLock(query, identity, lockId))
        return false;
    for (const ArchiveStream stream : streams) {
        History history;
        if (!loadHistoryById(lockId, stream, history)) {
            out.clear();
            return false;
        }
        for (int r = 0; r < history.runs.size(); ++r) {
            const HistoryRun& run = history.runs.at(r);
            if (r > 0 && !run.records.isEmpty()) {
                HistoryEntry gap;
                gap.gap = true;
                gap.stream = stream;
                gap.previousTime = history.runs.at(r - 1).records.last().time;
                gap.time = run.records.first().time;
                out.append(gap);
            }
            for (const ArchiveRecord& record : run.records)
                out.append(HistoryEntry{false, stream, record.bytes, record.time, 0});
        }
    }
    return true;
}

ArchiveRecordList Archive::newestRecords(const QString& serial, int count)
{
    bool ok = true;
    return readNewestRecords(serial, count, ok);
}

ArchiveRecordList Archive::readNewestRecords(const QString& serial, int count, bool& ok)
{
    ArchiveRecordList records;
    ok = m_open;
    if (!m_open || count <= 0)
        return records;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(
            query,
            QStringLiteral(
                "SELECT e.segment, e.run, e.record, e.event_time FROM archive_event e"
                " JOIN archive_lock l ON l.id = e.lock_id WHERE l.identity = ? AND e.stream = ?"
                " ORDER BY e.segment DESC, e.run DESC, e.pos DESC LIMIT ?"))) {
        ok = false;
        return records;
    }
    query.addBindValue(serial);
    query.addBindValue(int(ArchiveStream::LockRecords));
    query.addBindValue(count);
    if (!exec(query)) {
        ok = false;
        return records;
    }
    int segment = -1;
    int run = -1;
    while (query.next()) {
        const int rowSegment = query.value(0).toInt();
        const int rowRun = query.value(1).toInt();
        if (records.isEmpty()) {
            segment = rowSegment;
            run = rowRun;
        } else if (rowSegment != segment || rowRun != run) {
            break; // a gap: older records are not the lock's next ones
        }
        records.append(ArchiveRecord{query.value(2).toByteArray(), query.value(3).toLongLong()});
    }
    if (!readToEnd(query)) {
        ok = false;
        records.clear();
    }
    return records;
}
