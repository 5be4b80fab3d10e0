#pragma once

#include <QString>

#include <memory>

class QSettings;

// Where "UpdatePassword" is kept when the machine has a keyring.
class UpdateSecretStore
{
public:
    enum class Result
    {
        Found,
        NotFound,
        Unavailable
    };
    virtual ~UpdateSecretStore() = default;
    virtual Result read(QString* secret) = 0;
    // False when the secret could not be stored (no keyring, refused, timed out).
    virtual bool write(const QString& secret) = 0;
};

// The system keyring through QtKeychain. Unavailable without a session bus, and every call gives
// up after a few seconds, so a machine without a keyring daemon never waits long.
std::unique_ptr<UpdateSecretStore> makeSystemKeyring();

// Replaces the store used by readUpdatePassword; an empty pointer restores the system keyring.
void setUpdateSecretStore(std::shared_ptr<UpdateSecretStore> store);

// The update password: a password still in the settings file is moved into the keyring (and
// removed from the file once the keyring holds it); otherwise the keyring's. On a machine without
// a keyring the file's password is used where it is. Never shown or logged.
QString readUpdatePassword(QSettings& settings);
