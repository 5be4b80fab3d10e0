#pragma once

#include "dialogs/WorkerDialog.h"
#include "workers/DallasKeyWorker.h"

// Runs a key read or write under a modal progress dialog that closes when the worker has
// finished. A read's final "Done" is shown and sets the caller's done flag; a finished write
// closes without a box.
class DallasKeyDialog : public WorkerDialog
{
    Q_OBJECT

public slots:
    void workerFinished() override;

protected:
    // Takes over the worker. done (may be nullptr) must outlive the dialog.
    DallasKeyDialog(QWidget* parent, DallasKeyWorker* worker, bool* done);
};
