#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// How one fetch from the update server ended.
enum class TransferResult
{
    Done,        // every byte arrived, within the cap
    Cancelled,   // the caller's stop flag
    TooLarge,    // more than the cap was announced or sent: the transfer was cut there
    TimedOut,    // no connection, no answer or no byte within the time-outs
    Unreachable, // host not found or connection refused
    LoginFailed, // user name or password refused
    NotFound,    // the server has no such file
    TlsFailed,   // TLS refused or unavailable, or the server's certificate not trusted
    WriteFailed, // the sink refused the bytes
    Failed       // any other network or protocol failure
};
Q_DECLARE_METATYPE(TransferResult)

// One file to fetch. Credentials travel apart from the address, so that no text that names the
// address (an error, a log line) can carry them.
struct TransferRequest
{
    QUrl url; // ftp:// (plain, or explicit TLS with requireTls) or ftps:// (implicit TLS)
    QString user;
    QString password;
    bool requireTls = false; // ftp:// only: AUTH TLS before the login, refused if unavailable
    QString caFile;          // certificate authorities trusted instead of the system's
    qint64 maxBytes = 0;     // announced or sent beyond this: TooLarge
    int connectTimeoutMs = 20000;
    int stallTimeoutMs = 20000; // this long without an answer or a byte ends the transfer
    int totalTimeoutMs = 0;     // 0: no limit on the whole transfer
};

struct TransferCallbacks
{
    // Called with the bytes in order; false stops the transfer (WriteFailed).
    std::function<bool(const char* data, qint64 size)> write;
    // Bytes received so far and the announced size (-1 when unknown); called often, also while
    // nothing moves, so the same figures may come again. Optional.
    std::function<void(qint64 received, qint64 total)> progress;
    // Set by another thread to stop the transfer (Cancelled). Optional.
    const std::atomic_bool* cancel = nullptr;
};

// Fetches one file. fetch() blocks until the transfer ends, so it runs on a worker thread
// (UpdateTransfer), never on the GUI thread.
class UpdateTransport
{
public:
    virtual ~UpdateTransport() = default;
    virtual TransferResult fetch(const TransferRequest& request,
                                 const TransferCallbacks& callbacks) = 0;
};

// The transport of the program: libcurl.
std::unique_ptr<UpdateTransport> makeCurlTransport();
