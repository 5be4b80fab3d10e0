// Reading the archive: its locks, a lock's history, and the newest records for the repeat download.
#include "archive/Archive.h"

#include "audit/AuditTime.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <algorithm>

namespace {

// Rows between two looks at the stop flag while reading.
constexpr int rowsPerStopCheck = 1000;

} // namespace

// Groups the stream's records into runs: rows come ordered by segment, run and pos, and a new
// HistoryRun starts whenever segment or run differs from the last one, recording that row's pos.
// Rows (1,1,0), (1,1,1), (1,2,0) give two runs of 2 and 1 records, so every run holds at least one
// record. m_open is not checked here; callers check it.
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
        // Every 1000th row looks at the stop flag; a stop returns false with out partly filled.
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
    // On success the query still stands on the lock's row, unfinished.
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
    // Archives below version 2 have no log_start columns, and an empty or failed read has nothing
    // to trim: the result goes back as read.
    if (stretch.newestFirst.isEmpty() || m_version < 2)
        return stretch;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query,
                 QStringLiteral(
                     "SELECT log_start, log_start_copies FROM archive_lock WHERE identity = ?")))
        return NewestStretch{{}, false, false};
    query.addBindValue(serial);
    const bool found = exec(query) && query.next();
    // A failed exec, or an empty answer whose reading broke off, gives an empty stretch with both
    // flags false.
    if (!found && (!query.isActive() || !readToEnd(query))) {
        // Half an answer is no answer: the download then asks the lock for everything.
        return NewestStretch{{}, false, false};
    }
    // An unknown lock, or one with no recorded start, keeps the stretch as read.
    if (!found || query.value(0).isNull())
        return stretch;
    const ArchiveRecord start{query.value(0).toByteArray(), 0};
    const int copies = query.value(1).toInt();
    if (copies <= 0)
        return stretch;
    // The newest place where the log's first record stands as often as it ended that download.
    const ArchiveRecordList& records = stretch.newestFirst;
    // find gives the newest occurrence, since the list runs newest first. With records [A, B, S,
    // S, C] and copies 2, first is index 2 and end 4; both S match, so the list is cut to [A, B,
    // S, S]. If S is absent, first is the end, end exceeds the size, and nothing is cut.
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
    // An older archive opened read-only has no counts kept: they are counted here.
    const QString text =
        m_version >= searchVersion
            ? QStringLiteral("SELECT identity, name, firmware, last_download, event_count,"
                             " first_event, last_event, alarm_count FROM archive_lock"
                             " ORDER BY identity")
            : QStringLiteral(
                  "SELECT l.identity, l.name, l.firmware, l.last_download, COUNT(e.pos),"
                  " MIN(CASE WHEN e.event_time <> 0 THEN e.event_time END), MAX(e.event_time),"
                  " -1 FROM archive_lock l LEFT JOIN archive_event e ON e.lock_id = l.id"
                  " GROUP BY l.id, l.identity, l.name, l.firmware, l.last_download"
                  " ORDER BY l.identity");
    // Run without prepare since nothing is bound; failSql reports the driver's error.
    if (!query.exec(text))
        return failSql(query.lastError());
    while (query.next()) {
        LockSummary lock;
        lock.identity = query.value(0).toString();
        lock.name = query.value(1).toString();
        lock.firmware = query.value(2).toString();
        // Text that is not an ISO date-time gives an invalid QDateTime.
        lock.lastDownload = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
        lock.events = query.value(4).toInt();
        lock.firstEvent = query.value(5).toLongLong();
        lock.lastEvent = query.value(6).toLongLong();
        lock.alarms = query.value(7).toInt();
        out.append(lock);
    }
    if (readToEnd(query))
        return true;
    // A read that breaks off leaves no partial list.
    out.clear();
    return false;
}

namespace {

// Above this many locks chosen, they are told apart while reading rather than in the statement.
constexpr int maxBoundLocks = 500;

// 3 gives "?, ?, ?"; 0 gives an empty string, which the callers avoid by testing for emptiness
// first.
QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

} // namespace

