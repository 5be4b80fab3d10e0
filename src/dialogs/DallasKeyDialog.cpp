/*
 * Shows progress for a Dallas key read or write, adding a time-left estimate under the progress
 * widgets of WorkerDialog. The clock starts at construction, and each progress update recomputes
 * the estimate from it.
 */
#include "dialogs/DallasKeyDialog.h"

#include "dialogs/DownloadProgress.h"

#include <QLabel>
#include <QVBoxLayout>

DallasKeyDialog::DallasKeyDialog(QWidget* parent, DallasKeyWorker* worker, bool* done)
    : WorkerDialog(parent)
{
    const bool reading = worker->direction() == DallasKeyWorker::Direction::Read;
    buildProgressWidgets(reading ? QStringLiteral("ReadDallasDialog")
                                 : QStringLiteral("WriteDallasDialog"));
    m_labelTimeLeft = new QLabel(this);
    m_labelTimeLeft->setObjectName(QStringLiteral("labelTimeLeft"));
    m_labelTimeLeft->setAlignment(Qt::AlignCenter);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout()))
        column->insertWidget(2, m_labelTimeLeft);
    m_clock.start();
    if (done) {
        connect(worker, &DallasKeyWorker::ErrorInformation, this,
                [done](const QString&, bool isDone) { *done = isDone; });
    }
    // The programmer is always bridge 0.
    setBridgeForMessages(worker->bridge(), 0, DallasKeyWorker::unableToOpenText());
    startWorker(worker, reading);
}

void DallasKeyDialog::workerFinished()
{
    workerHasFinished([this] { close(); });
}

QString DallasKeyDialog::timeLeftText(int percent, qint64 elapsedMs)
{
    if (percent <= 0 || percent >= 100 || elapsedMs < 1000)
        return QString();
    // Linear extrapolation: 25% after 20 s gives 20000 * 75 / 25 = 60000 ms left, rounded to 60 s
    // and shown by duration as 1:00.
    const qint64 leftMs = elapsedMs * (100 - percent) / percent;
    return tr("About %1 left").arg(DownloadProgress::duration((leftMs + 500) / 1000));
}

void DallasKeyDialog::updateProgress(int progress)
{
    WorkerDialog::updateProgress(progress);
    m_labelTimeLeft->setText(timeLeftText(progress, m_clock.elapsed()));
}
