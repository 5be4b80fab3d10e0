#pragma once

#include "archive/HistoryMerge.h"
#include "audit/AuditStore.h"

#include <QString>
#include <QVector>

// Where the events of an archived audit came from. A lock download delivers 12-byte records; a
// key image carries 6-byte records, lock events and keypad events apart. The bytes of the
// three never compare equal, so each is a history of its own under the lock.
enum class ArchiveStream
{
    LockRecords = 0,
    KeyLockEvents = 1,
    KeyKeypadEvents = 2,
};

// An audit taken apart for the archive: the lock it belongs to and its records per stream,
// newest first.
struct AuditRecords
{
    bool ok = false;
    QString error;         // why the audit cannot be archived (already translated)
    bool fromLock = false; // a lock download (else a key image)
    QString serialNumber;  // empty for a keypad-only key audit
    QString lockName;
    QString lockVersion;
    QVector<QPair<ArchiveStream, ArchiveRecordList>> streams;
};

// Decodes the raw blocks of the store as the window would (lock records and identity, or the key
// image) without touching the store.
AuditRecords auditRecords(const AuditStore& store);

// The time, code and user of one archived record of a stream, as an events-table entry.
AuditEvent eventFromRecord(ArchiveStream stream, const QByteArray& bytes);
qint64 recordTime(ArchiveStream stream, const QByteArray& bytes);
