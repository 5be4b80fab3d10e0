/*
 * Computes the bytes that make an archived audit checkable. rawBlocks pairs each block column of
 * archive_audit with a getter that copies the block out of an AuditStore and a restorer that puts
 * stored bytes back, refusing a wrong size. auditDigest hashes the audit as its file would
 * serialise it. historyChange reduces a merge's before and after histories to the rows it added
 * and the runs it joined away, and chainDigest hashes one import's link, changes included. Import,
 * migration and verification all call these, so any change to their byte layouts changes every
 * digest they compute.
 */
#include "archive/ArchiveChain.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

QByteArray blockBytes(const quint8* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

template <std::size_t N> QByteArray blockBytes(const std::array<quint8, N>& block)
{
    return blockBytes(block.data(), N);
}

// Copies only when the byte count equals the block's fixed size N; any other length leaves the
// block untouched and returns false.
template <std::size_t N> bool restoreBlock(std::array<quint8, N>& block, const QByteArray& bytes)
{
    if (std::size_t(bytes.size()) != N)
        return false;
    std::memcpy(block.data(), bytes.constData(), N);
    return true;
}

bool restoreEvents(AuditStore& store, const QByteArray& bytes)
{
    // Stored up to the first empty record: whole records, never more than the buffer holds.
    const std::size_t size = std::size_t(bytes.size());
    if (size > store.eventRecordBuffer.size() || size % AuditStore::eventRecordSize != 0)
        return false;
    // The whole buffer is zeroed first, so records past the stored ones read as empty instead of
    // keeping what an earlier audit left; empty bytes pass and leave the buffer all zeros.
    std::fill(store.eventRecordBuffer.begin(), store.eventRecordBuffer.end(), quint8(0));
    std::memcpy(store.eventRecordBuffer.data(), bytes.constData(), size);
    return true;
}

// A fixed layout, so the digest never depends on the platform.
void writeChange(QDataStream& out, const StreamChange& change)
{
    // A count comes before each list and every field is cast to a fixed width, so one change
    // always gives the same bytes; reordering or widening a field alters every chain digest.
    out << qint32(change.stream) << qint32(change.rows.size());
    for (const EventRow& row : change.rows)
        out << qint32(row.segment) << qint32(row.run) << qint64(row.pos) << qint64(row.record.time)
            << row.record.bytes;
    out << qint32(change.joined.size());
    for (const JoinedRun& joined : change.joined)
        out << qint32(joined.segment) << qint32(joined.run) << qint32(joined.into)
            << qint64(joined.shift);
}

} // namespace

const QVector<RawBlock>& rawBlocks()
{
    // Built once, on the first call, in the column order of archive_audit. Event records are cut
    // to eventBlockLength rather than the whole buffer; restoreEvents accepts that length as long
    // as it is whole records.
    static const QVector<RawBlock> blocks{
        {"event_records", true,
         [](const AuditStore& s) {
             return blockBytes(s.eventRecordBuffer.data(),
                               std::size_t(AuditFile::eventBlockLength(s)));
         },
         restoreEvents},
        {"lock_config", true, [](const AuditStore& s) { return blockBytes(s.lockConfigBlock); },
         [](AuditStore& s, const QByteArray& b) { return restoreBlock(s.lockConfigBlock, b); }},
        {"lock_status", true, [](const AuditStore& s) { return blockBytes(s.lockStatusBlock); },
         [](AuditStore& s, const QByteArray& b) { return restoreBlock(s.lockStatusBlock, b); }},
        {"keypad_info", true, [](const AuditStore& s) { return blockBytes(s.keypadInfoBlock); },
         [](AuditStore& s, const QByteArray& b) { return restoreBlock(s.keypadInfoBlock, b); }},
        {"lock_identity", true, [](const AuditStore& s) { return blockBytes(s.lockIdentityBlock); },
         [](AuditStore& s, const QByteArray& b) { return restoreBlock(s.lockIdentityBlock, b); }},
        {"time_changes", true, [](const AuditStore& s) { return blockBytes(s.timeChangeBlock); },
         [](AuditStore& s, const QByteArray& b) { return restoreBlock(s.timeChangeBlock, b); }},
        {"dallas_image", false, [](const AuditStore& s) { return blockBytes(s.dallasImage); },
         [](AuditStore& s, const QByteArray& b) { return restoreBlock(s.dallasImage, b); }},
    };
    return blocks;
}

QString auditDigest(const AuditStore& store, const QString& label)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(AuditFile::serialize(store, label), QCryptographicHash::Sha256)
            .toHex());
}

bool historyChange(const History& before, const History& after, StreamChange& out)
{
    out.rows.clear();
    out.joined.clear();
    struct Known
    {
        qint64 first;
        qint64 count;
    };
    QHash<int, Known> known;
    for (const HistoryRun& run : before.runs)
        known.insert(run.id, Known{run.firstPosition, run.records.size()});
    QHash<int, int> kept; // run id -> index in after
    for (int i = 0; i < after.runs.size(); ++i)
        kept.insert(after.runs.at(i).id, i);

    // A gap closes by joining the newer run into the nearest older one of its segment that
    // stays; its records stand there again, so it goes without losing one.
    for (int r = 0; r < before.runs.size(); ++r) {
        const HistoryRun& dropped = before.runs.at(r);
        if (kept.contains(dropped.id))
            continue;
        int into = -1;
        // Walks back only while runs share the dropped run's segment and takes the nearest one
        // that survives; with none, the change cannot have come from a merge.
        for (int o = r - 1; o >= 0 && into < 0; --o) {
            const HistoryRun& older = before.runs.at(o);
            if (older.segment != dropped.segment)
                break;
            into = kept.value(older.id, -1);
        }
        if (into < 0)
            return false;
        const HistoryRun& target = after.runs.at(into);
        const RunAlignment a = alignRecords(target.records, dropped.records);
        // Every dropped record must lie inside the target at a non-negative offset. shift moves an
        // old position onto the target: target first 100, offset 5, dropped first 200 gives -95,
        // so old position 200 stands again at 105.
        if (dropped.records.isEmpty() || a.offset < 0 || a.overlap != dropped.records.size())
            return false;
        out.joined.append(JoinedRun{dropped.segment, dropped.id, target.id,
                                    target.firstPosition + a.offset - dropped.firstPosition});
    }

    for (const HistoryRun& run : after.runs) {
        const auto old = known.constFind(run.id);
        for (int i = 0; i < run.records.size(); ++i) {
            const qint64 pos = run.firstPosition + i;
            // Only positions outside the span the same run id held before are new: run 3 at 10..13
            // before and 8..14 after yields rows 8, 9 and 14; a run with a new id adds all its
            // records.
            if (old != known.cend() && pos >= old->first && pos < old->first + old->count)
                continue;
            out.rows.append(EventRow{run.segment, run.id, pos, run.records.at(i)});
        }
    }
    return true;
}

QString chainDigest(const ChainLink& link)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A fixed stream version and byte order keep the hashed bytes the same on every platform;
        // the inner scope ends the stream before the bytes are hashed.
        out.setVersion(QDataStream::Qt_5_15);
        out.setByteOrder(QDataStream::BigEndian);
        out << link.previous.toUtf8() << link.digest.toUtf8() << qint32(link.sourceKind)
            << qint32(link.fromLock ? 1 : 0) << link.receivedAt.toUtf8()
            << qint32(link.changes.size());
        for (const StreamChange& change : link.changes)
            writeChange(out, change);
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
