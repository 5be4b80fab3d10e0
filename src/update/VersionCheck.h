#pragma once

#include "update/UpdateTransport.h"
#include "update/VersionFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <memory>

class UpdateTransfer;

// The program's own version, shown in the About dialog and compared with the published one.
QString programVersion();

// Fixed path of the version file on the update server; the files it names are fetched by name.
extern const char* const versionFilePath;

// How the update server is spoken to: plain FTP, FTP with TLS required (AUTH TLS, explicit) or
// FTPS (TLS from the first byte, implicit).
enum class UpdateTls
{
    None = 0,
    Explicit = 1,
    Implicit = 2
};

// Where updates come from. Deployment configuration, read from the settings file:
// "UpdateHost", "UpdatePort" (default 21, 990 for implicit TLS), "UpdateUser", "UpdatePassword"
// (kept in the system keyring where there is one), "UpdateTls", "UpdateCaFile", "UpdateTimeout"
// and "UpdatePublicKeys" (keys trusted besides the publisher's).
struct UpdateServer
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    int tls = int(UpdateTls::None); // an UpdateTls; anything else is not configured
    QString caFile;                 // empty: the system's certificate authorities
    int timeoutSeconds = 20;        // connect, answer and stall time-out
    QList<QByteArray> trustedKeys;  // the publisher's and the configured ones

    static UpdateServer fromSettings();

    // False when no usable host, port or TLS mode is configured; the check is then skipped.
    bool isConfigured() const;
    // The address of a path on the server (ftp:// or ftps://), without credentials.
    QUrl fileUrl(const QString& path) const;
    // A fetch of path: address, credentials, TLS and time-outs, cut beyond maxBytes.
    TransferRequest request(const QString& path, qint64 maxBytes) const;
};

// True when published is greater than the program's version (the longer of two versions
// that share a prefix is the greater).
bool isNewerVersion(const QVersionNumber& published);

// Offered only when signed, newer, and carrying a valid file for this platform: an older signed
// file replayed by the server is never newer.
bool isOfferedUpdate(const PublishedVersion& published);

// How a fetch of the version file ended, as the About dialog tells it.
enum class VersionAnswer
{
    NoAnswer,   // unreachable, refused, missing, cancelled: "No update available"
    TimedOut,   // connect, answer or stall time-out
    Unverified, // an answer that is no signed version file (oversized ones too)
    Verified    // a signed version file; published says what it offers
};

// One fetch of the version file on a worker thread. Deleting the object cancels the fetch.
class VersionFetch : public QObject
{
    Q_OBJECT

public:
    // Nothing is fetched (finished never comes) when the server is not configured.
    explicit VersionFetch(const UpdateServer& server, QObject* parent = nullptr);

    // False, fetching nothing, when the server is not configured.
    bool start();
    VersionAnswer answer() const { return m_answer; }
    const PublishedVersion& published() const { return m_published; }

signals:
    void finished();

private:
    void transferFinished(TransferResult result);

    UpdateServer m_server;
    UpdateTransfer* m_transfer = nullptr;
    std::shared_ptr<QByteArray> m_bytes;
    VersionAnswer m_answer = VersionAnswer::NoAnswer;
    PublishedVersion m_published;
};

// What a finished fetch of the version file says: the bytes of a Done transfer are verified
// against the server's trusted keys.
VersionAnswer readVersionAnswer(TransferResult result, const QByteArray& bytes,
                                const UpdateServer& server, PublishedVersion* published);
