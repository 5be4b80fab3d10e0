/*
 * Returns the update password, preferring one still kept in the settings file and moving it into a
 * secret store, otherwise reading it from that store. The store is the injected one when set, else
 * the system keyring through QtKeychain. SystemKeyring runs each QtKeychain job synchronously in a
 * local event loop capped at five seconds. On Unix other than macOS it reports the keyring
 * unavailable when no session bus can be found, without starting a job.
 */
#include "update/UpdatePassword.h"

#include "audit/Settings.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <functional>

// QtKeychain's header folder carries the Qt major version.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <qt6keychain/keychain.h>
#else
#include <qt5keychain/keychain.h>
#endif

namespace {

const QString passwordKey = Setting::updatePassword.key();
const QString keyringService = QStringLiteral("Corvatex Audit");
// After this many milliseconds runJob gives up: read then reports Unavailable and write reports
// false.
constexpr int keyringTimeoutMs = 5000;

bool hasSessionBus()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // The bus's usual place when the variable is not passed on.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
#else
    return true;
#endif
}

// Runs a keychain job to its end or to the time-out; false on time-out.
bool runJob(QKeychain::Job* job, const std::function<void(QKeychain::Job*)>& onFinished)
{
    QEventLoop loop;
    bool finished = false;
    // The loop is the connection's context: a job finishing after the time-out reaches nothing.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        onFinished(done);
        loop.quit();
    });
    QTimer::singleShot(keyringTimeoutMs, &loop, &QEventLoop::quit);
    // The job deletes itself once it finishes, so nothing here deletes it, even after a time-out.
    job->setAutoDelete(true);
    // No plain-text fallback storage is used when the keyring refuses.
    job->setInsecureFallback(false);
    job->setKey(passwordKey);
    job->start();
    // A job that finished inside start() has already called quit, which does nothing before exec,
    // so entering the loop then would wait for the whole time-out.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

class SystemKeyring : public UpdateSecretStore
{
public:
    Result read(QString* secret) override
    {
        if (!hasSessionBus())
            return Result::Unavailable;
        // Starting at Unavailable means a time-out or any error other than EntryNotFound ends as
        // Unavailable.
        Result result = Result::Unavailable;
        runJob(new QKeychain::ReadPasswordJob(keyringService), [&](QKeychain::Job* job) {
            if (job->error() == QKeychain::NoError) {
                *secret = static_cast<QKeychain::ReadPasswordJob*>(job)->textData();
                result = Result::Found;
            } else if (job->error() == QKeychain::EntryNotFound) {
                result = Result::NotFound;
            }
        });
        return result;
    }

    bool write(const QString& secret) override
    {
        if (!hasSessionBus())
            return false;
        bool stored = false;
        auto* job = new QKeychain::WritePasswordJob(keyringService);
        job->setTextData(secret);
        runJob(job, [&](QKeychain::Job* done) { stored = done->error() == QKeychain::NoError; });
        return stored;
    }
};

std::shared_ptr<UpdateSecretStore>& injectedStore()
{
    static std::shared_ptr<UpdateSecretStore> store;
    return store;
}

} // namespace

std::unique_ptr<UpdateSecretStore> makeSystemKeyring()
{
    return std::make_unique<SystemKeyring>();
}

void setUpdateSecretStore(std::shared_ptr<UpdateSecretStore> store)
{
    injectedStore() = std::move(store);
}

QString readUpdatePassword(QSettings& settings)
{
    // Holds its own reference, so the store stays alive for this call even if it is replaced
    // meanwhile.
    std::shared_ptr<UpdateSecretStore> store = injectedStore();
    if (!store)
        store = makeSystemKeyring();
    if (settings.contains(passwordKey)) {
        const QString password = settings.value(passwordKey).toString();
        // The file's password is the one the administrator set last: it replaces the keyring's.
        if (store->write(password)) {
            settings.remove(passwordKey);
            // Writes the removal to disk at once instead of waiting for the settings object to be
            // destroyed.
            settings.sync();
        }
        return password;
    }
    QString secret;
    if (store->read(&secret) == UpdateSecretStore::Result::Found)
        return secret;
    // Empty when the file has no password and the store reports NotFound or Unavailable.
    return QString();
}
