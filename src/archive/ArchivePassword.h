#pragma once

#include <QString>

#include <memory>

class QSettings;
class QUrl;

// The password of a PostgreSQL archive, kept in the desktop's keyring per address
// (user@host:port/database), never in Settings.ini.
class ArchiveSecretStore
{
public:
    enum class Result
    {
        Found,
        NotFound,
        Unavailable
    };
    virtual ~ArchiveSecretStore() = default;
    virtual Result read(const QString& account, QString* secret) = 0;
    // False when the secret could not be stored (no keyring, refused, timed out).
    virtual bool write(const QString& account, const QString& secret) = 0;
};

// Replaces the keyring (tests); an empty pointer restores the system keyring.
void setArchiveSecretStore(std::shared_ptr<ArchiveSecretStore> store);
std::shared_ptr<ArchiveSecretStore> archiveSecretStore();

// The keyring's password for the account (asked once per run), or empty.
QString readArchivePassword(const QString& account);

// "user@host:port/database" of a postgresql:// address; the socket folder of "?host=" counts as
// its host.
QString archiveAccount(const QUrl& url);

// What became of a password found in the "ArchiveUrl" setting.
enum class ArchivePasswordMove
{
    None,      // the address carries no password
    Moved,     // into the keyring; the setting holds the address without it now
    NoKeyring, // the keyring could not take it: the setting is left as it was
};
// Moves a password out of the setting into the keyring, and writes the address back without it.
ArchivePasswordMove moveArchivePassword(QSettings& settings);

// Keeps a password typed for the address in the keyring. False when there is no keyring: then
// it is not written anywhere, and the caller asks again next time.
bool storeArchivePassword(const QString& location, const QString& password);