// Calls each for every matching event, newest first, and returns true when the search ran to its
// end or each stopped it; false on a database error, a failed helper read or a stop request.
bool Archive::fleetEvents(const FleetFilter& filter,
                          const std::function<bool(const FleetEvent&)>& each)
{
    if (!m_open)
        return false;
    // The kinds asked for, narrowed to alarms; none left is an empty answer.
    QVector<int> codes = filter.eventCodes;
    // With no kinds given, alarmsOnly means every alarm code; with kinds given, non-alarms are
    // dropped, and none left returns true without calls.
    if (filter.alarmsOnly) {
        if (codes.isEmpty())
            codes = alarmCodes();
        else
            codes.erase(
                std::remove_if(codes.begin(), codes.end(), [](int code) { return !isAlarm(code); }),
                codes.end());
        if (codes.isEmpty())
            return true;
    }
    // Sorted and unique so the loop can test codes with binary_search.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    QSet<QString> lockSet(filter.locks.cbegin(), filter.locks.cend());
    QSet<QPair<QString, int>> people = filter.people;
    if (!filter.name.trimmed().isEmpty()) {
        QSet<QPair<QString, int>> named;
        if (!peopleNamed(filter.name, named))
            return false;
        // A name and an explicit people set must both hold: the pairs found by name are narrowed
        // to those given.
        if (!people.isEmpty())
            named.intersect(people);
        if (named.isEmpty())
            return true; // nobody has that name: nothing to find
        people = named;
    }
    QSet<int> users;
    for (const auto& person : std::as_const(people))
        users.insert(person.second);
    // A single user outside the chosen people can match nothing, so the search ends with no calls.
    if (filter.user >= 0) {
        if (!people.isEmpty() && !users.contains(filter.user))
            return true;
        users = {filter.user};
    }

    // A lock's own hours, where the caller gave none, else the filter's.
    QHash<QString, BusinessHours> lockHours = filter.lockHours;
    // Locks without their own entry use filter.hours in the loop.
    if (filter.outsideHours && lockHours.isEmpty() && !ownLockHours(lockHours))
        return false;

    // The search columns are there from searchVersion on; before, the records are read instead.
    const bool indexed = m_version >= searchVersion;
    QStringList where;
    QVariantList values;
    if (filter.from.isValid()) {
        where << QStringLiteral("e.event_time >= ?");
        // from is inclusive at 00:00 UTC; to is exclusive at 00:00 UTC of the next day, so from
        // and to on the same date cover exactly that day.
        values << auditTimeFromDateTime(QDateTime(filter.from, QTime(0, 0), Qt::UTC));
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("e.event_time < ?");
        values << auditTimeFromDateTime(QDateTime(filter.to.addDays(1), QTime(0, 0), Qt::UTC));
    }
    const bool dated = filter.from.isValid() || filter.to.isValid();
    // Records with time 0 never match a dated search.
    if (dated)
        where << QStringLiteral("e.event_time <> 0");
    if (indexed && !codes.isEmpty()) {
        where << QStringLiteral("e.event_code IN (%1)").arg(placeholders(codes.size()));
        for (const int code : std::as_const(codes))
            values << code;
    }
    if (indexed && !users.isEmpty()) {
        where << QStringLiteral("e.user_number IN (%1)").arg(placeholders(users.size()));
        for (const int user : std::as_const(users))
            values << user;
    }
    // Up to 500 locks are bound in the statement; beyond that every lock is read and lockSet
    // filters in the loop.
    if (!lockSet.isEmpty() && lockSet.size() <= maxBoundLocks) {
        where << QStringLiteral("l.identity IN (%1)").arg(placeholders(lockSet.size()));
        for (const QString& identity : std::as_const(lockSet))
            values << identity;
    }
    // Undated, the order starts with event_time = 0, which sorts false before true and so puts
    // time-0 events after all timed ones; within one time the latest position comes first.
    const QString text =
        QStringLiteral("SELECT l.identity, l.name, e.stream, e.record, e.event_time"
                       " FROM archive_event e JOIN archive_lock l ON l.id = e.lock_id%1"
                       " ORDER BY %2e.event_time DESC, l.identity, e.stream,"
                       " e.segment DESC, e.run DESC, e.pos DESC")
            .arg(where.isEmpty() ? QString()
                                 : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                 dated ? QString() : QStringLiteral("e.event_time = 0, "));
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(query, text))
        return false;
    for (const QVariant& value : std::as_const(values))
        query.addBindValue(value);
    if (!exec(query))
        return false;
    int rows = 0;
    FleetEvent event;
    while (query.next()) {
        if (++rows % rowsPerStopCheck == 0 && stopRequested())
            return false;
        event.identity = query.value(0).toString();
        const int stream = query.value(2).toInt();
        if (stream < int(ArchiveStream::LockRecords) ||
            stream > int(ArchiveStream::KeyKeypadEvents))
            continue; // a stream of a newer version: not ours to show
        event.stream = ArchiveStream(stream);
        // Needed only when more than 500 locks kept the IN list out of the statement.
        if (!lockSet.isEmpty() && !lockSet.contains(event.identity))
            continue;
        event.bytes = query.value(3).toByteArray();
        event.time = query.value(4).toLongLong();
        // Checked on the record itself too: an older archive has no such columns.
        const AuditEvent decoded = eventFromRecord(event.stream, event.bytes);
        if (!codes.isEmpty() && !std::binary_search(codes.cbegin(), codes.cend(), decoded.code))
            continue;
        if (!users.isEmpty() && !users.contains(decoded.user))
            continue;
        // The IN list on user numbers ignores which lock each person belongs to: user 5 chosen at
        // lock A would also match user 5 at lock B, so the pair is checked here.
        if (!people.isEmpty() && !people.contains({event.identity, decoded.user}))
            continue;
        if (filter.outsideHours &&
            !lockHours.value(event.identity, filter.hours).isOutside(event.time))
            continue;
        event.lockName = query.value(1).toString();
        // The callback returning false ends the search early as a success.
        if (!each(event))
            return true;
    }
    return readToEnd(query);
}

