#include "dialogs/DownloadAuditDialog.h"

#include "archive/RepeatLookup.h"
#include "link/KeypadExchange.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

DownloadAuditDialog::DownloadAuditDialog(
    QWidget* parent, int deviceIndex, const QString& deviceName, KeypadInfoBlock* keypadInfoBlock,
    LockIdentityBlock* lockIdentityBlock, LockStatusBlock* lockStatusBlock,
    LockConfigBlock* lockConfigBlock, EventRecordBuffer* eventRecordBuffer,
    TimeChangeBlock* timeChangeBlock, int eventCount, const QString& archiveLocation,
    BridgeBackend& bridge)
    : WorkerDialog(parent), m_deviceName(deviceName),
      m_progress(DownloadAuditWorker::eventLimitFor(eventCount),
                 eventCount > 0 && eventCount < DownloadAuditWorker::eventLimitFor(0)),
      m_counts(std::make_shared<Counts>())
{
    m_clock.start();
    buildProgressWidgets(QStringLiteral("DownloadAuditDialog"));
    // With "0 = all" the bar alone stays far from full; the count says how far it got.
    m_labelEvents = new QLabel(this);
    m_labelEvents->setObjectName(QStringLiteral("labelEvents"));
    m_labelEvents->setAlignment(Qt::AlignCenter);
    m_labelRate = new QLabel(this);
    m_labelRate->setObjectName(QStringLiteral("labelRate"));
    m_labelRate->setAlignment(Qt::AlignCenter);
    if (auto* column = qobject_cast<QVBoxLayout*>(layout())) {
        column->insertWidget(2, m_labelEvents);
        column->insertWidget(3, m_labelRate);
    }
    // The elapsed time goes on while the lock is slow to answer.
    m_tick = new QTimer(this);
    m_tick->setInterval(1000);
    connect(m_tick, &QTimer::timeout, this, &DownloadAuditDialog::showProgress);

    m_success = false;
    auto* worker = new DownloadAuditWorker(
        bridge, deviceIndex, keypadInfoBlock, lockIdentityBlock, lockStatusBlock, lockConfigBlock,
        eventRecordBuffer, timeChangeBlock, eventCount, &m_success, LinkWorker::linkReadMode());
    if (!archiveLocation.isEmpty()) {
        // The look-up runs in the worker's thread, so it opens a connection of its own there
        // (a busy archive holds it up no longer than the archive's time-outs). Whatever it
        // cannot read, the lock gives.
        const int wanted = DownloadAuditWorker::eventLimitFor(eventCount);
        worker->setArchiveLookup([archiveLocation, wanted](const QString& serial) {
            return newestForRepeat(archiveLocation, serial, wanted);
        });
    }
    // Direct and connected first: the counts are taken before the dialog hears of the end.
    connect(
        worker, &DownloadAuditWorker::finished, worker,
        [counts = m_counts, worker] {
            // Written on the worker's thread, possibly while this dialog is being destroyed:
            // shared state, never a member.
            counts->fromLock = worker->eventsFromLock();
            counts->fromArchive = worker->eventsFromArchive();
            counts->kept = worker->eventsKept();
            counts->stoppedAtArchive = worker->stoppedAtArchive();
            counts->wholeLog = worker->readWholeLog();
        },
        Qt::DirectConnection);
    connect(worker, &DownloadAuditWorker::eventsReceived, this,
            &DownloadAuditDialog::onEventsReceived);
    connect(worker, &DownloadAuditWorker::expectedEvents, this, [this](int count) {
        m_progress.setExpected(count);
        showProgress();
    });
    setBridgeForMessages(bridge, deviceIndex,
                         keypadMessageText(KeypadMessage::UnableToOpen, "DownloadAuditWorker"));
    startWorker(worker);
}

void DownloadAuditDialog::workerFinished()
{
    m_result = *m_counts;
    m_tick->stop();
    if (m_success && m_firstEventMs >= 0)
        m_progressBar->setValue(m_progressBar->maximum());
    workerHasFinished([this] {
        if (completedFromArchive())
            m_labelEvents->setText(
                DownloadAuditWorker::archiveCountsText(m_result.fromLock, m_result.fromArchive));
        if (m_success)
            accept();
        else
            reject();
        close();
    });
}

void DownloadAuditDialog::onEventsReceived(int count)
{
    m_eventsReceived = count;
    m_labelEvents->setText(tr("Events received: %1").arg(count));
    if (m_firstEventMs < 0) {
        m_firstEventMs = m_clock.elapsed();
        m_tick->start();
    }
    showProgress();
}

void DownloadAuditDialog::showProgress()
{
    if (m_firstEventMs < 0)
        return;
    const qint64 now = m_clock.elapsed();
    m_progress.update(m_eventsReceived, now, now - m_firstEventMs);
    m_progressBar->setMaximum(m_progress.barMaximum());
    m_progressBar->setValue(m_progress.barValue());
    m_progressBar->setFormat(m_progress.barFormat());
    m_labelRate->setText(m_progress.detailText());
}

void DownloadAuditDialog::updateProgress(int progress)
{
    if (m_firstEventMs < 0)
        WorkerDialog::updateProgress(progress);
}

void DownloadAuditDialog::setProgress(bool set)
{
    if (m_firstEventMs < 0)
        WorkerDialog::setProgress(set);
}

QString DownloadAuditDialog::informationDetail() const
{
    return tr("Events read from the lock: %1").arg(m_eventsReceived);
}
