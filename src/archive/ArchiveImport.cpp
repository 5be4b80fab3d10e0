// Importing an audit: the audit as received, its lock, and its events merged into the lock's
// history, in one transaction.
#include "archive/Archive.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <array>

namespace {

constexpr int insertChunk = 100; // rows per INSERT: few round trips, far below parameter limits

QByteArray blockBytes(const quint8* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

template <std::size_t N> QByteArray blockBytes(const std::array<quint8, N>& block)
{
    return blockBytes(block.data(), N);
}

// The raw blocks an audit is kept with, in the order of their columns in archive_audit. A lock's
// audit has the lock's blocks, a key's audit the key image; the other columns stay NULL.
struct RawBlock
{
    const char* column;
    bool fromLock; // a block of a lock's audit, else of a key's
    QByteArray (*bytes)(const AuditStore& store);
};

const RawBlock rawBlocks[] = {
    {"event_records", true,
     [](const AuditStore& s) {
         return blockBytes(s.eventRecordBuffer.data(), std::size_t(AuditFile::eventBlockLength(s)));
     }},
    {"lock_config", true, [](const AuditStore& s) { return blockBytes(s.lockConfigBlock); }},
    {"lock_status", true, [](const AuditStore& s) { return blockBytes(s.lockStatusBlock); }},
    {"keypad_info", true, [](const AuditStore& s) { return blockBytes(s.keypadInfoBlock); }},
    {"lock_identity", true, [](const AuditStore& s) { return blockBytes(s.lockIdentityBlock); }},
    {"time_changes", true, [](const AuditStore& s) { return blockBytes(s.timeChangeBlock); }},
    {"dallas_image", false, [](const AuditStore& s) { return blockBytes(s.dallasImage); }},
};

// A null QString binds as SQL NULL; the text columns hold empty texts instead.
QString notNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// A download's PC time is local, a key's date stamp UTC ("Z"); ISO text keeps the two apart.
QString pcTimeText(const AuditStore& store)
{
    const QDateTime pcTime = store.lockInfo.downloadPcTime;
    return pcTime.isValid() ? pcTime.toString(Qt::ISODate) : QString();
}

// How many identical copies of the oldest record end a download that read the lock's whole log
// (newest first): where the log begins. An empty log begins nowhere yet.
int logStartCopies(const ArchiveRecordList& lockRecords)
{
    int copies = 0;
    while (copies < lockRecords.size() &&
           lockRecords.at(lockRecords.size() - 1 - copies) == lockRecords.last())
        ++copies;
    return copies;
}

} // namespace

bool Archive::storeHistory(qint64 lockId, ArchiveStream stream, const History& before,
                           const History& after)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    struct Known
    {
        qint64 first;
        qint64 count;
    };
    QHash<int, Known> known;
    for (const HistoryRun& run : before.runs)
        known.insert(run.id, Known{run.firstPosition, run.records.size()});
    QSet<int> kept;
    for (const HistoryRun& run : after.runs)
        kept.insert(run.id);
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        // A run that a closed gap joined to its older neighbour.
        QSqlQuery remove(db);
        if (!prepare(remove,
                     QStringLiteral(
                         "DELETE FROM archive_event WHERE lock_id = ? AND stream = ? AND run = ?")))
            return false;
        remove.addBindValue(lockId);
        remove.addBindValue(int(stream));
        remove.addBindValue(it.key());
        if (!exec(remove))
            return false;
    }

    struct Row
    {
        int segment;
        int run;
        qint64 pos;
        const ArchiveRecord* record;
    };
    QVector<Row> rows;
    for (const HistoryRun& run : after.runs) {
        const auto old = known.constFind(run.id);
        for (int i = 0; i < run.records.size(); ++i) {
            const qint64 pos = run.firstPosition + i;
            if (old != known.cend() && pos >= old->first && pos < old->first + old->count)
                continue;
            rows.append(Row{run.segment, run.id, pos, &run.records.at(i)});
        }
    }

    const QString head =
        QStringLiteral("INSERT INTO archive_event (lock_id, stream, segment, run, pos, record,"
                       " event_time, event_code, user_number) VALUES ");
    const QString tuple = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery full(db);
    bool fullPrepared = false;
    for (int start = 0; start < rows.size(); start += insertChunk) {
        const int count = std::min(insertChunk, rows.size() - start);
        QSqlQuery partial(db);
        QSqlQuery& query = count == insertChunk ? full : partial;
        if (count != insertChunk || !fullPrepared) {
            QStringList tuples;
            for (int i = 0; i < count; ++i)
                tuples << tuple;
            if (!prepare(query, head + tuples.join(QStringLiteral(", "))))
                return false;
            fullPrepared = fullPrepared || count == insertChunk;
        }
        for (int i = start; i < start + count; ++i) {
            const Row& row = rows.at(i);
            query.addBindValue(lockId);
            query.addBindValue(int(stream));
            query.addBindValue(row.segment);
            query.addBindValue(row.run);
            query.addBindValue(row.pos);
            query.addBindValue(row.record->bytes);
            query.addBindValue(row.record->time);
            const AuditEvent event = eventFromRecord(stream, row.record->bytes);
            query.addBindValue(event.code);
            query.addBindValue(event.user);
        }
        if (!exec(query))
            return false;
    }
    return true;
}

