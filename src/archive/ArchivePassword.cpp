/*
 * Keeps the passwords of PostgreSQL archives in the desktop keyring through QtKeychain, with an
 * in-process cache guarded by a mutex. readArchivePassword tries the cache, then the store, which
 * is the injected one or else a fresh SystemKeyring, and caches only secrets it found;
 * storeArchivePassword caches only after the store accepted the write. moveArchivePassword takes a
 * password out of the ArchiveUrl setting that way and rewrites the setting only on success.
 * setArchiveSecretStore swaps the store and empties the cache, so no secret from the previous
 * store is served afterwards.
 */
#include "archive/ArchivePassword.h"

#include "audit/Settings.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// QtKeychain's header folder carries the Qt major version.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <qt6keychain/keychain.h>
#else
#include <qt5keychain/keychain.h>
#endif

namespace {

const QString keyringService = QStringLiteral("Corvatex Audit");
constexpr int keyringTimeoutMs = 5000;

bool hasSessionBus()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without a session bus the keyring cannot be reached on such systems; the address variable or
    // a bus socket in XDG_RUNTIME_DIR counts as one.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
#else
    return true;
#endif
}

// Runs a keychain job to its end or to the time-out, so that no keyring daemon holds us long.
bool runJob(QKeychain::Job* job, const QString& account,
            const std::function<void(QKeychain::Job*)>& onFinished)
{
    // The loop is the context of both the finish connection and the timer, so once runJob returns
    // both go with it, and a job finishing after the time-out no longer touches these locals or
    // the caller's; the auto-deleting job frees itself.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        onFinished(done);
        loop.quit();
    });
    QTimer::singleShot(keyringTimeoutMs, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    // No fallback to a store outside the keyring.
    job->setInsecureFallback(false);
    job->setKey(QStringLiteral("archive:") + account);
    job->start();
    // A job that finished inside start() skips the loop.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

class SystemKeyring : public ArchiveSecretStore
{
public:
    Result read(const QString& account, QString* secret) override
    {
        if (!hasSessionBus())
            return Result::Unavailable;
        // Stays Unavailable on a time-out or any error other than a missing entry.
        Result result = Result::Unavailable;
        runJob(new QKeychain::ReadPasswordJob(keyringService), account, [&](QKeychain::Job* job) {
            if (job->error() == QKeychain::NoError) {
                *secret = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
                result = Result::Found;
            } else if (job->error() == QKeychain::EntryNotFound) {
                result = Result::NotFound;
            }
        });
        return result;
    }

    bool write(const QString& account, const QString& secret) override
    {
        if (!hasSessionBus())
            return false;
        bool stored = false;
        auto* job = new QKeychain::WritePasswordJob(keyringService);
        job->setTextData(secret);
        runJob(job, account,
               [&](QKeychain::Job* done) { stored = done->error() == QKeychain::NoError; });
        return stored;
    }
};

std::shared_ptr<ArchiveSecretStore>& injectedStore()
{
    static std::shared_ptr<ArchiveSecretStore> store;
    return store;
}

// Passwords the keyring gave or took in this run: every archive task opens a connection of its
// own, and the keyring is asked (and may ask the user to unlock it) once.
struct Remembered
{
    QMutex mutex;
    QHash<QString, QString> secrets;
};

Remembered& remembered()
{
    static Remembered cache;
    return cache;
}

bool isPostgres(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

} // namespace

void setArchiveSecretStore(std::shared_ptr<ArchiveSecretStore> store)
{
    injectedStore() = std::move(store);
    const QMutexLocker lock(&remembered().mutex);
    remembered().secrets.clear();
}

// The mutex is released while the store is asked, so other threads wait for the cache and not for
// a keyring job of up to 5000 ms; two threads may then ask for the same account. Only found
// secrets are cached, so a missing one is asked again on each call.
QString readArchivePassword(const QString& account)
{
    {
        const QMutexLocker lock(&remembered().mutex);
        const auto found = remembered().secrets.constFind(account);
        if (found != remembered().secrets.cend())
            return *found;
    }
    QString secret;
    if (archiveSecretStore()->read(account, &secret) != ArchiveSecretStore::Result::Found)
        return QString();
    const QMutexLocker lock(&remembered().mutex);
    remembered().secrets.insert(account, secret);
    return secret;
}

// SystemKeyring keeps no state, so a fresh one per call behaves like a shared one.
std::shared_ptr<ArchiveSecretStore> archiveSecretStore()
{
    std::shared_ptr<ArchiveSecretStore> store = injectedStore();
    return store ? store : std::make_shared<SystemKeyring>();
}

QString archiveAccount(const QUrl& url)
{
    QString host = url.host();
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    QString database = url.path();
    if (database.startsWith(QLatin1Char('/')))
        database.remove(0, 1);
    return QStringLiteral("%1@%2:%3/%4")
        .arg(url.userName(), host, QString::number(url.port(5432)), database);
}

ArchivePasswordMove moveArchivePassword(QSettings& settings)
{
    const QString location = readSetting(settings, Setting::archiveUrl).trimmed();
    if (!isPostgres(location))
        return ArchivePasswordMove::None;
    QUrl url(location);
    const QString password = url.password();
    if (!url.isValid() || password.isEmpty())
        return ArchivePasswordMove::None;
    // Stored before the setting is touched, so a refused keyring leaves the password where it was
    // instead of losing it.
    if (!storeArchivePassword(location, password))
        return ArchivePasswordMove::NoKeyring;
    url.setPassword(QString());
    settings.setValue(Setting::archiveUrl.key(), url.toString());
    // Written to disk now, so the setting file does not keep the old address with its password
    // until a later save.
    settings.sync();
    return ArchivePasswordMove::Moved;
}

bool storeArchivePassword(const QString& location, const QString& password)
{
    const QUrl url(location);
    if (!isPostgres(location) || !url.isValid() ||
        !archiveSecretStore()->write(archiveAccount(url), password))
        return false;
    const QMutexLocker lock(&remembered().mutex);
    remembered().secrets.insert(archiveAccount(url), password);
    return true;
}
