#pragma once

#include "audit/AuditStore.h"

#include <QString>
#include <QStringList>

// How opening an audit file for a command went.
struct AuditLoadResult
{
    enum Status
    {
        Loaded,       // the audit is decoded and shown; warnings may still be set
        Unreadable,   // the path is missing or cannot be read
        FileNotValid, // the file's digest (or size) does not hold
        KeyDataError, // the key image inside a key file fails its section checks
    };
    Status status = Loaded;
    QStringList warnings; // "CRC error", "The Dallas audit key is empty"
    QString error;        // the message that goes with a failed status
};

// Reads a .caud file into the store and runs the decode sequence the file's kind selects, as
// the main window does after Open: a lock file -> lock records, lock information, merge, audit
// type; a key file -> key image, then (only when that succeeds) merge and audit type.
AuditLoadResult loadAuditFile(const QString& path, AuditStore& store, int auditType);

// The exit code of corvatex-audit-cli for a load status.
int exitCodeFor(AuditLoadResult::Status status);