bool Archive::lockIdFor(const AuditRecords& records, qint64& lockId, QString& identity)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    lockId = -1;
    identity = records.serialNumber;
    if (identity.isEmpty()) {
        // A keypad-only key audit names no lock: it belongs to the history without a serial
        // whose records it continues, else to a new one named after its oldest record.
        const ArchiveRecordList* first = nullptr;
        for (const auto& stream : records.streams) {
            if (!stream.second.isEmpty()) {
                first = &stream.second;
                break;
            }
        }
        if (!first)
            return true; // nothing to tell it by: kept as received, in no history
        if (m_postgres) {
            QSqlQuery exclusive(db);
            if (!prepare(exclusive,
                         QStringLiteral("LOCK TABLE archive_lock IN SHARE ROW EXCLUSIVE MODE")))
                return false;
            if (!exec(exclusive))
                return false;
        }
        QSqlQuery candidates(db);
        if (!prepare(candidates,
                     QStringLiteral("SELECT id, identity FROM archive_lock WHERE serial = ''"
                                    " ORDER BY id")))
            return false;
        if (!exec(candidates))
            return false;
        QVector<QPair<qint64, QString>> found;
        while (candidates.next())
            found.append({candidates.value(0).toLongLong(), candidates.value(1).toString()});
        if (!readToEnd(candidates))
            return false;
        for (const auto& candidate : std::as_const(found)) {
            for (const auto& stream : records.streams) {
                if (stream.second.isEmpty())
                    continue;
                History history;
                if (!loadHistoryById(candidate.first, stream.first, history))
                    return false;
                const ArchiveRecordList oldestFirst(stream.second.crbegin(), stream.second.crend());
                for (const HistoryRun& run : std::as_const(history.runs)) {
                    if (alignRecords(run.records, oldestFirst).overlap > 0) {
                        identity = candidate.second;
                        lockId = candidate.first;
                        return true;
                    }
                }
            }
        }
        // A download whose identity block names no serial is not a keypad's: say so.
        identity = (records.fromLock ? QStringLiteral("lock:") : QStringLiteral("keypad:")) +
                   QString::fromLatin1(first->last().bytes.toHex());
    }

    QSqlQuery insert(db);
    if (!prepare(insert,
                 QStringLiteral("INSERT INTO archive_lock (identity, serial, name, firmware,"
                                " last_download) VALUES (?, ?, ?, ?, '')"
                                " ON CONFLICT (identity) DO NOTHING")))
        return false;
    insert.addBindValue(identity);
    insert.addBindValue(notNull(records.serialNumber));
    insert.addBindValue(notNull(records.lockName));
    insert.addBindValue(notNull(records.lockVersion));
    if (!exec(insert))
        return false;
    QSqlQuery select(db);
    // PostgreSQL: the row lock makes a second importer of this lock wait for our commit.
    if (!prepare(select,
                 sql(QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?{FOR_UPDATE}"))))
        return false;
    select.addBindValue(identity);
    if (!exec(select))
        return false;
    if (!select.next()) {
        if (!readToEnd(select))
            return false;
        return fail(sqlError(QStringLiteral("lock row missing")));
    }
    lockId = select.value(0).toLongLong();
    return true;
}

Archive::ImportResult Archive::importAudit(const AuditStore& store, const QString& label,
                                           SourceKind source, bool wholeLog)
{
    ImportResult result;
    if (!m_open) {
        if (m_errorString.isEmpty())
            m_errorString = QCoreApplication::translate("Archive", "The archive is not open.");
        return result;
    }
    if (m_readOnly) {
        fail(QCoreApplication::translate("Archive", "Archive %1 is read-only.")
                 .arg(m_displayLocation));
        return result;
    }
    const AuditRecords records = auditRecords(store);
    if (!records.ok) {
        result.auditNotValid = true;
        fail(records.error);
        return result;
    }
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        if (stopRequested())
            break;
        bool retry = false;
        result = importOnce(store, records, label, source, wholeLog, retry);
        if (result.ok || !retry)
            break;
    }
    return result;
}

Archive::ImportResult Archive::importOnce(const AuditStore& store, const AuditRecords& records,
                                          const QString& label, SourceKind source, bool wholeLog,
                                          bool& retry)
{
    ImportResult result;
    retry = false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    auto abort = [&](const QSqlQuery* query) {
        // Serialization failures and deadlocks (class 40) are worth another go.
        if (m_postgres && query &&
            query->lastError().nativeErrorCode().startsWith(QLatin1String("40")))
            retry = true;
        rollback();
        return result;
    };
    if (!beginWrite())
        return result;

    qint64 lockId = -1;
    if (!lockIdFor(records, lockId, result.lockIdentity))
        return abort(nullptr);

    const QString pcTime = pcTimeText(store);
    QSqlQuery audit(db);
    if (!insertAudit(audit, store, lockId, label, source, pcTime))
        return abort(&audit);
    if (audit.numRowsAffected() == 0) {
        // Seen before: its events are in the history already.
        rollback();
        result.ok = true;
        result.alreadyArchived = true;
        return result;
    }

    if (lockId >= 0) {
        if (!mergeStreams(lockId, records, result))
            return abort(nullptr);
        QSqlQuery update(db);
        if (!updateLock(update, lockId, records, wholeLog, pcTime))
            return abort(&update);
        if (!updateSummary(lockId))
            return abort(nullptr);
    }
    // The last moment a stop can still leave the archive as it was.
    if (stopRequested() || !commit())
        return abort(nullptr);
    result.ok = true;
    return result;
}

// The audit as received, unless the very same audit was archived before (no row then).
bool Archive::insertAudit(QSqlQuery& audit, const AuditStore& store, qint64 lockId,
                          const QString& label, SourceKind source, const QString& pcTime)
{
    const QByteArray fileBytes = AuditFile::serialize(store, label);
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex());
    QString blockColumns;
    QString blockValues;
    for (const RawBlock& block : rawBlocks) {
        blockColumns += QStringLiteral(", ") + QLatin1String(block.column);
        blockValues += QStringLiteral(", ?");
    }
    const QString insert =
        QStringLiteral(
            "INSERT INTO archive_audit (lock_id, digest, source_kind, from_lock, pc_time,"
            " label, received_at%1) VALUES (?, ?, ?, ?, ?, ?, ?%2)"
            " ON CONFLICT (digest) DO NOTHING")
            .arg(blockColumns, blockValues);
    if (!prepare(audit, insert))
        return false;
    audit.addBindValue(lockId >= 0 ? QVariant(lockId) : QVariant(QVariant::LongLong));
    audit.addBindValue(digest);
    audit.addBindValue(int(source));
    audit.addBindValue(store.auditFromLock ? 1 : 0);
    audit.addBindValue(notNull(pcTime));
    audit.addBindValue(notNull(label));
    audit.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const QVariant noBlock(QVariant::ByteArray);
    for (const RawBlock& block : rawBlocks)
        audit.addBindValue(block.fromLock == store.auditFromLock ? QVariant(block.bytes(store))
                                                                 : noBlock);
    return exec(audit);
}

