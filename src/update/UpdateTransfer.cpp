#include "update/UpdateTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>

#include <mutex>

namespace {

// A pool of its own: a stalled server must not hold up other users of the global pool. As a child
// of the application it is waited for when the application ends (every fetch is cancelled by then,
// its object being gone).
QThreadPool* transferThreads()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        pool->setMaxThreadCount(8);
    }
    return pool;
}

} // namespace

// What the worker and the object share. The object may go away first: the worker then reports
// to nobody.
struct UpdateTransfer::Shared
{
    std::atomic_bool cancel{false};
    std::mutex mutex;
    UpdateTransfer* reporter = nullptr; // guarded by mutex

    // Queues call(reporter) on the reporter's thread while the reporter exists; once queued, a
    // call is dropped with its receiver.
    template <typename Call> void report(Call call)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (UpdateTransfer* target = reporter)
            QMetaObject::invokeMethod(
                target, [target, call] { call(target); }, Qt::QueuedConnection);
    }
};

UpdateTransfer::UpdateTransfer(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->reporter = this;
}

UpdateTransfer::~UpdateTransfer()
{
    m_shared->cancel = true;
    const std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->reporter = nullptr;
}

void UpdateTransfer::start(const TransferRequest& request, Sink sink, TransportFactory transport)
{
    if (m_running)
        return;
    m_running = true;
    std::shared_ptr<Shared> shared = m_shared;
    auto job = [shared, request, sink = std::move(sink), transport = std::move(transport)] {
        QElapsedTimer sinceReport;
        qint64 reported = -1;
        TransferCallbacks callbacks;
        callbacks.write = sink;
        callbacks.cancel = &shared->cancel;
        callbacks.progress = [&](qint64 received, qint64 total) {
            // Enough for a progress bar, never a flood of events; what the limit held back goes
            // out with the next call, which comes even while nothing moves.
            if (received == reported ||
                (sinceReport.isValid() && !sinceReport.hasExpired(100) && received != total))
                return;
            reported = received;
            sinceReport.start();
            shared->report([received, total](UpdateTransfer* reporter) {
                emit reporter->progress(received, total);
            });
        };
        std::unique_ptr<UpdateTransport> transfer = transport ? transport() : makeCurlTransport();
        const TransferResult result =
            transfer ? transfer->fetch(request, callbacks) : TransferResult::Failed;
        shared->report([result](UpdateTransfer* reporter) {
            reporter->m_running = false;
            emit reporter->finished(result);
        });
    };
    transferThreads()->start(std::move(job));
}

void UpdateTransfer::cancel()
{
    m_shared->cancel = true;
}
