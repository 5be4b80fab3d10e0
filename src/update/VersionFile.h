#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVersionNumber>

// The published version file, signed by the publisher with Ed25519:
//
//   2.0.7.0
//   file linux-amd64 corvatex-audit_2.0.7.0_amd64.deb 18734592 <64 hex digits of SHA-256>
//   file windows CorvatexAuditSetup.exe 21233664 <64 hex digits of SHA-256>
//   signature <128 hex digits: detached Ed25519 signature>
//
// The signature covers exactly the bytes before the "signature" line, and that line is the last
// one. Lines end in LF. Lines of the signed part with another first word are ignored, so that a
// later format can add some; a platform named twice has no file.

// The largest version file accepted; anything longer is not a version file.
constexpr qint64 maxVersionFileSize = 64 * 1024;
// The largest installer or package a signed line may announce.
constexpr qint64 maxInstallerSize = Q_INT64_C(512) * 1024 * 1024;

constexpr int publicKeySize = 32;
constexpr int secretKeySize = 64;
constexpr int signatureSize = 64;

// One published file: what to fetch for a platform, and what it must be.
struct PublishedFile
{
    QString platform;
    QString name;      // a plain file name on the update server
    qint64 size = -1;  // exact size in bytes
    QByteArray sha256; // 32 raw bytes
    bool isValid() const { return !name.isEmpty() && size > 0 && sha256.size() == 32; }
};

struct PublishedVersion
{
    bool verified = false;  // the signature verified against a trusted key
    QVersionNumber version; // empty unless verified and well formed
    PublishedFile file;     // the file for the asked platform; invalid when there is none
};

// The Windows installer's fixed name on the update server.
constexpr const char* windowsInstallerName = "CorvatexAuditSetup.exe";

// The platform this build fetches updates for: "linux-<Debian architecture>", "windows", or
// empty where updates are not published.
QString updatePlatform();

// Whether name is acceptable as the file of platform (a plain name; on Linux the project's
// package name "corvatex-audit_<version>_<arch>.deb", on Windows the setup program).
bool isAcceptableFileName(const QString& platform, const QString& name);

// The publisher's compiled-in public keys (raw 32 bytes each).
QList<QByteArray> publisherPublicKeys();

// Parses keys written as 64 hex digits, separated by spaces or commas; bad entries are skipped.
QList<QByteArray> parsePublicKeys(const QStringList& texts);

// Verifies and reads a version file. Nothing of it counts unless its signature verifies
// against one of keys.
PublishedVersion parseVersionFile(const QByteArray& bytes, const QList<QByteArray>& keys,
                                  const QString& platform);

// Reads the signed part without any signature check (for the signing tool and fuzzing).
PublishedVersion parseSignedPart(const QByteArray& signedPart, const QString& platform);

// Publishing side.
QByteArray versionFileSignedPart(const QVersionNumber& version, const QList<PublishedFile>& files);
// Appends the signature line; empty when the secret key is not 64 bytes.
QByteArray signVersionFile(const QByteArray& signedPart, const QByteArray& secretKey);
// A fresh key pair; false when the library cannot be initialised.
bool makeKeyPair(QByteArray* publicKey, QByteArray* secretKey);
