#pragma once

#include "dialogs/WorkerDialog.h"
#include "workers/DallasKeyWorker.h"

#include <QElapsedTimer>

// Runs a key read or write under a modal progress dialog that closes when the worker has
// finished. A read's final "Done" is shown and sets the caller's done flag; a finished write
// closes without a box.
class DallasKeyDialog : public WorkerDialog
{
    Q_OBJECT

public:
    // "About 1:20 left" from the share done so far and the time it took; empty while the
    // estimate would be noise (the first second, or nothing done yet).
    static QString timeLeftText(int percent, qint64 elapsedMs);

public slots:
    void workerFinished() override;
    void updateProgress(int progress) override;

protected:
    // Takes over the worker. done (may be nullptr) must outlive the dialog.
    DallasKeyDialog(QWidget* parent, DallasKeyWorker* worker, bool* done);

private:
    QLabel* m_labelTimeLeft = nullptr;
    QElapsedTimer m_clock;
};
