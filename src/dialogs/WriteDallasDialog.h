#pragma once

#include "WorkerDialog.h"
#include "WriteDallasWorker.h"

// Runs WriteDallasWorker under a modal progress dialog; closes when the worker has finished.
// The worker's final "Done" is not shown.
class WriteDallasDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // The image buffer must outlive the dialog. The worker talks through bridge: the system's
    // serial ports unless a test hands it another.
    WriteDallasDialog(QWidget* parent, const QString& deviceName,
                      const DallasImageBuffer* dallasImage, int blockCount,
                      BridgeBackend& bridge = systemBridgeBackend());

public slots:
    void workerFinished();
    void updateProgress(int progress);
    void setProgress(bool set);
    void ErrorCritical(QString message);
    void ErrorInformation(QString message);
    void SetText(QString message, bool isError);
    void on_buttonCancel_clicked();

private:
    QString m_deviceName;
};
