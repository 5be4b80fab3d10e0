/*
 * Takes an audit store apart into archive records for each stream, and reads such records back as
 * events. auditRecords works on a copy of the store with its decoded fields cleared. For a lock
 * download it decodes the lock info and cuts the event record buffer into fixed-size records,
 * stopping at the first all-zero one. For a key image it parses the image and rebuilds six-byte
 * records for lock and keypad events. recordTime and eventFromRecord read the same layouts back,
 * so a record's stored time always matches what a later read derives from its bytes.
 */
#include "archive/AuditRecords.h"

#include "audit/AuditTime.h"
#include "audit/DallasImage.h"
#include "audit/LockInfoDecoding.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

// Four bytes of time, then one byte of code and one of user: the layout keyRecordBytes writes and
// recordTime and eventFromRecord read.
constexpr int keyRecordSize = 6;

QString cleanSerial(QString serial)
{
    // The key image pads the serial to 8 bytes; the download ends it at the line break.
    serial.remove(QChar(0));
    return serial.trimmed();
}

QByteArray keyRecordBytes(const AuditEvent& event)
{
    // The image held a signed 32-bit time, the code and the user: put the same six bytes back.
    const quint32 time = quint32(qint32(event.time));
    QByteArray bytes(keyRecordSize, 0);
    bytes[0] = char(time >> 24);
    bytes[1] = char(time >> 16);
    bytes[2] = char(time >> 8);
    bytes[3] = char(time);
    // Code and user keep only their low byte.
    bytes[4] = char(event.code);
    bytes[5] = char(event.user);
    return bytes;
}

ArchiveRecordList keyRecords(ArchiveStream stream, const AuditEventList& events)
{
    ArchiveRecordList records;
    records.reserve(events.size());
    for (const AuditEvent& event : events) {
        const QByteArray bytes = keyRecordBytes(event);
        // The time is taken from the rebuilt bytes through recordTime, not from the event, so it
        // is the one any later read of these bytes gives.
        records.append(ArchiveRecord{bytes, recordTime(stream, bytes)});
    }
    return records;
}

} // namespace

// Lock records need a full eventRecordSize record, with a calendar time from byte 2; key records
// need six bytes, with seconds from byte 0. Shorter input gives 0, the time that means none.
qint64 recordTime(ArchiveStream stream, const QByteArray& bytes)
{
    if (stream == ArchiveStream::LockRecords) {
        if (bytes.size() < int(AuditStore::eventRecordSize))
            return 0;
        return timeFromCalendar(reinterpret_cast<const quint8*>(bytes.constData()) + 2);
    }
    if (bytes.size() < keyRecordSize)
        return 0;
    return timeFromSeconds(reinterpret_cast<const quint8*>(bytes.constData()));
}

AuditEvent eventFromRecord(ArchiveStream stream, const QByteArray& bytes)
{
    AuditEvent event;
    event.time = recordTime(stream, bytes);
    // The DST time is not kept in a record, so it equals the plain time.
    event.dstTime = event.time;
    const auto* data = reinterpret_cast<const quint8*>(bytes.constData());
    if (stream == ArchiveStream::LockRecords) {
        if (bytes.size() >= int(AuditStore::eventRecordSize)) {
            event.code = data[8];
            event.user = data[9];
        }
        event.source = 1;
    } else {
        // A short record gets time 0, and code and user are left as a fresh AuditEvent has them.
        if (bytes.size() >= keyRecordSize) {
            event.code = data[4];
            event.user = data[5];
        }
        event.source = stream == ArchiveStream::KeyKeypadEvents ? AuditEvent::keypadSource : 1;
    }
    return event;
}

AuditRecords auditRecords(const AuditStore& store)
{
    AuditRecords result;
    // The decoders write into a store; work on a copy so the audit on show stays as it is.
    auto copy = std::make_unique<AuditStore>(store);
    // Clearing the decoded parts means the result holds only what the decoders make of this
    // audit's raw blocks.
    copy->lockInfo = LockInfo{};
    copy->keypadEvents.clear();
    copy->lockEvents.clear();
    result.fromLock = store.auditFromLock;
    if (store.auditFromLock) {
        decodeLockInfo(*copy);
        ArchiveRecordList records;
        const std::size_t size = AuditStore::eventRecordSize;
        // A partial record at the end of the buffer is dropped.
        for (std::size_t offset = 0; offset + size <= copy->eventRecordBuffer.size();
             offset += size) {
            const quint8* record = copy->eventRecordBuffer.data() + offset;
            // The first all-zero record ends the list, and any records after it are ignored.
            if (std::all_of(record, record + size, [](quint8 b) { return b == 0; }))
                break;
            const QByteArray bytes(reinterpret_cast<const char*>(record), int(size));
            records.append(ArchiveRecord{bytes, recordTime(ArchiveStream::LockRecords, bytes)});
        }
        result.streams.append({ArchiveStream::LockRecords, records});
    } else {
        const DallasParseResult parsed = parseDallasImage(*copy);
        if (!parsed.ok) {
            // On failure, ok stays false and error is the last message, or empty when there are
            // none.
            result.error = parsed.messages.isEmpty() ? QString() : parsed.messages.last().text;
            return result;
        }
        result.streams.append({ArchiveStream::KeyLockEvents,
                               keyRecords(ArchiveStream::KeyLockEvents, copy->lockEvents)});
        result.streams.append({ArchiveStream::KeyKeypadEvents,
                               keyRecords(ArchiveStream::KeyKeypadEvents, copy->keypadEvents)});
    }
    // Taken from the copy's lockInfo, which was reset above, so anything the decoders did not set
    // comes out empty.
    result.serialNumber = cleanSerial(copy->lockInfo.serialNumber);
    result.lockName = copy->lockInfo.lockName.trimmed();
    result.lockVersion = copy->lockInfo.lockVersion.trimmed();
    result.ok = true;
    return result;
}
