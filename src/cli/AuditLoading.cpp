/*
 * Opens an audit file for a command and maps the outcome to an exit code. loadAuditFile checks the
 * path and lets AuditFile fill the store. It then decodes the store either as a lock audit or as a
 * key audit, and the key audit's messages become warnings. exitCodeFor turns the resulting status
 * into one of Command's exit codes.
 */
#include "cli/AuditLoading.h"

#include "audit/AuditDecoding.h"
#include "audit/AuditFile.h"
#include "cli/Command.h"

#include <QCoreApplication>
#include <QFileInfo>

AuditLoadResult loadAuditFile(const QString& path, AuditStore& store, int auditType)
{
    AuditLoadResult result;
    const QFileInfo info(path);
    // Checked before the store is reset, so an unreadable path leaves the store as it was.
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        result.status = AuditLoadResult::Unreadable;
        result.error = QCoreApplication::translate("Cli", "Cannot read file: %1").arg(path);
        return result;
    }

    store.reset(true);
    AuditFile file;
    if (!file.load(path, store)) {
        result.status = AuditLoadResult::FileNotValid;
        result.error = file.errorString();
        return result;
    }

    // Only key decoding reports messages and can fail; the lock branch always returns the default
    // Loaded status.
    if (store.auditFromLock) {
        decodeLockAudit(store, auditType);
    } else {
        const DallasParseResult parsed = decodeKeyAudit(store, auditType);
        for (const DallasMessage& message : parsed.messages)
            result.warnings << message.text;
        if (!parsed.ok) {
            // The data error is the last message; the bad pages before it stay warnings.
            result.status = AuditLoadResult::KeyDataError;
            if (!result.warnings.isEmpty())
                result.error = result.warnings.takeLast();
            return result;
        }
    }
    return result;
}

int exitCodeFor(AuditLoadResult::Status status)
{
    switch (status) {
    case AuditLoadResult::Loaded:
        return Command::Success;
    case AuditLoadResult::Unreadable:
        return Command::UsageError;
    case AuditLoadResult::FileNotValid:
        return Command::FileNotValid;
    case AuditLoadResult::KeyDataError:
        return Command::KeyDataError;
    }
    // Reached only for a value outside the enum.
    return Command::UsageError;
}
