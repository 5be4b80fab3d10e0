/*
 * Reads and writes the Ed25519-signed version file with libsodium. parseVersionFile refuses
 * oversized input and NUL bytes, splits the text at its last signature line and checks the
 * detached signature against each 32-byte key in turn. Only after a match does it hand the signed
 * bytes to parseSignedPart, which takes the version line and the one file line for the asked
 * platform. versionFileSignedPart and signVersionFile build the same layout, and every function
 * that calls libsodium goes through sodiumReady first.
 */
#include "update/VersionFile.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <sodium.h>

namespace {

// The publisher's keys, newest first. Rotating a key: add the new one here, publish with it once
// every installed program carries it, then drop the old one.
const char* const publisherKeysHex[] = {
    "40ff70a311365a52f6c411ee9fc8ed66aa54fb26ac1860b9dbc95c9c07e7c3ca",
};

// sodium_init runs once, on the first call, and the result is cached; only its -1 counts as
// failure, so a first and an already done initialisation both succeed.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Exactly digits characters, each 0-9 or a-f: "ab" passes for 2 digits, "AB" does not.
bool isLowerHex(const QByteArray& text, int digits)
{
    if (text.size() != digits)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

bool isHex(const QByteArray& text, int digits)
{
    return isLowerHex(text.toLower(), digits);
}

// Translates Qt's build architecture names to Debian ones (x86_64 to amd64, arm to armhf); other
// names pass through unchanged.
QString debianArchitecture()
{
    const QString cpu = QSysInfo::buildCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("amd64");
    if (cpu == QLatin1String("i386"))
        return QStringLiteral("i386");
    if (cpu == QLatin1String("arm64"))
        return QStringLiteral("arm64");
    if (cpu == QLatin1String("arm"))
        return QStringLiteral("armhf");
    return cpu;
}

} // namespace

QString updatePlatform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux-") + debianArchitecture();
#else
    return QString();
#endif
}

bool isAcceptableFileName(const QString& platform, const QString& name)
{
    // A leading letter or digit and at most 199 more from a set without slash or backslash, so the
    // name carries no directory part; ".." is refused on top of that.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]{0,199}$"));
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return false;
    if (platform == QLatin1String("windows"))
        return name == QLatin1String(windowsInstallerName);
    // The size test demands something between the 15-character prefix and the "_<arch>.deb"
    // suffix: for amd64 the suffix is 10 characters, so "corvatex-audit__amd64.deb", 25 long, is
    // refused.
    if (platform.startsWith(QLatin1String("linux-"))) {
        const QString arch = platform.mid(6);
        return !arch.isEmpty() && name.startsWith(QLatin1String("corvatex-audit_")) &&
               name.endsWith(QLatin1Char('_') + arch + QLatin1String(".deb")) &&
               name.size() > 15 + arch.size() + 5;
    }
    return false;
}

QList<QByteArray> publisherPublicKeys()
{
    QList<QByteArray> keys;
    for (const char* hex : publisherKeysHex)
        keys << QByteArray::fromHex(hex);
    return keys;
}

// Words split on whitespace, commas and semicolons; only words of exactly 64 hex digits, either
// case, become keys, and duplicates are kept.
QList<QByteArray> parsePublicKeys(const QStringList& texts)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    QList<QByteArray> keys;
    for (const QString& text : texts) {
        for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
            const QByteArray hex = word.toLatin1();
            if (isHex(hex, 2 * publicKeySize))
                keys << QByteArray::fromHex(hex);
        }
    }
    return keys;
}