// Each stream's events into the lock's history, stored where they changed it.
bool Archive::mergeStreams(qint64 lockId, const AuditRecords& records, ImportResult& result)
{
    for (const auto& stream : records.streams) {
        if (stream.second.isEmpty())
            continue;
        if (stopRequested())
            return false;
        History before;
        if (!loadHistoryById(lockId, stream.first, before))
            return false;
        History after = before;
        const MergeOutcome outcome = mergeAudit(after, stream.second);
        result.outcomes.append(outcome.kind);
        result.addedEvents += outcome.addedEvents;
        if (outcome.kind != MergeOutcome::Unchanged &&
            !storeHistory(lockId, stream.first, before, after))
            return false;
    }
    return true;
}

// The lock's name and firmware as of its newest audit, and where its log begins when this
// download read all of it.
bool Archive::updateLock(QSqlQuery& update, qint64 lockId, const AuditRecords& records,
                         bool wholeLog, const QString& pcTime)
{
    const bool logStart = wholeLog && records.fromLock;
    if (!prepare(update, QStringLiteral("UPDATE archive_lock SET name = ?, firmware = ?,"
                                        " last_download = ?%1 WHERE id = ? AND last_download <= ?")
                             .arg(logStart ? QStringLiteral(", log_start = ?, log_start_copies = ?")
                                           : QString())))
        return false;
    update.addBindValue(notNull(records.lockName));
    update.addBindValue(notNull(records.lockVersion));
    update.addBindValue(notNull(pcTime));
    if (logStart) {
        ArchiveRecordList lockRecords;
        for (const auto& stream : records.streams) {
            if (stream.first == ArchiveStream::LockRecords)
                lockRecords = stream.second;
        }
        const int copies = logStartCopies(lockRecords);
        update.addBindValue(copies > 0 ? QVariant(lockRecords.last().bytes)
                                       : QVariant(QVariant::ByteArray));
        update.addBindValue(copies);
    }
    update.addBindValue(lockId);
    update.addBindValue(notNull(pcTime));
    return exec(update);
}

// The lock's counts as the lock list shows them, recounted from its stored events.
bool Archive::updateSummary(qint64 lockId)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query,
                 QStringLiteral("UPDATE archive_lock SET %1 WHERE id = ?").arg(summarySql())))
        return false;
    query.addBindValue(lockId);
    return exec(query);
}
