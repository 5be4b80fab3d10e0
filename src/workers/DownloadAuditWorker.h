#pragma once

#include "RawBlocks.h"
#include "StopFlag.h"

#include <QObject>
#include <QString>

// Downloads a lock's audit through the keypad into six raw blocks of the audit store.
class DownloadAuditWorker : public QObject
{
    Q_OBJECT

public:
    // The buffers and the success flag must outlive the worker.
    DownloadAuditWorker(int deviceIndex, KeypadInfoBlock* keypadInfoBlock,
                        LockIdentityBlock* lockIdentityBlock, LockStatusBlock* lockStatusBlock,
                        LockConfigBlock* lockConfigBlock, EventRecordBuffer* eventRecordBuffer,
                        TimeChangeBlock* timeChangeBlock, int eventCount, bool* success);

    StopFlag stopFlag() const { return m_stop; }
    int eventLimit() const { return m_eventLimit; }

    // 0, negative counts and counts above the buffer's capacity mean every event.
    static int eventLimitFor(int eventCount);
    // The lock firmware version as a number (1.05 gives 105) from the identity block.
    static int firmwareVersion(const LockIdentityBlock& lockIdentityBlock);

signals:
    void updateProgress(int progress);
    void setProgress(bool set);
    void finished();
    void ErrorCritical(QString message);
    void ErrorInformation(QString message);
    void SetText(QString message, bool isError);
    // The number of events stored so far, after each one.
    void eventsReceived(int count);

public slots:
    void doWork();
    void stopWork();

private:
    bool run();
    bool stopped() const { return m_stop->load(); }
    void progress(int step);

    int m_deviceIndex;
    KeypadInfoBlock* m_keypadInfoBlock;
    LockIdentityBlock* m_lockIdentityBlock;
    LockStatusBlock* m_lockStatusBlock;
    LockConfigBlock* m_lockConfigBlock;
    EventRecordBuffer* m_eventRecordBuffer;
    TimeChangeBlock* m_timeChangeBlock;
    int m_eventLimit;
    bool* m_success;
    StopFlag m_stop = makeStopFlag();
};
