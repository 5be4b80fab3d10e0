// Importing an audit: the audit as received, its lock, and its events merged into the lock's
// history, in one transaction.
#include "archive/Archive.h"

#include "archive/ArchiveChain.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/QtCompat.h"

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

bool Archive::storeHistory(qint64 lockId, const StreamChange& change)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QVector<EventRow>& rows = change.rows;
    const QString head =
        QStringLiteral("INSERT INTO archive_event (lock_id, stream, segment, run, pos, record,"
                       " event_time, event_code, user_number) VALUES ");
    const QString tuple = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery full(db);
    bool fullPrepared = false;
    for (int start = 0; start < rows.size(); start += insertChunk) {
        const int count = std::min(insertChunk, int(rows.size()) - start);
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
            const EventRow& row = rows.at(i);
            query.addBindValue(lockId);
            query.addBindValue(int(change.stream));
            query.addBindValue(row.segment);
            query.addBindValue(row.run);
            query.addBindValue(row.pos);
            query.addBindValue(row.record.bytes);
            query.addBindValue(row.record.time);
            const AuditEvent event = eventFromRecord(change.stream, row.record.bytes);
            query.addBindValue(event.code);
            query.addBindValue(event.user);
        }
        if (!exec(query))
            return false;
    }

    // A run that a closed gap joined to an older one: its records now stand in the older run
    // (inserted above), so its own rows go. Only rows with an identical twin there may go: on
    // PostgreSQL the owner's function does it, as technicians may not delete events themselves.
    for (const JoinedRun& joined : change.joined) {
        QSqlQuery drop(db);
        if (m_postgres) {
            if (!prepare(drop, QStringLiteral("SELECT corvatex_drop_joined_run(?, ?, ?, ?, ?)")))
                return false;
        } else {
            QSqlQuery orphans(db);
            if (!prepare(orphans, QStringLiteral("SELECT COUNT(*) FROM archive_event b"
                                                 " WHERE b.lock_id = ? AND b.stream = ?"
                                                 " AND b.run = ? AND NOT EXISTS (SELECT 1"
                                                 " FROM archive_event a WHERE a.lock_id = b.lock_id"
                                                 " AND a.stream = b.stream"
                                                 " AND a.segment = b.segment AND a.run = ?"
                                                 " AND a.pos = b.pos + ? AND a.record = b.record"
                                                 " AND a.event_time = b.event_time)")))
                return false;
            orphans.addBindValue(lockId);
            orphans.addBindValue(int(change.stream));
            orphans.addBindValue(joined.run);
            orphans.addBindValue(joined.into);
            orphans.addBindValue(joined.shift);
            if (!exec(orphans))
                return false;
            // COUNT(*) always gives a row; none means the read ended on an error.
            if (!orphans.next())
                return readToEnd(orphans) && fail(sqlError(QStringLiteral("no answer")));
            if (orphans.value(0).toLongLong() != 0)
                return fail(sqlError(
                    QStringLiteral("run %1 holds records found nowhere else").arg(joined.run)));
            if (!prepare(drop, QStringLiteral("DELETE FROM archive_event"
                                              " WHERE lock_id = ? AND stream = ? AND run = ?")))
                return false;
        }
        drop.addBindValue(lockId);
        drop.addBindValue(int(change.stream));
        drop.addBindValue(joined.run);
        if (m_postgres) {
            drop.addBindValue(joined.into);
            drop.addBindValue(joined.shift);
        }
        if (!exec(drop))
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
            // Run as it stands: PostgreSQL cannot prepare a LOCK statement.
            QSqlQuery exclusive(db);
            if (!exclusive.exec(
                    QStringLiteral("LOCK TABLE archive_lock IN SHARE ROW EXCLUSIVE MODE")))
                return failSql(exclusive.lastError());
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
    if (m_needsOwner) {
        fail(QCoreApplication::translate("Archive",
                                         "Archive %1 must be brought forward by its owner before "
                                         "audits can be added.")
                 .arg(m_displayLocation));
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
    auto seenBefore = [&]() {
        // Its events are in the history already.
        rollback();
        result.ok = true;
        result.alreadyArchived = true;
        return result;
    };
    if (!beginWrite())
        return result;

    qint64 lockId = -1;
    if (!lockIdFor(records, lockId, result.lockIdentity))
        return abort(nullptr);

    // The lock's row is held from here on, so its audits come one after the other.
    ChainLink link;
    link.digest = auditDigest(store, label);
    link.sourceKind = int(source);
    link.fromLock = store.auditFromLock;
    link.receivedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    bool known = false;
    if (!auditKnown(link.digest, known))
        return abort(nullptr);
    if (known)
        return seenBefore();

    const QString pcTime = pcTimeText(store);
    if (lockId >= 0) {
        if (!lastChainDigest(lockId, link.previous) ||
            !mergeStreams(lockId, records, result, link.changes))
            return abort(nullptr);
    }
    QSqlQuery audit(db);
    if (!insertAudit(audit, store, lockId, label, pcTime, link))
        return abort(&audit);
    if (audit.numRowsAffected() == 0)
        return seenBefore(); // archived meanwhile by another program
    if (lockId >= 0) {
        QSqlQuery update(db);
        if (!updateLock(update, lockId, records, wholeLog, pcTime))
            return abort(&update);
        QSqlQuery head(db);
        if (!prepare(head, QStringLiteral("UPDATE archive_lock SET chain_digest = ? WHERE id = ?")))
            return abort(nullptr);
        head.addBindValue(chainDigest(link));
        head.addBindValue(lockId);
        if (!exec(head))
            return abort(&head);
        if (!updateSummary(lockId))
            return abort(nullptr);
    }
    // The last moment a stop can still leave the archive as it was.
    if (stopRequested() || !commit())
        return abort(nullptr);
    result.ok = true;
    return result;
}

bool Archive::auditKnown(const QString& digest, bool& known)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query, QStringLiteral("SELECT id FROM archive_audit WHERE digest = ?")))
        return false;
    query.addBindValue(digest);
    if (!exec(query))
        return false;
    known = query.next();
    return known || readToEnd(query);
}

