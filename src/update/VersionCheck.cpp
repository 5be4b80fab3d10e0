#include "update/VersionCheck.h"

#include "audit/Settings.h"
#include "update/UpdatePassword.h"

#include "audit/IniSettings.h"
#include "update/UpdateTransfer.h"

#include <QSettings>

const char* const versionFilePath = "updateCorvatexAudit";

QString programVersion()
{
    // The project version: the package, both programs and the update check agree on it.
    return QStringLiteral(CORVATEX_VERSION);
}

UpdateServer UpdateServer::fromSettings()
{
    IniSettings settings(settingsFilePath());
    UpdateServer server;
    server.host = readSetting(settings, Setting::updateHost).trimmed();
    // A stored TLS mode that is not one of the three leaves the check unconfigured: a typing
    // error must not mean plain FTP.
    server.tls = settings.contains(Setting::updateTls.key())
                     ? readSetting(settings, IntSetting{Setting::updateTls.name, -1, 0, 2})
                     : Setting::updateTls.defaultValue;
    const int defaultPort =
        server.tls == int(UpdateTls::Implicit) ? 990 : Setting::updatePort.defaultValue;
    // A stored port that is not a number leaves the check unconfigured (isConfigured() also
    // refuses one out of range) rather than trying the default.
    server.port = settings.contains(Setting::updatePort.key())
                      ? readSetting(settings, IntSetting{Setting::updatePort.name, -1})
                      : defaultPort;
    server.caFile = readSetting(settings, Setting::updateCaFile).trimmed();
    server.timeoutSeconds = readSetting(settings, Setting::updateTimeout);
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
    if (host.isEmpty() || port < 1 || port > 65535 || tls < int(UpdateTls::None) ||
        tls > int(UpdateTls::Implicit))
        return false;
    const QUrl url = fileUrl(QString::fromLatin1(versionFilePath));
    return url.isValid() && !url.host().isEmpty();
}

QUrl UpdateServer::fileUrl(const QString& path) const
{
    QUrl url;
    url.setScheme(tls == int(UpdateTls::Implicit) ? QStringLiteral("ftps") : QStringLiteral("ftp"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + path);
    return url;
}

TransferRequest UpdateServer::request(const QString& path, qint64 maxBytes) const
{
    TransferRequest request;
    request.url = fileUrl(path);
    request.user = user;
    request.password = password;
    request.requireTls = tls == int(UpdateTls::Explicit);
    request.caFile = caFile;
    request.maxBytes = maxBytes;
    const int timeoutMs = qBound(1, timeoutSeconds, 600) * 1000;
    request.connectTimeoutMs = timeoutMs;
    request.stallTimeoutMs = timeoutMs;
    return request;
}

bool isNewerVersion(const QVersionNumber& published)
{
    return QVersionNumber::compare(published, QVersionNumber::fromString(programVersion())) > 0;
}

bool isOfferedUpdate(const PublishedVersion& published)
{
    return published.verified && published.file.isValid() && isNewerVersion(published.version);
}

VersionFetch::VersionFetch(const UpdateServer& server, QObject* parent)
    : QObject(parent), m_server(server)
{
}

bool VersionFetch::start()
{
    if (!m_server.isConfigured() || m_transfer)
        return false;
    TransferRequest request =
        m_server.request(QString::fromLatin1(versionFilePath), maxVersionFileSize);
    // A few kilobytes: a server still trickling them after three time-outs is not answering.
    request.totalTimeoutMs = 3 * request.stallTimeoutMs;
    m_bytes = std::make_shared<QByteArray>();
    m_transfer = new UpdateTransfer(this);
    connect(m_transfer, &UpdateTransfer::finished, this, &VersionFetch::transferFinished);
    m_transfer->start(request, [bytes = m_bytes](const char* data, qint64 size) {
        bytes->append(data, static_cast<int>(size)); // the transport keeps within the cap
        return true;
    });
    return true;
}

void VersionFetch::transferFinished(TransferResult result)
{
    m_answer = readVersionAnswer(result, *m_bytes, m_server, &m_published);
    m_bytes.reset();
    emit finished();
}

VersionAnswer readVersionAnswer(TransferResult result, const QByteArray& bytes,
                                const UpdateServer& server, PublishedVersion* published)
{
    *published = PublishedVersion();
    switch (result) {
    case TransferResult::Done:
        break;
    case TransferResult::TooLarge:
        return VersionAnswer::Unverified; // no version file is that long
    case TransferResult::TimedOut:
        return VersionAnswer::TimedOut;
    default:
        return VersionAnswer::NoAnswer;
    }
    if (bytes.size() > maxVersionFileSize)
        return VersionAnswer::Unverified;
    *published = parseVersionFile(bytes, server.trustedKeys, updatePlatform());
    return published->verified ? VersionAnswer::Verified : VersionAnswer::Unverified;
}
