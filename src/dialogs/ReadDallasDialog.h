#pragma once

#include "ReadDallasWorker.h"
#include "WorkerDialog.h"

// Runs ReadDallasWorker under a modal progress dialog. The worker's final "Done" sets the
// caller's done flag; the dialog closes when the worker has finished.
class ReadDallasDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // The image buffer and the done flag must outlive the dialog. The worker talks through
    // bridge: the system's serial ports unless a test hands it another.
    ReadDallasDialog(QWidget* parent, const QString& deviceName, DallasImageBuffer* dallasImage,
                     int blockCount, bool* done, BridgeBackend& bridge = systemBridgeBackend());

public slots:
    void workerFinished();
    void updateProgress(int progress);
    void setProgress(bool set);
    void ErrorCritical(QString message);
    void ErrorInformation(QString message, bool done = false);
    void SetText(QString message, bool isError);
    void on_buttonCancel_clicked();

private:
    QString m_deviceName;
    bool* m_done;
};
