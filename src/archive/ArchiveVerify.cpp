// Checking the archive against itself: each audit's digest, each lock's chain of imports, and
// the stored history against the audits merged again in import order. It finds edits of the
// stored rows; it cannot stop them (the database's grants do that).
#include "archive/Archive.h"

#include "archive/ArchiveChain.h"
#include "audit/AuditStore.h"

#include <QCoreApplication>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <map>
#include <memory>
#include <tuple>

namespace {

// Event rows listed per lock before the rest are only counted.
constexpr int maxEventMismatches = 50;

} // namespace

// What replaying audits yields: per audit, in id order, its stored and recomputed chain digests
// and any problem with its blocks; and per stream, the history merged from all of them.
struct Archive::Replay
{
    struct Audit
    {
        qint64 id = 0;
        QString receivedAt;
        QString storedChain;
        QString chain;
        QString problem; // the audit's own blocks, translated; empty when they match
    };
    QVector<Audit> audits;
    // Filled only for a lock's audits; compareEvents() reads it as the rows the event table should
    // hold.
    std::map<ArchiveStream, History> histories;
};

// Reads the audits of one lock, or of no lock when lockId is negative, in id order. Each audit is
// restored into one reused store, checked against its digest, merged into the histories and given
// a recomputed chain digest. withStored chooses what each link points back to. The stored digest,
// used by verify(), confines a change to that audit and the next; the computed one, used by
// backfillChain(), builds a fresh chain. Returns false only when a query fails or a stop is
// requested; a bad audit is noted in its problem.
bool Archive::replayAudits(qint64 lockId, bool withStored, Replay& out)
{
    out = Replay();
    QString columns;
    // The raw block columns follow the eight fixed ones, so block b is read at column 8 + b below.
    for (const RawBlock& block : rawBlocks())
        columns += QStringLiteral(", ") + QLatin1String(block.column);
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // IS NULL rather than "= ?" for audits of no lock, because comparing with NULL matches no row.
    if (!prepare(query, QStringLiteral("SELECT id, digest, source_kind, from_lock, pc_time, label,"
                                       " received_at, chain_digest%1 FROM archive_audit WHERE %2"
                                       " ORDER BY id")
                            .arg(columns, lockId >= 0 ? QStringLiteral("lock_id = ?")
                                                      : QStringLiteral("lock_id IS NULL"))))
        return false;
    if (lockId >= 0)
        query.addBindValue(lockId);
    if (!exec(query))
        return false;
    auto store = std::make_unique<AuditStore>();
    QString previousStored;
    QString previousComputed;
    while (query.next()) {
        // Checked once per audit, so a stop ends the replay between audits.
        if (stopRequested())
            return false;
        Replay::Audit audit;
        audit.id = query.value(0).toLongLong();
        audit.receivedAt = query.value(6).toString();
        audit.storedChain = query.value(7).toString();
        ChainLink link;
        link.digest = query.value(1).toString();
        link.sourceKind = query.value(2).toInt();
        link.fromLock = query.value(3).toInt() != 0;
        link.receivedAt = audit.receivedAt;
        // Audits of no lock are links of their own.
        if (lockId >= 0)
            link.previous = withStored ? previousStored : previousComputed;

        // One store serves every audit and is cleared each time, so no block of an earlier audit
        // reaches this one's digest or records.
        store->reset(true);
        store->clearAllBlocks();
        store->auditFromLock = link.fromLock;
        const QString pcTime = query.value(4).toString();
        if (!pcTime.isEmpty())
            store->lockInfo.downloadPcTime = QDateTime::fromString(pcTime, Qt::ISODate);
        bool blocksOk = true;
        for (int b = 0; b < rawBlocks().size(); ++b) {
            const RawBlock& block = rawBlocks().at(b);
            const QVariant value = query.value(8 + b);
            // Only blocks of the audit's own kind are restored, from the lock or not; the other
            // kind's columns are skipped.
            if (block.fromLock != link.fromLock)
                continue;
            if (value.isNull() || !block.restore(*store, value.toByteArray()))
                blocksOk = false;
        }
        // Missing or wrongly sized blocks win over a digest mismatch; a decode failure below is
        // noted only when neither was found.
        if (!blocksOk)
            audit.problem = QCoreApplication::translate(
                "Archive", "its stored blocks are missing or of the wrong size");
        else if (auditDigest(*store, query.value(5).toString()) != link.digest)
            audit.problem =
                QCoreApplication::translate("Archive", "its stored blocks do not match its digest");

        // Records are decoded even when the digest differs, so such an audit still feeds the
        // histories and the event comparison.
        const AuditRecords records = blocksOk ? auditRecords(*store) : AuditRecords();
        if (blocksOk && !records.ok && audit.problem.isEmpty())
            audit.problem =
                QCoreApplication::translate("Archive", "its stored blocks cannot be decoded");
        // Only a lock's audits are merged; audits of no lock add no history and no changes to
        // their links.
        if (lockId >= 0 && records.ok) {
            for (const auto& stream : records.streams) {
                if (stream.second.isEmpty())
                    continue;
                History& history = out.histories[stream.first];
                // The copy from before the merge is what historyChange() compares the merged
                // history against.
                const History before = history;
                // A stream the audit left unchanged adds no entry, so link.changes lists only the
                // streams it moved.
                if (mergeAudit(history, stream.second).kind == MergeOutcome::Unchanged)
                    continue;
                StreamChange change;
                change.stream = stream.first;
                historyChange(before, history, change);
                link.changes.append(change);
            }
        }
        // The digest covers the link's previous digest and changes, so altering, adding or
        // removing an audit changes this digest and the one after it.
        audit.chain = chainDigest(link);
        previousStored = audit.storedChain;
        previousComputed = audit.chain;
        out.audits.append(audit);
    }
    return readToEnd(query);
}

