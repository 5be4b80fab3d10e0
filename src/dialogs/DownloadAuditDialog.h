#pragma once

#include "dialogs/DownloadProgress.h"
#include "dialogs/WorkerDialog.h"
#include "workers/DownloadAuditWorker.h"

#include <QElapsedTimer>

#include <memory>

class QTimer;

// Runs DownloadAuditWorker under a modal progress dialog; accepted when the download succeeded.
// With an archive location the worker asks the lock only for what that archive lacks and
// completes the event list from the archive itself.
class DownloadAuditDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // The blocks must outlive the dialog; the dialog does not go away before its worker ended.
    // The worker talks through bridge: the system's serial ports unless a test hands it another.
    DownloadAuditDialog(QWidget* parent, int deviceIndex, const QString& deviceName,
                        KeypadInfoBlock* keypadInfoBlock, LockIdentityBlock* lockIdentityBlock,
                        LockStatusBlock* lockStatusBlock, LockConfigBlock* lockConfigBlock,
                        EventRecordBuffer* eventRecordBuffer, TimeChangeBlock* timeChangeBlock,
                        int eventCount, const QString& archiveLocation = QString(),
                        BridgeBackend& bridge = systemBridgeBackend());

    bool succeeded() const { return m_success; }
    // Events the worker read before it ended, whether it succeeded or not.
    int eventsReceived() const { return m_eventsReceived; }
    // Events left in the buffer: all of them after a success; after a failure or Cancel only
    // those whose places are certain, from the first on.
    int eventsKept() const { return m_result.kept; }
    // After a success: the events the lock sent and those the archive completed.
    int eventsFromLock() const { return m_result.fromLock; }
    int eventsFromArchive() const { return m_result.fromArchive; }
    // The download stopped at the archive's newest events and was completed from the archive.
    bool completedFromArchive() const { return m_success && m_result.stoppedAtArchive; }
    // The lock said it had no more events: the audit holds its whole log (for the archive).
    bool readWholeLog() const { return m_success && m_result.wholeLog; }

public slots:
    void workerFinished() override;
    void onEventsReceived(int count);
    // Once the events come, the bar counts them; the worker's percentage no longer applies.
    void updateProgress(int progress) override;
    void setProgress(bool set) override;

protected:
    QString informationDetail() const override;

private:
    QString m_deviceName;
    bool m_success = false;
    int m_eventsReceived = 0;
    QLabel* m_labelEvents = nullptr;
    QLabel* m_labelRate = nullptr;
    QTimer* m_tick = nullptr;
    DownloadProgress m_progress;
    QElapsedTimer m_clock;
    qint64 m_firstEventMs = -1;
    void showProgress();
    // The worker's counts: written as it finishes, copied here once it has.
    struct Counts
    {
        int fromLock = 0;
        int fromArchive = 0;
        int kept = 0;
        bool stoppedAtArchive = false;
        bool wholeLog = false;
    };
    std::shared_ptr<Counts> m_counts;
    Counts m_result;
};
