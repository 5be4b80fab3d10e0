/*
 * Runs the fixed decode order for lock and key audits; on the key path, merge and audit type run
 * only after the image decodes.
 */
#include "audit/AuditDecoding.h"

#include "audit/EventDecoding.h"
#include "audit/LockInfoDecoding.h"

void decodeLockAudit(AuditStore& store, int auditType)
{
    decodeLockRecords(store);
    decodeLockInfo(store);
    mergeEvents(store);
    applyAuditType(store, auditType);
}

DallasParseResult decodeKeyAudit(AuditStore& store, int auditType)
{
    DallasParseResult result = parseDallasImage(store);
    // After a data error the store is already reset, so there is nothing to merge.
    if (result.ok) {
        mergeEvents(store);
        applyAuditType(store, auditType);
    }
    return result;
}