// Lays out every record the histories place, keyed by stream, segment, run and position. It then
// walks the lock's stored rows in that same order. A row with no key is extra, a matching row is
// checked and removed, and keys left at the end are missing. Mismatches are appended to out;
// returns false only on a failed query or a stop.
bool Archive::compareEvents(qint64 lockId, const Replay& replay, QVector<Mismatch>& out,
                            const QString& lock)
{
    using Place = std::tuple<int, int, int, qint64>; // stream, segment, run, position
    int listed = 0;
    int more = 0;
    // Only the first 50 notes are written; the rest are counted and reported in one line. Example:
    // 53 bad rows give 50 lines and "Further event rows that differ: 3".
    auto note = [&](const Place& place, const char* text) {
        if (listed++ >= maxEventMismatches) {
            ++more;
            return;
        }
        const QString where = QCoreApplication::translate(
                                  "Archive", "events of stream %1, segment %2, run %3, position %4")
                                  .arg(std::get<0>(place))
                                  .arg(std::get<1>(place))
                                  .arg(std::get<2>(place))
                                  .arg(std::get<3>(place));
        out.append(
            Mismatch{lock, 0, QString(),
                     where + QStringLiteral(": ") + QCoreApplication::translate("Archive", text)});
    };
    std::map<Place, const ArchiveRecord*> expected;
    for (const auto& history : replay.histories) {
        for (const HistoryRun& run : history.second.runs) {
            // A run's records take consecutive positions: a run starting at 100 with three records
            // fills 100, 101 and 102.
            for (int i = 0; i < run.records.size(); ++i)
                expected[Place{int(history.first), run.segment, run.id, run.firstPosition + i}] =
                    &run.records.at(i);
        }
    }
    // The rows as stored, each at its own place: a missing row leaves a hole here.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(query,
                 QStringLiteral("SELECT stream, segment, run, pos, record, event_time,"
                                " event_code, user_number FROM archive_event WHERE lock_id = ?"
                                " ORDER BY stream, segment, run, pos")))
        return false;
    query.addBindValue(lockId);
    if (!exec(query))
        return false;
    int rows = 0;
    while (query.next()) {
        // A stop is checked every 1000 rows, not on each one.
        if (++rows % 1000 == 0 && stopRequested())
            return false;
        const Place place{query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                          query.value(3).toLongLong()};
        const auto it = expected.find(place);
        if (it == expected.end()) {
            note(place, QT_TRANSLATE_NOOP("Archive", "stored, but no audit gave it"));
            continue;
        }
        // The search reads the event id and user from their own columns: they must say what the
        // record says.
        const AuditEvent decoded =
            eventFromRecord(ArchiveStream(std::get<0>(place)), it->second->bytes);
        // Besides the bytes and time, the code and user columns must match what the record decodes
        // to.
        if (query.value(4).toByteArray() != it->second->bytes ||
            query.value(5).toLongLong() != it->second->time ||
            query.value(6).toInt() != decoded.code || query.value(7).toInt() != decoded.user)
            note(place, QT_TRANSLATE_NOOP("Archive", "differs from what the audits gave"));
        // Removing the key leaves only missing rows behind; a second stored row at the same place
        // is then noted as given by no audit.
        expected.erase(it);
    }
    if (!readToEnd(query))
        return false;
    for (const auto& missing : expected)
        note(missing.first, QT_TRANSLATE_NOOP("Archive", "given by the audits, but missing"));
    if (more > 0)
        out.append(
            Mismatch{lock, 0, QString(),
                     QCoreApplication::translate("Archive", "Further event rows that differ: %1")
                         .arg(more)});
    return true;
}

