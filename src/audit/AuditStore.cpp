#include "AuditStore.h"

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
    if (clearBuffers) {
        dallasImage.fill(0);
        eventRecordBuffer.fill(0);
        usersLogBuffer.fill(0);
        lockConfigBlock.fill(0);
        timeChangeBlock.fill(0);
    }
    dstApplied = false;
}
