#pragma once

#include "VersionFile.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

class QNetworkAccessManager;
class QNetworkReply;

// The program's own version, shown in the About dialog and compared with the published one.
QString programVersion();

// Fixed path of the version file on the update server; the files it names are fetched by name.
extern const char* const versionFilePath;

// Where updates come from. Deployment configuration, read from the settings file:
// "UpdateHost", "UpdatePort" (default 21), "UpdateUser", "UpdatePassword" (kept in the system
// keyring where there is one) and "UpdatePublicKeys" (keys trusted besides the publisher's).
struct UpdateServer
{
    QString host;
    int port = 21;
    QString user;
    QString password;
    QList<QByteArray> trustedKeys; // the publisher's and the configured ones

    static UpdateServer fromSettings();

    // False when no usable host or port is configured; the check is then skipped.
    bool isConfigured() const;
    // An FTP URL for a path on the server, carrying the credentials. Never show or log it.
    QUrl fileUrl(const QString& path) const;
};

// True when published is greater than the program's version (the longer of two versions
// that share a prefix is the greater).
bool isNewerVersion(const QVersionNumber& published);

// Offered only when signed, newer, and carrying a valid file for this platform: an older signed
// file replayed by the server is never newer.
bool isOfferedUpdate(const PublishedVersion& published);

// Issues the GET for the version file; nullptr (nothing sent) when the server is not
// configured. Oversized answers are aborted.
QNetworkReply* requestVersionFile(QNetworkAccessManager* manager, const UpdateServer& server);

// Reads and verifies a finished version-file reply against the server's trusted keys. Returns
// false on any network error or oversized answer. Does not release the reply.
bool readVersionReply(QNetworkReply* reply, const UpdateServer& server,
                      PublishedVersion* published);
