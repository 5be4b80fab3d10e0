/*
 * Writes a Dallas key image on a worker thread while the dialog shows the worker's progress, texts
 * and errors. The constructor builds the progress widgets, creates a QThread and a
 * WriteDallasWorker moved onto it, and connects the worker's signals to this dialog's slots before
 * handing both to the base class. Each slot only forwards to a base-class helper. Cancel goes
 * through stopWorker. The worker's finished signal quits the thread, deletes worker and thread,
 * and closes the dialog through workerHasFinished.
 */
#include "WriteDallasDialog.h"

#include "MessageBox.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

WriteDallasDialog::WriteDallasDialog(QWidget* parent, const QString& deviceName,
                                     const DallasImageBuffer* dallasImage, int blockCount,
                                     BridgeBackend& bridge)
    : WorkerDialog(parent), m_deviceName(deviceName)
{
    setObjectName(QStringLiteral("WriteDallasDialog"));
    buildProgressWidgets();
    setWindowTitle(MessageBox::programTitle());
    resize(420, 160);
    m_labelText->setText(tr("Waiting for Dallas key..."));
    m_buttonCancel->setText(tr("Cancel"));
    // This must come after buildProgressWidgets, because it only links the on_... slots to child
    // objects that already exist.
    QMetaObject::connectSlotsByName(this);

    // Neither object gets a parent, since Qt's moveToThread refuses an object with a parent. The
    // deleteLater connections below free both once the work ends.
    auto* thread = new QThread;
    auto* worker = new WriteDallasWorker(bridge, dallasImage, blockCount, linkReadMode());
    worker->moveToThread(thread);
    // doWork is started by the thread's started signal, so it runs in the worker thread rather
    // than in the dialog's.
    connect(thread, &QThread::started, worker, &WriteDallasWorker::doWork);
    // Direct: the thread must be able to end even while this thread waits for it.
    connect(worker, &WriteDallasWorker::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(worker, &WriteDallasWorker::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The worker emits from its own thread, so this call is queued and workerFinished runs in the
    // dialog's thread.
    connect(worker, &WriteDallasWorker::finished, this, &WriteDallasDialog::workerFinished);
    connect(worker, &WriteDallasWorker::updateProgress, this, &WriteDallasDialog::updateProgress);
    connect(worker, &WriteDallasWorker::setProgress, this, &WriteDallasDialog::setProgress);
    connect(worker, &WriteDallasWorker::ErrorCritical, this, &WriteDallasDialog::ErrorCritical);
    // ErrorInformation stays unconnected: a finished write closes without a box.
    connect(worker, &WriteDallasWorker::SetText, this, &WriteDallasDialog::SetText);
    // The programmer is always bridge 0.
    setBridgeForMessages(
        0, QCoreApplication::translate("WriteDallasWorker", "Unable to open USB interface"));
    // This is called only after every connection is made, so no signal of the worker can go
    // unreceived.
    startWorkerThread(thread, worker->stopFlag());
}

void WriteDallasDialog::workerFinished()
{
    // close is passed as a callback, so the base class decides when the dialog actually closes.
    workerHasFinished([this] { close(); });
}

void WriteDallasDialog::updateProgress(int progress)
{
    applyProgressValue(progress);
}

void WriteDallasDialog::setProgress(bool set)
{
    applyProgressMode(set);
}

void WriteDallasDialog::ErrorCritical(QString message)
{
    showCritical(message);
}

void WriteDallasDialog::ErrorInformation(QString message)
{
    showInformation(message);
}

void WriteDallasDialog::SetText(QString message, bool isError)
{
    applyText(message, isError);
}

void WriteDallasDialog::on_buttonCancel_clicked()
{
    // The stop goes through the flag handed to startWorkerThread; the dialog stays open until
    // finished arrives.
    stopWorker();
}