// Checks one lock by identity, or every lock plus the audits of no lock when identity is empty,
// and fills out with counts and mismatches. Returns false when the archive is closed, its schema
// is older, the named lock is absent, or a query fails or stops. Differences found still return
// true.
bool Archive::verify(Verification& out, const QString& identity)
{
    out = Verification();
    if (!m_open)
        return false;
    if (m_version < schemaVersion)
        return fail(QCoreApplication::translate(
                        "Archive",
                        "Archive %1 must be brought forward by its owner before it can be "
                        "verified.")
                        .arg(m_displayLocation));
    struct Lock
    {
        qint64 id;
        QString identity;
        QString head;
    };
    QVector<Lock> locks;
    {
        QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
        // "? = ''" lets one query serve both cases: an empty identity selects every lock.
        if (!prepare(query, QStringLiteral("SELECT id, identity, chain_digest FROM archive_lock"
                                           " WHERE ? = '' OR identity = ? ORDER BY identity")))
            return false;
        // A null text would bind as NULL, which equals nothing.
        const QString wanted = identity.isEmpty() ? QString(QLatin1String("")) : identity;
        query.addBindValue(wanted);
        query.addBindValue(wanted);
        if (!exec(query))
            return false;
        while (query.next())
            locks.append(Lock{query.value(0).toLongLong(), query.value(1).toString(),
                              query.value(2).toString()});
        if (!readToEnd(query))
            return false;
    }
    if (!identity.isEmpty() && locks.isEmpty())
        return fail(
            QCoreApplication::translate("Archive", "Lock %1 is not in the archive.").arg(identity));
    // The -1 entry replays the audits of no lock; it is not counted in out.locks, and no head or
    // events are checked for it.
    if (identity.isEmpty())
        locks.append(Lock{-1, QString(), QString()});

    for (const Lock& lock : std::as_const(locks)) {
        Replay replay;
        if (!replayAudits(lock.id, true, replay))
            return false;
        if (lock.id >= 0)
            ++out.locks;
        out.audits += replay.audits.size();
        for (const Replay::Audit& audit : std::as_const(replay.audits)) {
            if (!audit.problem.isEmpty())
                out.mismatches.append(
                    Mismatch{lock.identity, audit.id, audit.receivedAt, audit.problem});
            if (audit.chain != audit.storedChain)
                out.mismatches.append(
                    Mismatch{lock.identity, audit.id, audit.receivedAt,
                             QCoreApplication::translate(
                                 "Archive",
                                 "its chain digest does not match: it, or the audit before it, was "
                                 "changed, added or removed")});
        }
        if (lock.id < 0)
            continue;
        // The head is compared with the last stored digest, not the recomputed one; a lock with no
        // audits must have an empty head.
        const QString last = replay.audits.isEmpty() ? QString() : replay.audits.last().storedChain;
        if (lock.head != last)
            out.mismatches.append(Mismatch{
                lock.identity, 0, QString(),
                QCoreApplication::translate(
                    "Archive", "the lock's newest chain digest is not its last audit's: an audit "
                               "was removed or added")});
        // Event rows are compared only for real locks, after their audits.
        if (!compareEvents(lock.id, replay, out.mismatches, lock.identity))
            return false;
    }
    return true;
}

// Overwrites every audit's chain digest with one recomputed from its blocks as stored, each linked
// to the computed digest before it. It then sets each lock's head to its last audit's digest;
// audits of no lock come last, as -1. Afterwards, verify() compares against these recomputed
// values. The keep trigger stops this UPDATE on archive_audit unless the session's role is a
// member of the table owner.
bool Archive::backfillChain()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QVector<qint64> lockIds;
    {
        QSqlQuery query(db);
        if (!prepare(query, QStringLiteral("SELECT id FROM archive_lock ORDER BY id")) ||
            !exec(query))
            return false;
        while (query.next())
            lockIds.append(query.value(0).toLongLong());
        if (!readToEnd(query))
            return false;
    }
    lockIds.append(-1);
    for (const qint64 lockId : std::as_const(lockIds)) {
        Replay replay;
        if (!replayAudits(lockId, false, replay))
            return false;
        for (const Replay::Audit& audit : std::as_const(replay.audits)) {
            QSqlQuery update(db);
            if (!prepare(update,
                         QStringLiteral("UPDATE archive_audit SET chain_digest = ? WHERE id = ?")))
                return false;
            update.addBindValue(audit.chain);
            update.addBindValue(audit.id);
            if (!exec(update))
                return false;
        }
        // A lock with no audits keeps the head it has.
        if (lockId < 0 || replay.audits.isEmpty())
            continue;
        QSqlQuery head(db);
        if (!prepare(head, QStringLiteral("UPDATE archive_lock SET chain_digest = ? WHERE id = ?")))
            return false;
        head.addBindValue(replay.audits.last().chain);
        head.addBindValue(lockId);
        if (!exec(head))
            return false;
    }
    return true;
}