// The history as historyEntries() gives it, from the code and user columns: one statement in the
// table's own order, streams and runs told apart as they come.
bool Archive::decodedEntries(qint64 lockId, QVector<HistoryEntry>& out)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // Room for every event at once: the lock keeps its count (a hint only; gaps add entries).
    if (!prepare(query, QStringLiteral("SELECT event_count FROM archive_lock WHERE id = ?")))
        return false;
    query.addBindValue(lockId);
    if (!exec(query))
        return false;
    // Clamped to 0 .. 16777216 (1 << 24) so a damaged count cannot ask for a huge or negative
    // reservation.
    if (query.next())
        out.reserve(int(std::clamp<qint64>(query.value(0).toLongLong(), 0, 1 << 24)));
    if (!readToEnd(query))
        return false;
    // Ordered by stream first, so each stream's rows arrive together; a change of stream adds no
    // gap.
    if (!prepare(query, QStringLiteral("SELECT stream, segment, run, event_time, event_code,"
                                       " user_number FROM archive_event WHERE lock_id = ?"
                                       " ORDER BY stream, segment, run, pos")))
        return false;
    query.addBindValue(lockId);
    if (!exec(query))
        return false;
    int rows = 0;
    int stream = -1;
    int segment = 0;
    int run = 0;
    HistoryEntry entry;
    entry.decoded = true;
    while (query.next()) {
        if (++rows % rowsPerStopCheck == 0 && stopRequested())
            return false;
        const int rowStream = query.value(0).toInt();
        const int rowSegment = query.value(1).toInt();
        const int rowRun = query.value(2).toInt();
        const qint64 time = query.value(3).toLongLong();
        if (rowStream < int(ArchiveStream::LockRecords) ||
            rowStream > int(ArchiveStream::KeyKeypadEvents))
            continue; // a stream of a newer version
        // Within one stream a new segment or run adds a gap starting at the previous entry's time,
        // which is of the same stream since gaps come only when the stream is unchanged. Rows with
        // (segment, run) (1,1), (1,1), (1,2) give two entries, a gap and a third entry.
        if (rowStream == stream && (rowSegment != segment || rowRun != run)) {
            HistoryEntry gap;
            gap.gap = true;
            gap.stream = ArchiveStream(rowStream);
            gap.previousTime = out.last().time;
            gap.time = time;
            out.append(gap);
        }
        stream = rowStream;
        segment = rowSegment;
        run = rowRun;
        entry.stream = ArchiveStream(rowStream);
        entry.time = time;
        entry.code = query.value(4).toInt();
        entry.user = query.value(5).toInt();
        out.append(entry);
    }
    return readToEnd(query);
}

bool Archive::historyEntries(const QString& identity, QVector<HistoryEntry>& out, bool records)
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
    // Without raw records, archives with search columns are read from their decoded columns in one
    // statement; otherwise each stream's records are loaded and listed with their bytes.
    if (!records && m_version >= searchVersion) {
        if (decodedEntries(lockId, out))
            return true;
        out.clear();
        return false;
    }
    for (const ArchiveStream stream : streams) {
        History history;
        if (!loadHistoryById(lockId, stream, history)) {
            out.clear();
            return false;
        }
        for (int r = 0; r < history.runs.size(); ++r) {
            const HistoryRun& run = history.runs.at(r);
            // A gap precedes every non-empty run after the first; the previous run always has a
            // record, as loadHistoryById only opens a run for a row.
            if (r > 0 && !run.records.isEmpty()) {
                HistoryEntry gap;
                gap.gap = true;
                gap.stream = stream;
                gap.previousTime = history.runs.at(r - 1).records.last().time;
                gap.time = run.records.first().time;
                out.append(gap);
            }
            for (const ArchiveRecord& record : run.records)
                out.append(HistoryEntry{false, stream, record.bytes, record.time, 0, false, 0, 0});
        }
    }
    return true;
}

// The failure flag is dropped: a failed read looks like an empty list.
ArchiveRecordList Archive::newestRecords(const QString& serial, int count)
{
    bool ok = true;
    return readNewestRecords(serial, count, ok);
}

// Reads at most count LockRecords rows newest first and keeps only the newest run: the first
// change of segment or run ends the list. With count 100 and a newest run of 40 records, 40 come
// back. A count of 0 or less gives an empty list with ok equal to m_open.
ArchiveRecordList Archive::readNewestRecords(const QString& serial, int count, bool& ok)
{
    ArchiveRecordList records;
    ok = m_open;
    if (!m_open || count <= 0)
        return records;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // The join on identity means an unknown serial gives an empty list with ok true, not a
    // failure.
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
    // A read that breaks off clears the records, so a failure never comes with a partial run.
    if (!readToEnd(query)) {
        ok = false;
        records.clear();
    }
    return records;
}
