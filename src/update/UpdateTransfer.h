#pragma once

#include "update/UpdateTransport.h"

#include <QObject>

#include <functional>
#include <memory>

// Runs one fetch of a transport on a worker thread and reports on the thread that started it,
// through its event loop: the window never waits on the server. Deleting the object cancels the
// fetch; the worker then ends on its own and nothing more is reported.
class UpdateTransfer : public QObject
{
    Q_OBJECT

public:
    // Called on the worker thread with the bytes in order; false stops the transfer.
    using Sink = std::function<bool(const char* data, qint64 size)>;
    using TransportFactory = std::function<std::unique_ptr<UpdateTransport>()>;

    explicit UpdateTransfer(QObject* parent = nullptr);
    ~UpdateTransfer() override;

    // Starts the fetch once; the sink stays with the worker until the fetch has ended. Another
    // transport than libcurl may be named (for tests and other platforms).
    void start(const TransferRequest& request, Sink sink, TransportFactory transport = {});
    // Stops the fetch; it then finishes with Cancelled unless it has ended already.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // A few times a second at most; total is -1 while the size is unknown.
    void progress(qint64 received, qint64 total);
    // Once, after the last byte went to the sink.
    void finished(TransferResult result);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    bool m_running = false;
};
