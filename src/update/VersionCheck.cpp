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
    server.host = readSetting(settings, Setting::updateHost).trimmed();
    // A stored port that is not a number leaves the check unconfigured (isConfigured() also
    // refuses one out of range) rather than trying the default.
    server.port = settings.contains(Setting::updatePort.key())
                      ? readSetting(settings, IntSetting{Setting::updatePort.name, -1})
                      : Setting::updatePort.defaultValue;
    server.user = readSetting(settings, Setting::updateUser);
    server.trustedKeys = publisherPublicKeys();
    server.trustedKeys +=
        parsePublicKeys(settings.value(Setting::updatePublicKeys.key()).toStringList());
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
