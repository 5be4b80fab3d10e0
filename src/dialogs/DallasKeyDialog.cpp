#include "dialogs/DallasKeyDialog.h"

DallasKeyDialog::DallasKeyDialog(QWidget* parent, DallasKeyWorker* worker, bool* done)
    : WorkerDialog(parent)
{
    const bool reading = worker->direction() == DallasKeyWorker::Direction::Read;
    buildProgressWidgets(reading ? QStringLiteral("ReadDallasDialog")
                                 : QStringLiteral("WriteDallasDialog"));
    if (done) {
        connect(worker, &DallasKeyWorker::ErrorInformation, this,
                [done](const QString&, bool isDone) { *done = isDone; });
    }
    // The programmer is always bridge 0.
    setBridgeForMessages(0, DallasKeyWorker::unableToOpenText());
    startWorker(worker, reading);
}

void DallasKeyDialog::workerFinished()
{
    workerHasFinished([this] { close(); });
}
