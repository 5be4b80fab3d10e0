/*
 * Shows the progress of reading a Dallas key on a worker thread. The constructor builds the
 * progress widgets, wires each worker signal to a slot here, and starts the thread. The slots hand
 * on to WorkerDialog's helpers. Only ErrorInformation adds the caller's done flag. Cancel only
 * raises the stop flag; the dialog closes through workerFinished once the worker's end has been
 * dealt with.
 */
#include "ReadDallasDialog.h"

#include "MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

ReadDallasDialog::ReadDallasDialog(QWidget* parent, const QString& deviceName,
                                   DallasImageBuffer* dallasImage, int blockCount, bool* done,
                                   BridgeBackend& bridge)
    : WorkerDialog(parent), m_deviceName(deviceName), m_done(done)
{
    setObjectName(QStringLiteral("ReadDallasDialog"));
    buildProgressWidgets();
    setWindowTitle(MessageBox::programTitle());
    resize(420, 160);
    m_labelText->setText(tr("Waiting for Dallas key..."));
    m_buttonCancel->setText(tr("Cancel"));
    // Wires slots such as on_buttonCancel_clicked to children by their object names, so those
    // names must stay as they are.
    QMetaObject::connectSlotsByName(this);

    // The thread and the worker have no parent. Each is deleted through the deleteLater
    // connections below once it has finished.
    auto* thread = new QThread;
    auto* worker = new ReadDallasWorker(bridge, dallasImage, blockCount, linkReadMode());
    worker->moveToThread(thread);
    // doWork runs on the new thread because the worker was moved there before the thread starts.
    connect(thread, &QThread::started, worker, &ReadDallasWorker::doWork);
    // Direct: the thread must be able to end even while this thread waits for it.
    connect(worker, &ReadDallasWorker::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(worker, &ReadDallasWorker::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The worker lives on another thread, so these automatic connections are queued and the slots
    // run on the dialog's thread.
    connect(worker, &ReadDallasWorker::finished, this, &ReadDallasDialog::workerFinished);
    connect(worker, &ReadDallasWorker::updateProgress, this, &ReadDallasDialog::updateProgress);
    connect(worker, &ReadDallasWorker::setProgress, this, &ReadDallasDialog::setProgress);
    connect(worker, &ReadDallasWorker::ErrorCritical, this, &ReadDallasDialog::ErrorCritical);
    connect(worker, &ReadDallasWorker::ErrorInformation, this, &ReadDallasDialog::ErrorInformation);
    connect(worker, &ReadDallasWorker::SetText, this, &ReadDallasDialog::SetText);
    // The programmer is always bridge 0.
    setBridgeForMessages(
        0, QCoreApplication::translate("ReadDallasWorker", "Unable to open USB interface"));
    // The worker object itself deletes itself after finished(), so the dialog keeps no pointer to
    // it, only its stop flag.
    startWorkerThread(thread, worker->stopFlag());
}

void ReadDallasDialog::workerFinished()
{
    // The close is passed in because it may be held back until an open message box has been
    // answered.
    workerHasFinished([this] { close(); });
}

void ReadDallasDialog::updateProgress(int progress)
{
    applyProgressValue(progress);
}

void ReadDallasDialog::setProgress(bool set)
{
    applyProgressMode(set);
}

void ReadDallasDialog::ErrorCritical(QString message)
{
    showCritical(message);
}

void ReadDallasDialog::ErrorInformation(QString message, bool done)
{
    showInformation(message);
    // The flag is optional. Only the final information message decides it, whether it reports
    // success or not.
    if (m_done)
        *m_done = done;
}

void ReadDallasDialog::SetText(QString message, bool isError)
{
    applyText(message, isError);
}

void ReadDallasDialog::on_buttonCancel_clicked()
{
    // Only the stop flag is raised here. The window stays open until the worker's finished()
    // arrives.
    stopWorker();
}
