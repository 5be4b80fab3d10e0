#pragma once

#include "audit/ArchivedNewest.h"
#include "link/EventWalk.h"
#include "link/KeypadExchange.h"
#include "workers/LinkWorker.h"
#include "workers/RawBlocks.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// Downloads a lock's audit through the keypad into six raw blocks of the audit store.
class DownloadAuditWorker : public LinkWorker
{
    Q_OBJECT

public:
    // The bridge, the buffers and the success flag must outlive the worker.
    DownloadAuditWorker(BridgeBackend& bridge, int deviceIndex, KeypadInfoBlock* keypadInfoBlock,
                        LockIdentityBlock* lockIdentityBlock, LockStatusBlock* lockStatusBlock,
                        LockConfigBlock* lockConfigBlock, EventRecordBuffer* eventRecordBuffer,
                        TimeChangeBlock* timeChangeBlock, int eventCount, bool* success,
                        UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival);

    int eventLimit() const { return m_eventLimit; }

    // 0, negative counts and counts above the buffer's capacity mean every event.
    static int eventLimitFor(int eventCount);
    // The repeat download. Asked once the identity is read, with the serial number as the
    // archive keys the lock: the archive's newest records of that lock (newestForRepeat()). The
    // worker stops asking the lock once its last overlapRecords events equal the archive's
    // newest, in order (stoppedAtArchive()), but only where the archive then holds every further
    // event a full download would read: up to the event limit, or to the log's beginning; it then
    // completes the event list from those records. Set before doWork().
    using ArchiveLookup = std::function<ArchivedNewest(const QString& serialNumber)>;
    static constexpr int overlapRecords = 3;
    void setArchiveLookup(ArchiveLookup lookup) { m_archiveLookup = std::move(lookup); }
    // Events stored from the lock's answers (the overlap included), and those the archive
    // completed after them.
    int eventsFromLock() const { return m_eventsFromLock; }
    int eventsFromArchive() const { return m_eventsFromArchive; }
    // "Events from the lock: %1, from the archive: %2", translated.
    static QString archiveCountsText(int fromLock, int fromArchive);
    // Events in the buffer after the run: every one on success, after a failure or Cancel only
    // those whose places are certain (from the first on, without a gap).
    int eventsKept() const { return m_eventsKept; }
    // Answers of the lock's information found in doubt are asked again at most this often in a
    // row without progress.
    static constexpr int maxRedos = 8;
    bool stoppedAtArchive() const { return m_stoppedAtArchive; }
    // The lock said it had no more events: the download holds its whole log.
    bool readWholeLog() const { return m_readWholeLog; }

    // The serial number of the identity block as the archive keys it.
    static QString archiveSerialNumber(const LockIdentityBlock& lockIdentityBlock);
    // Appends the archive's records that follow the overlap (archiveNewestFirst as the lookup
    // gave it) after the eventsFromLock events of the buffer, up to eventLimitFor(count) events
    // in all, as many as a full download holds. The number of events in the buffer, or -1 (nothing
    // written) when the archive's newest records are not the buffer's last ones.
    static int completeFromArchive(EventRecordBuffer& buffer, int eventsFromLock,
                                   const QVector<QByteArray>& archiveNewestFirst, int eventCount);

    // The lock firmware version as a number (1.05 gives 105) from the identity block.
    static int firmwareVersion(const LockIdentityBlock& lockIdentityBlock);

signals:
    // The number of events read so far, after each one.
    void eventsReceived(int count);
    // The events the archive says the lock held at its last whole-log download, once the lock
    // is known (only when the archive has them all): what this download may expect to read.
    void expectedEvents(int count);

protected:
    Outcome run(UsbLink& link, LinkHandle& handle) override;
    QString doneText() const override;

private:
    void progress(int step);
    // The last records read, in the order read, with the position after them.
    bool reachedArchive(const QVector<EventRecordBytes>& last, int position) const;
    void lookUpArchive(const QString& serial);
    void storeEvents(const QVector<EventRecordBytes>& events);
    static KeypadFailure communicationError();

    int m_deviceIndex;
    KeypadInfoBlock* m_keypadInfoBlock;
    LockIdentityBlock* m_lockIdentityBlock;
    LockStatusBlock* m_lockStatusBlock;
    LockConfigBlock* m_lockConfigBlock;
    EventRecordBuffer* m_eventRecordBuffer;
    TimeChangeBlock* m_timeChangeBlock;
    int m_eventLimit;
    ArchiveLookup m_archiveLookup;
    ArchivedNewest m_archived; // at least overlapRecords well-formed records, or empty
    int m_eventsFromLock = 0;
    int m_eventsFromArchive = 0;
    int m_eventsKept = 0;
    bool m_stoppedAtArchive = false;
    bool m_readWholeLog = false;
};