PublishedVersion parseSignedPart(const QByteArray& signedPart, const QString& platform)
{
    PublishedVersion published;
    if (signedPart.size() > maxVersionFileSize || !signedPart.endsWith('\n'))
        return published;
    const QList<QByteArray> lines = signedPart.left(signedPart.size() - 1).split('\n');

    // The whole first line is the version: no suffix, no carriage return.
    int suffix = 0;
    const QString versionText = QString::fromLatin1(lines.first());
    // fromString stops at the first character it cannot read and reports that index in suffix: for
    // "2.0 beta" it stops at 3 of 8.
    const QVersionNumber version = QVersionNumber::fromString(versionText, &suffix);
    if (version.isNull() || suffix != versionText.size())
        return published;

    int found = 0;
    PublishedFile file;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines.at(i).split(' ');
        if (words.first() != "file")
            continue;
        if (words.size() != 5 || QString::fromLatin1(words.at(1)) != platform || platform.isEmpty())
            continue;
        // Counted before the size, hash and name checks, so a second line for this platform makes
        // found 2 even when it is malformed.
        ++found;
        PublishedFile candidate;
        candidate.platform = platform;
        candidate.name = QString::fromLatin1(words.at(2));
        bool sizeOk = false;
        // At most 12 digits and no sign keep the number far inside qint64; sizeOk reports a failed
        // conversion, and the value must lie in 1..maxInstallerSize.
        const QByteArray& sizeText = words.at(3);
        candidate.size =
            sizeText.size() <= 12 && !sizeText.startsWith('+') && !sizeText.startsWith('-')
                ? sizeText.toLongLong(&sizeOk)
                : -1;
        if (!sizeOk || candidate.size <= 0 || candidate.size > maxInstallerSize)
            continue;
        // 64 lower-case hex digits decode to the 32 bytes isValid requires.
        if (!isLowerHex(words.at(4), 64) || !isAcceptableFileName(platform, candidate.name))
            continue;
        candidate.sha256 = QByteArray::fromHex(words.at(4));
        file = candidate;
    }
    published.version = version;
    // Two lines for one platform are ambiguous: trust neither.
    if (found == 1 && file.isValid())
        published.file = file;
    return published;
}

PublishedVersion parseVersionFile(const QByteArray& bytes, const QList<QByteArray>& keys,
                                  const QString& platform)
{
    PublishedVersion none;
    // Any of these gives an unverified, empty result.
    if (bytes.size() > maxVersionFileSize || bytes.contains('\0') || !sodiumReady())
        return none;
    static const QByteArray marker = "\nsignature ";
    const int at = bytes.lastIndexOf(marker);
    if (at < 0)
        return none;
    const QByteArray signedPart = bytes.left(at + 1);
    QByteArray signatureLine = bytes.mid(at + marker.size());
    // One trailing LF is allowed; anything more after the 128 digits fails the length check.
    if (signatureLine.endsWith('\n'))
        signatureLine.chop(1);
    if (!isLowerHex(signatureLine, 2 * signatureSize))
        return none; // truncated, padded or followed by anything
    const QByteArray signature = QByteArray::fromHex(signatureLine);

    bool verified = false;
    for (const QByteArray& key : keys) {
        // libsodium reads exactly 32 key bytes, so keys of another length are skipped.
        if (key.size() != publicKeySize)
            continue;
        if (crypto_sign_verify_detached(
                reinterpret_cast<const unsigned char*>(signature.constData()),
                reinterpret_cast<const unsigned char*>(signedPart.constData()),
                static_cast<unsigned long long>(signedPart.size()),
                reinterpret_cast<const unsigned char*>(key.constData())) == 0) {
            verified = true;
            break;
        }
    }
    if (!verified)
        return none;
    // verified stays true even when the signed part is malformed and version comes back empty.
    PublishedVersion published = parseSignedPart(signedPart, platform);
    published.verified = true;
    return published;
}

QByteArray versionFileSignedPart(const QVersionNumber& version, const QList<PublishedFile>& files)
{
    QByteArray text = version.toString().toLatin1() + '\n';
    for (const PublishedFile& file : files) {
        text += "file " + file.platform.toLatin1() + ' ' + file.name.toLatin1() + ' ' +
                QByteArray::number(file.size) + ' ' + file.sha256.toHex() + '\n';
    }
    return text;
}

QByteArray signVersionFile(const QByteArray& signedPart, const QByteArray& secretKey)
{
    if (secretKey.size() != secretKeySize || !sodiumReady())
        return QByteArray();
    QByteArray signature(signatureSize, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(signedPart.constData()),
                         static_cast<unsigned long long>(signedPart.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    // toHex writes lower-case digits, as isLowerHex demands when reading; signedPart must end in
    // LF or the "\nsignature " marker is not found.
    return signedPart + "signature " + signature.toHex() + '\n';
}

bool makeKeyPair(QByteArray* publicKey, QByteArray* secretKey)
{
    if (!sodiumReady())
        return false;
    publicKey->resize(publicKeySize);
    secretKey->resize(secretKeySize);
    return crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey->data()),
                               reinterpret_cast<unsigned char*>(secretKey->data())) == 0;
}
