// corvatex-sign: the publisher's side of the update check.
//
//   corvatex-sign keygen SECRET-KEY-FILE
//   corvatex-sign public SECRET-KEY-FILE
//   corvatex-sign sign SECRET-KEY-FILE VERSION OUTPUT PACKAGE-FILE...

#include "update/VersionFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "corvatex-sign: %s\n", qPrintable(text));
}

int usage()
{
    std::fprintf(stderr, "usage: corvatex-sign keygen SECRET-KEY-FILE\n"
                         "       corvatex-sign public SECRET-KEY-FILE\n"
                         "       corvatex-sign sign SECRET-KEY-FILE VERSION OUTPUT PACKAGE...\n");
    return 2;
}

// Reads at most twice the expected hex length, so a trailing newline can be trimmed while extra
// content still makes the hex too long and fails the check below.
bool readSecretKey(const QString& path, QByteArray* secretKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    const QByteArray hex = file.read(4 * secretKeySize).trimmed();
    *secretKey = QByteArray::fromHex(hex);
    // Both sizes are checked because QByteArray::fromHex skips characters that are not hex digits;
    // a file with stray letters could give the right byte count from the wrong text.
    if (hex.size() != 2 * secretKeySize || secretKey->size() != secretKeySize) {
        say(QStringLiteral("%1 is not a secret key file").arg(path));
        return false;
    }
    return true;
}

// The public half is the second half of a libsodium Ed25519 secret key.
QByteArray publicHalf(const QByteArray& secretKey)
{
    return secretKey.right(publicKeySize);
}

// Writes the new secret key as one hex line, prints the matching public key in hex on stdout, and
// exits with 1 on any failure (usage mistakes give 2).
int keygen(const QString& path)
{
    QByteArray publicKey;
    QByteArray secretKey;
    if (!makeKeyPair(&publicKey, &secretKey)) {
        say(QStringLiteral("cannot make a key pair"));
        return 1;
    }
    QFile file(path);
    // Never overwrite a key: a lost publisher key strands every installed program.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        say(QStringLiteral("cannot create %1 (does it exist already?)").arg(path));
        return 1;
    }
    // Permissions are narrowed before the key is written, so the secret never sits in a file
    // readable by others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = secretKey.toHex() + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        // The partial file is removed because the NewOnly open above would otherwise refuse a
        // retry at the same path.
        file.close();
        file.remove();
        say(QStringLiteral("cannot write %1").arg(path));
        return 1;
    }
    // Only the public key goes to stdout and every message goes to stderr, so the key can be
    // captured cleanly.
    std::printf("%s\n", publicKey.toHex().constData());
    return 0;
}

int printPublic(const QString& path)
{
    QByteArray secretKey;
    if (!readSecretKey(path, &secretKey))
        return 1;
    std::printf("%s\n", publicHalf(secretKey).toHex().constData());
    return 0;
}

// Derives the platform from the file name and fills in the size and SHA-256 of the contents. For
// example, corvatex-audit_1.4-2_amd64.deb with version 1.4 splits into three parts, passes because
// 1.4-2 starts with "1.4-", and becomes platform linux-amd64. Version 1.40 would not match 1.4,
// because the prefix needs the dash.
bool describePackage(const QString& path, const QString& version, PublishedFile* file)
{
    const QFileInfo info(path);
    file->name = info.fileName();
    if (file->name == QLatin1String(windowsInstallerName)) {
        file->platform = QStringLiteral("windows");
    } else {
        // corvatex-audit_<version>_<arch>.deb
        const QStringList parts = file->name.split(QLatin1Char('_'));
        if (parts.size() != 3 || !parts.at(2).endsWith(QLatin1String(".deb"))) {
            say(QStringLiteral("%1: not corvatex-audit_<version>_<arch>.deb or "
                               "CorvatexAuditSetup.exe")
                    .arg(path));
            return false;
        }
        const QString packageVersion = parts.at(1);
        if (packageVersion != version && !packageVersion.startsWith(version + QLatin1Char('-'))) {
            say(QStringLiteral("%1: package version is not %2").arg(path, version));
            return false;
        }
        file->platform = QStringLiteral("linux-") + parts.at(2).chopped(4);
    }
    // Uses the program's own rule, so nothing is signed that an installed program would refuse.
    if (!isAcceptableFileName(file->platform, file->name)) {
        say(QStringLiteral("%1: file name not accepted by the program").arg(path));
        return false;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    // The size is checked before hashing, so an oversized package is rejected without being read.
    file->size = in.size();
    if (file->size <= 0 || file->size > maxInstallerSize) {
        say(QStringLiteral("%1: empty or larger than the program accepts").arg(path));
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) {
        say(QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    file->sha256 = hash.result();
    return true;
}

// Receives the key file, version, output path and packages. Nothing is written until every package
// is described and the signed text reads back.
int sign(const QStringList& args)
{
    QByteArray secretKey;
    if (!readSecretKey(args.at(0), &secretKey))
        return 1;
    const QVersionNumber version = QVersionNumber::fromString(args.at(1));
    // The round trip rejects text that QVersionNumber parses only in part or normalises. For
    // example, 1.2.0a parses as 1.2.0 and 01.2 prints as 1.2, so neither matches its input.
    if (version.isNull() || version.toString() != args.at(1)) {
        say(QStringLiteral("%1 is not a dotted version number").arg(args.at(1)));
        return 1;
    }
    QList<PublishedFile> files;
    QSet<QString> platforms;
    for (int i = 3; i < args.size(); ++i) {
        PublishedFile file;
        if (!describePackage(args.at(i), args.at(1), &file))
            return 1;
        // A platform may appear only once, since the program looks up its file in the version file
        // by platform.
        if (platforms.contains(file.platform)) {
            say(QStringLiteral("two files for %1").arg(file.platform));
            return 1;
        }
        platforms.insert(file.platform);
        files << file;
    }
    const QByteArray text = signVersionFile(versionFileSignedPart(version, files), secretKey);
    // Read it back as the program will before anything is published.
    for (const PublishedFile& file : qAsConst(files)) {
        // The text is checked with the public half, one platform at a time, the same way a client
        // would check it.
        const PublishedVersion check =
            parseVersionFile(text, {publicHalf(secretKey)}, file.platform);
        if (!check.verified || check.version != version || check.file.sha256 != file.sha256) {
            say(QStringLiteral("the signed file does not read back"));
            return 1;
        }
    }
    // QSaveFile replaces the output only on commit, so a failed write leaves any earlier version
    // file untouched.
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        say(QStringLiteral("cannot write %1").arg(args.at(2)));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("keygen"))
        return keygen(args.at(1));
    if (args.size() == 2 && args.at(0) == QLatin1String("public"))
        return printPublic(args.at(1));
    // At least five arguments means sign needs one or more packages; any other shape falls through
    // to usage, which exits with 2.
    if (args.size() >= 5 && args.at(0) == QLatin1String("sign"))
        return sign(args.mid(1));
    return usage();
}
