#pragma once

#include "DownloadAuditWorker.h"
#include "WorkerDialog.h"

// Runs DownloadAuditWorker under a modal progress dialog; accepted when the download succeeded.
class DownloadAuditDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // The blocks must outlive the dialog; the dialog does not go away before its worker ended.
    DownloadAuditDialog(QWidget* parent, int deviceIndex, const QString& deviceName,
                        KeypadInfoBlock* keypadInfoBlock, LockIdentityBlock* lockIdentityBlock,
                        LockStatusBlock* lockStatusBlock, LockConfigBlock* lockConfigBlock,
                        EventRecordBuffer* eventRecordBuffer, TimeChangeBlock* timeChangeBlock,
                        int eventCount);

    bool succeeded() const { return m_success; }
    // Events the worker stored before it ended, whether it succeeded or not.
    int eventsReceived() const { return m_eventsReceived; }

public slots:
    void workerFinished();
    void updateProgress(int progress);
    void setProgress(bool set);
    void ErrorCritical(QString message);
    void ErrorInformation(QString message);
    void SetText(QString message, bool isError);
    void on_buttonCancel_clicked();
    void onEventsReceived(int count);

private:
    QString m_deviceName;
    bool m_success = false;
    int m_eventsReceived = 0;
    QLabel* m_labelEvents = nullptr;
};
