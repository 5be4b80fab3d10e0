#include "VersionCheck.h"

#include "Settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

const char* const versionFilePath = "updateCorvatexAudit";
const char* const installerFilePath = "CorvatexAuditSetup.exe";

QString programVersion()
{
    return QStringLiteral("2.0.6.0");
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
    server.password = settings.value(QStringLiteral("UpdatePassword")).toString();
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

PublishedVersion parseVersionFile(const QByteArray& bytes)
{
    PublishedVersion published;
    if (bytes.size() > maxVersionFileSize)
        return published;
    const int nul = bytes.indexOf('\0');
    const QString text = QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    published.version = QVersionNumber::fromString(text);

    const QStringList lines = text.split(QLatin1Char('\n'));
    int found = 0;
    QByteArray digest;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList words = lines.at(i).simplified().split(QLatin1Char(' '));
        if (words.size() != 2 || words.at(0) != QLatin1String("sha256"))
            continue;
        ++found;
        const QString& hex = words.at(1);
        bool allHex = hex.size() == 64;
        for (const QChar c : hex)
            allHex = allHex && QStringLiteral("0123456789abcdefABCDEF").contains(c);
        digest = allHex ? QByteArray::fromHex(hex.toLatin1()) : QByteArray();
    }
    // Two digest lines are ambiguous: trust neither.
    if (found == 1 && digest.size() == 32)
        published.sha256 = digest;
    return published;
}

bool isNewerVersion(const QVersionNumber& published)
{
    return QVersionNumber::compare(published, QVersionNumber::fromString(programVersion())) > 0;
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

bool readVersionReply(QNetworkReply* reply, PublishedVersion* published)
{
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    const QByteArray bytes = reply->read(maxVersionFileSize + 1);
    if (bytes.size() > maxVersionFileSize)
        return false;
    *published = parseVersionFile(bytes);
    return true;
}
