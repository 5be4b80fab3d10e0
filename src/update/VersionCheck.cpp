#include "VersionCheck.h"

#include "Settings.h"
#include "UpdatePassword.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

const char* const versionFilePath = "updateCorvatexAudit";

QString programVersion()
{
    // The project version: the package, both programs and the update check agree on it.
    return QStringLiteral(CORVATEX_VERSION);
}

UpdateServer UpdateServer::fromSettings()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    UpdateServer server;
    server.host = settings.value(QStringLiteral("UpdateHost")).toString().trimmed();
    bool ok = false;
    const int port = settings.value(QStringLiteral("UpdatePort"), 21).toInt(&ok);
    server.port = ok ? port : -1;
    server.user = settings.value(QStringLiteral("UpdateUser")).toString();
    server.trustedKeys = publisherPublicKeys();
    server.trustedKeys +=
        parsePublicKeys(settings.value(QStringLiteral("UpdatePublicKeys")).toStringList());
    // Without a server there is nothing to log in to: the keyring is left alone.
    if (!server.host.isEmpty())
        server.password = readUpdatePassword(settings);
    return server;
}

bool UpdateServer::isConfigured() const
{
    if (host.isEmpty() || port < 1 || port > 65535)
        return false;
    const QUrl url = fileUrl(QString::fromLatin1(versionFilePath));
    return url.isValid() && !url.host().isEmpty();
}

QUrl UpdateServer::fileUrl(const QString& path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    if (!user.isEmpty()) {
        url.setUserName(user, QUrl::DecodedMode);
        url.setPassword(password, QUrl::DecodedMode);
    }
    url.setPath(QLatin1Char('/') + path);
    return url;
}

bool isNewerVersion(const QVersionNumber& published)
{
    return QVersionNumber::compare(published, QVersionNumber::fromString(programVersion())) > 0;
}

bool isOfferedUpdate(const PublishedVersion& published)
{
    return published.verified && published.file.isValid() && isNewerVersion(published.version);
}

QNetworkReply* requestVersionFile(QNetworkAccessManager* manager, const UpdateServer& server)
{
    if (!manager || !server.isConfigured())
        return nullptr;
    QNetworkReply* reply =
        manager->get(QNetworkRequest(server.fileUrl(QString::fromLatin1(versionFilePath))));
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64 total) {
                         if (received > maxVersionFileSize || total > maxVersionFileSize)
                             reply->abort();
                     });
    return reply;
}

bool readVersionReply(QNetworkReply* reply, const UpdateServer& server, PublishedVersion* published)
{
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    const QByteArray bytes = reply->read(maxVersionFileSize + 1);
    if (bytes.size() > maxVersionFileSize)
        return false;
    *published = parseVersionFile(bytes, server.trustedKeys, updatePlatform());
    return true;
}