bool Archive::lastChainDigest(qint64 lockId, QString& digest)
{
    digest.clear();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query, QStringLiteral("SELECT chain_digest FROM archive_audit WHERE lock_id = ?"
                                       " ORDER BY id DESC LIMIT 1")))
        return false;
    query.addBindValue(lockId);
    if (!exec(query))
        return false;
    if (query.next())
        digest = query.value(0).toString();
    else if (!readToEnd(query))
        return false;
    return true;
}

// The audit as received with its place in the lock's chain, unless the very same audit was
// archived before (no row then).
bool Archive::insertAudit(QSqlQuery& audit, const AuditStore& store, qint64 lockId,
                          const QString& label, const QString& pcTime, const ChainLink& link)
{
    QString blockColumns;
    QString blockValues;
    for (const RawBlock& block : rawBlocks()) {
        blockColumns += QStringLiteral(", ") + QLatin1String(block.column);
        blockValues += QStringLiteral(", ?");
    }
    const QString insert =
        QStringLiteral(
            "INSERT INTO archive_audit (lock_id, digest, source_kind, from_lock, pc_time,"
            " label, received_at, chain_digest%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?%2)"
            " ON CONFLICT (digest) DO NOTHING")
            .arg(blockColumns, blockValues);
    if (!prepare(audit, insert))
        return false;
    audit.addBindValue(lockId >= 0 ? QVariant(lockId) : QtCompat::nullValue(QMetaType::LongLong));
    audit.addBindValue(link.digest);
    audit.addBindValue(link.sourceKind);
    audit.addBindValue(link.fromLock ? 1 : 0);
    audit.addBindValue(notNull(pcTime));
    audit.addBindValue(notNull(label));
    audit.addBindValue(link.receivedAt);
    audit.addBindValue(chainDigest(link));
    const QVariant noBlock = QtCompat::nullValue(QMetaType::QByteArray);
    for (const RawBlock& block : rawBlocks())
        audit.addBindValue(block.fromLock == store.auditFromLock ? QVariant(block.bytes(store))
                                                                 : noBlock);
    return exec(audit);
}

// Each stream's events into the lock's history, stored where they changed it.
bool Archive::mergeStreams(qint64 lockId, const AuditRecords& records, ImportResult& result,
                           QVector<StreamChange>& changes)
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
        if (outcome.kind == MergeOutcome::Unchanged)
            continue;
        StreamChange change;
        change.stream = stream.first;
        if (!historyChange(before, after, change))
            return fail(sqlError(QStringLiteral("merge of a joined run failed")));
        if (!storeHistory(lockId, change))
            return false;
        changes.append(change);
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
                                       : QtCompat::nullValue(QMetaType::QByteArray));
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
