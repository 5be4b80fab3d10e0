#include "audit/AuditStore.h"

void AuditStore::clearAllBlocks()
{
    dallasImage.fill(0);
    eventRecordBuffer.fill(0);
    usersLogBuffer.fill(0);
    timeChangeBlock.fill(0);
    keypadInfoBlock.fill(0);
    lockIdentityBlock.fill(0);
    lockConfigBlock.fill(0);
    lockStatusBlock.fill(0);
}

void AuditStore::reset(bool clearBuffers)
{
    keypadEvents.clear();
    lockEvents.clear();
    displayedEvents.clear();
    timeChangeEvents.clear();
    // Nothing decoded from one audit may show under the next one. A redisplay (no clearing)
    // decodes the same blocks again, but the PC time is not in them: it stays.
    const QDateTime pcTime = lockInfo.downloadPcTime;
    lockInfo = LockInfo{};
    if (clearBuffers)
        clearAllBlocks();
    else
        lockInfo.downloadPcTime = pcTime;
    dstApplied = false;
}
