#pragma once

#include "workers/LinkWorker.h"
#include "workers/RawBlocks.h"

// Downloads the lock's users log (104 records of 8 bytes) through the keypad.
class UsersLogWorker : public LinkWorker
{
    Q_OBJECT

public:
    // The bridge, the buffer and the success flag must outlive the worker. readMode: the
    // caller's "LinkWaitFullWindow" choice.
    UsersLogWorker(BridgeBackend& bridge, int deviceIndex, UsersLogBuffer* usersLogBuffer,
                   bool* success, UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival);

    // Answers found in doubt are asked again at most this often in a row without progress.
    static constexpr int maxRedos = 8;
    // Also keep the lock's identity block (name, serial number) from the identity answer, so
    // that an export of the log can say which lock it is about. Must outlive the worker.
    void setLockIdentityBlock(LockIdentityBlock* block) { m_lockIdentityBlock = block; }

protected:
    Outcome run(UsbLink& link, LinkHandle& handle) override;
    // A success shows the table, no message.
    QString doneText() const override { return QString(); }

private:
    int m_deviceIndex;
    UsersLogBuffer* m_usersLogBuffer;
    LockIdentityBlock* m_lockIdentityBlock = nullptr;
};
