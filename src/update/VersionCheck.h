#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

class QNetworkAccessManager;
class QNetworkReply;

// The program's own version, shown in the About dialog and compared with the published one.
QString programVersion();

// Fixed paths on the update server.
extern const char* const versionFilePath;
extern const char* const installerFilePath;

// Where updates come from. Deployment configuration, read from the settings file:
// "UpdateHost", "UpdatePort" (default 21), "UpdateUser", "UpdatePassword".
struct UpdateServer
{
    QString host;
    int port = 21;
    QString user;
    QString password;

    static UpdateServer fromSettings();

    // False when no usable host or port is configured; the check is then skipped.
    bool isConfigured() const;
    // An FTP URL for a path on the server, carrying the credentials. Never show or log it.
    QUrl fileUrl(const QString& path) const;
};

// What the version file says: a leading dotted version and, on a later line,
// "sha256 <64 hex digits>" with the installer's digest.
struct PublishedVersion
{
    QVersionNumber version; // empty when the file does not start with a number
    QByteArray sha256;      // 32 raw bytes; empty when missing, malformed or given twice
};

// The largest version file accepted; anything longer is not a version file.
constexpr qint64 maxVersionFileSize = 64 * 1024;

PublishedVersion parseVersionFile(const QByteArray& bytes);

// True when published is greater than the program's version (the longer of two versions
// that share a prefix is the greater).
bool isNewerVersion(const QVersionNumber& published);

// Issues the GET for the version file; nullptr (nothing sent) when the server is not
// configured. Oversized answers are aborted.
QNetworkReply* requestVersionFile(QNetworkAccessManager* manager, const UpdateServer& server);

// Reads a finished version-file reply. Returns false on any network error or oversized answer.
// Does not release the reply.
bool readVersionReply(QNetworkReply* reply, PublishedVersion* published);
