/*
 * Tests the update check's functions that work without a network. These parse and verify the
 * signed version file, compare versions, parse public keys and accept installer file names. Others
 * read the update server from the settings file, build a TransferRequest and store the update
 * password in a keyring or the file. Key pairs are made fresh on each run, and files are signed
 * with signVersionFile. parseVersionFile then accepts the trusted and rotated keys, while the
 * stranger key and the built-in publisher keys must reject them. init deletes the settings file
 * and installs an unavailable FakeKeyring before every test, so each test starts unconfigured;
 * initTestCase switches QStandardPaths to its test mode.
 */
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "update/UpdatePassword.h"
#include "update/VersionCheck.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void versionFile_data();
    void versionFile();
    void versionComparison_data();
    void versionComparison();
    void publicKeys();
    void fileNames_data();
    void fileNames();
    void serverFromSettings_data();
    void serverFromSettings();
    void requestKeepsCredentialsApart_data();
    void requestKeepsCredentialsApart();
    void passwordStaysInIniWithoutKeyring();
    void passwordMovesIntoKeyring();
    void systemKeyringWithoutSessionBus();
    void trustedKeysFromSettings();
};

namespace {

// A keyring in memory; "available" false behaves as a machine without one.
class FakeKeyring : public UpdateSecretStore
{
public:
    explicit FakeKeyring(bool available) : m_available(available) {}
    // Counts every call, even those that report Unavailable or NotFound; secret is left untouched
    // unless the result is Found.
    Result read(QString* secret) override
    {
        ++reads;
        if (!m_available)
            return Result::Unavailable;
        if (!m_has)
            return Result::NotFound;
        *secret = m_secret;
        return Result::Found;
    }
    // When unavailable, nothing is stored and false is returned, but the attempt is still counted.
    bool write(const QString& secret) override
    {
        ++writes;
        if (!m_available)
            return false;
        m_secret = secret;
        m_has = true;
        return true;
    }
    // Empty while nothing has been written successfully.
    QString stored() const { return m_has ? m_secret : QString(); }
    int reads = 0;
    int writes = 0;

private:
    bool m_available;
    bool m_has = false;
    QString m_secret;
};

const QString secretPassword = QStringLiteral("s3vs8iKbvqo2bj05");

// Writes a configured host and user. An empty password leaves the UpdatePassword key out entirely,
// rather than writing it empty.
void writeServerSettings(const QString& password)
{
    IniSettings settings(settingsFilePath());
    settings.setValue(QStringLiteral("UpdateHost"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("UpdateUser"), QStringLiteral("tech"));
    if (!password.isEmpty())
        settings.setValue(QStringLiteral("UpdatePassword"), password);
}

// Raw file bytes, empty if the file does not exist; the tests use them to see whether the password
// still sits in the file.
QByteArray settingsFileBytes()
{
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestVersionCheck::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Runs before every test function. Removing the file means every test starts with no server
// configured.
void TestVersionCheck::init()
{
    QFile::remove(settingsFilePath());
    // Never the machine's own keyring in a test.
    setUpdateSecretStore(std::make_shared<FakeKeyring>(false));
}

// 64 hex digits, which is 32 bytes once decoded, matching the sha256 field of a file line.
static const QByteArray digestHex =
    "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

namespace {

struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};

// Each call makes a new key pair, so no private key is kept anywhere between runs.
KeyPair throwawayKeys()
{
    KeyPair pair;
    makeKeyPair(&pair.publicKey, &pair.secretKey);
    return pair;
}

// Both trusted and rotated are passed to parseVersionFile as accepted keys; stranger never is.
const KeyPair trusted = throwawayKeys();
const KeyPair rotated = throwawayKeys();
const KeyPair stranger = throwawayKeys();

// The architecture is whatever follows the first '-' of the platform, so "linux-amd64" gives
// "amd64"; with no '-', indexOf gives -1, the offset becomes 0, and the whole platform string is
// used.
QByteArray debName()
{
    const QString platform = updatePlatform();
    return "corvatex-audit_2.0.7.0_" +
           platform.mid(platform.indexOf(QLatin1Char('-')) + 1).toLatin1() + ".deb";
}

// Builds "file <platform> <name> <size> <digest>\n"; with the defaults the line is valid for the
// running platform.
QByteArray fileLine(const QByteArray& name = debName(), const QByteArray& size = "4096",
                    const QByteArray& digest = digestHex)
{
    return "file " + updatePlatform().toLatin1() + ' ' + name + ' ' + size + ' ' + digest + '\n';
}

QByteArray signedBy(const KeyPair& keys, const QByteArray& signedPart)
{
    return signVersionFile(signedPart, keys.secretKey);
}

// A trusted and well-formed file, with a change made after signing.
QByteArray tampered(QByteArray file, const QByteArray& from, const QByteArray& to)
{
    return file.replace(from, to);
}

} // namespace

// version is empty when the file is not verified or its version line is rejected; offered needs a
// verified, newer version with a valid file.
void TestVersionCheck::versionFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<bool>("offered");

    // The reference file; several rows below derive their bytes from it.
    const QByteArray good = signedBy(trusted, "2.0.7.0\n" + fileLine());
    QTest::newRow("signed, newer") << good << true << "2.0.7.0" << true << true;
    QTest::newRow("signed by the second trusted key")
        << signedBy(rotated, "2.0.7.0\n" + fileLine()) << true << "2.0.7.0" << true << true;
    // Removing the last byte of the signed output must still verify.
    QTest::newRow("no final line end") << good.chopped(1) << true << "2.0.7.0" << true << true;
    QTest::newRow("other platforms and future lines ignored")
        << signedBy(trusted, "2.1\nfile windows CorvatexAuditSetup.exe 10 " + digestHex +
                                 "\nnotes anything\n" + fileLine())
        << true << "2.1" << true << true;
    QTest::newRow("signed, equal (replayed)")
        << signedBy(trusted, "2.0.6.0\n" + fileLine()) << true << "2.0.6.0" << true << false;
    QTest::newRow("signed, older (replayed)")
        << signedBy(trusted, "2.0.5.9\n" + fileLine()) << true << "2.0.5.9" << true << false;
    QTest::newRow("signed, shorter")
        << signedBy(trusted, "2.0.6\n" + fileLine()) << true << "2.0.6" << true << false;
    // A verified version without a line for this platform gives no file, and so no offer.
    QTest::newRow("signed, no line for this platform")
        << signedBy(trusted, "2.0.7.0\nfile windows CorvatexAuditSetup.exe 10 " + digestHex + "\n")
        << true << "2.0.7.0" << false << false;
    // Two lines for one platform make the choice ambiguous, so neither is taken.
    QTest::newRow("signed, platform twice")
        << signedBy(trusted, "2.0.7.0\n" + fileLine() + fileLine()) << true << "2.0.7.0" << false
        << false;
    QTest::newRow("signed, path in the name")
        << signedBy(trusted, "2.0.7.0\n" + fileLine("../" + debName())) << true << "2.0.7.0"
        << false << false;
    QTest::newRow("signed, not a package") << signedBy(trusted, "2.0.7.0\n" + fileLine("setup.sh"))
                                           << true << "2.0.7.0" << false << false;
    // The size limit is maxInstallerSize itself; one byte more rejects the line.
    QTest::newRow("signed, huge size")
        << signedBy(trusted,
                    "2.0.7.0\n" + fileLine(debName(), QByteArray::number(maxInstallerSize + 1)))
        << true << "2.0.7.0" << false << false;
    QTest::newRow("signed, size zero") << signedBy(trusted, "2.0.7.0\n" + fileLine(debName(), "0"))
                                       << true << "2.0.7.0" << false << false;
    QTest::newRow("signed, size with sign")
        << signedBy(trusted, "2.0.7.0\n" + fileLine(debName(), "+4096")) << true << "2.0.7.0"
        << false << false;
    QTest::newRow("signed, short digest")
        << signedBy(trusted, "2.0.7.0\n" + fileLine(debName(), "4096", digestHex.left(63))) << true
        << "2.0.7.0" << false << false;
    // A version line that is not purely numeric rejects the whole version, even though the
    // signature verifies.
    QTest::newRow("signed, version with a suffix")
        << signedBy(trusted, "2.0.7.0 beta\n" + fileLine()) << true << "" << false << false;
    QTest::newRow("signed, CRLF") << signedBy(trusted, "2.0.7.0\r\n" + fileLine()) << true << ""
                                  << false << false;

    // From here on every row fails verification, and then nothing of the content is reported: no
    // version, no file.
    QTest::newRow("unsigned") << "2.0.7.0\n" + fileLine() << false << "" << false << false;
    QTest::newRow("old format") << "2.0.7.0\nsha256 " + digestHex + "\n"
                                << false << "" << false << false;
    QTest::newRow("unknown key") << signedBy(stranger, "2.0.7.0\n" + fileLine()) << false << ""
                                 << false << false;
    QTest::newRow("version changed after signing")
        << tampered(good, "2.0.7.0\n", "2.0.8.0\n") << false << "" << false << false;
    // Changing any signed byte, here the digest, must break the signature.
    QTest::newRow("digest changed after signing")
        << tampered(good, digestHex, QByteArray(64, 'a')) << false << "" << false << false;
    // Bytes appended after a valid signature must not verify.
    QTest::newRow("line added after the signature")
        << good + fileLine(debName(), "4096", QByteArray(64, 'a')) << false << "" << false << false;
    QTest::newRow("truncated signature")
        << good.left(good.size() - 3) << false << "" << false << false;
    // Upper-casing the tail that holds the signature must fail, so only the exact form written by
    // signVersionFile is accepted.
    QTest::newRow("signature in upper case")
        << good.left(good.size() - 129) + good.right(129).toUpper() << false << "" << false
        << false;
    QTest::newRow("NUL before the signature")
        << signedBy(trusted, "2.0.7.0\n" + fileLine() + QByteArray(1, '\0') + "\n") << false << ""
        << false << false;
    // Padding that pushes the file past maxVersionFileSize is rejected even with a valid
    // signature.
    QTest::newRow("oversized") << signedBy(trusted, "2.0.7.0\n" + fileLine() +
                                                        QByteArray(maxVersionFileSize, ' ') + "\n")
                               << false << "" << false << false;
    QTest::newRow("garbage") << QByteArray("<html>not found</html>") << false << "" << false
                             << false;
    QTest::newRow("empty") << QByteArray() << false << "" << false << false;
}

void TestVersionCheck::versionFile()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, verified);
    QFETCH(QString, version);
    QFETCH(bool, hasFile);
    QFETCH(bool, offered);

    // An empty platform would make debName and every platform match meaningless.
    QVERIFY(!updatePlatform().isEmpty());
    const PublishedVersion published =
        parseVersionFile(file, {trusted.publicKey, rotated.publicKey}, updatePlatform());
    QCOMPARE(published.verified, verified);
    QCOMPARE(published.version.toString(), version);
    QCOMPARE(published.file.isValid(), hasFile);
    if (hasFile) {
        QCOMPARE(published.file.name, QString::fromLatin1(debName()));
        QCOMPARE(published.file.size, qint64(4096));
        QCOMPARE(published.file.sha256, QByteArray::fromHex(digestHex));
    }
    // isOfferedUpdate combines verification, the version comparison and the file's validity, as
    // the data rows spell out.
    QCOMPARE(isOfferedUpdate(published), offered);
    // The publisher's own key never verifies what a throwaway key signed.
    QVERIFY(!parseVersionFile(file, publisherPublicKeys(), updatePlatform()).verified);
}

void TestVersionCheck::versionComparison_data()
{
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("newer");

    QTest::newRow("newer last segment") << "2.0.6.1" << true;
    QTest::newRow("newer minor") << "2.1" << true;
    QTest::newRow("longer") << "2.0.6.0.1" << true;
    QTest::newRow("equal") << "2.0.6.0" << false;
    QTest::newRow("older") << "2.0.5.9" << false;
    QTest::newRow("shorter") << "2.0.6" << false;
    QTest::newRow("empty") << "" << false;
}

void TestVersionCheck::versionComparison()
{
    QFETCH(QString, published);
    QFETCH(bool, newer);
    // An empty string parses to a null version, which is never newer.
    QCOMPARE(isNewerVersion(QVersionNumber::fromString(published)), newer);
}

void TestVersionCheck::publicKeys()
{
    const QByteArray hex = trusted.publicKey.toHex();
    // The first entry holds two keys separated by a comma, the second in upper-case hex. The
    // malformed entry and the 63-digit one are dropped, and the order of the rest is kept.
    const QList<QByteArray> keys =
        parsePublicKeys({QString::fromLatin1(hex + ", " + rotated.publicKey.toHex().toUpper()),
                         QStringLiteral("not-a-key"), QString::fromLatin1(hex.left(63))});
    QCOMPARE(keys, QList<QByteArray>({trusted.publicKey, rotated.publicKey}));
    // The built-in keys must exist and each must have publicKeySize bytes.
    QVERIFY(!publisherPublicKeys().isEmpty());
    for (const QByteArray& key : publisherPublicKeys())
        QCOMPARE(key.size(), publicKeySize);
}

void TestVersionCheck::fileNames_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    // A package name must match the platform's architecture, carry a version and have no directory
    // part or leading '-'; on Windows only one fixed setup name is allowed.
    QTest::newRow("package") << "linux-amd64"
                             << "corvatex-audit_2.0.7.0_amd64.deb" << true;
    QTest::newRow("package, Debian revision") << "linux-arm64"
                                              << "corvatex-audit_2.0.7.0-1_arm64.deb" << true;
    QTest::newRow("package of another architecture") << "linux-amd64"
                                                     << "corvatex-audit_2.0.7.0_arm64.deb" << false;
    QTest::newRow("package without a version") << "linux-amd64"
                                               << "corvatex-audit__amd64.deb" << false;
    QTest::newRow("another package") << "linux-amd64"
                                     << "openssh-server_9.2_amd64.deb" << false;
    QTest::newRow("folder") << "linux-amd64"
                            << "sub/corvatex-audit_2.0.7.0_amd64.deb" << false;
    QTest::newRow("parent") << "linux-amd64"
                            << "corvatex-audit_..%2f_amd64.deb" << false;
    QTest::newRow("option-like") << "linux-amd64"
                                 << "-corvatex-audit_2.0.7.0_amd64.deb" << false;
    QTest::newRow("setup program") << "windows"
                                   << "CorvatexAuditSetup.exe" << true;
    QTest::newRow("other program") << "windows"
                                   << "setup.exe" << false;
    // An unknown platform accepts no name at all.
    QTest::newRow("unknown platform") << "plan9"
                                      << "CorvatexAuditSetup.exe" << false;
}

void TestVersionCheck::fileNames()
{
    QFETCH(QString, platform);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(isAcceptableFileName(platform, name), accepted);
}

void TestVersionCheck::serverFromSettings_data()
{
    QTest::addColumn<QVariant>("host");
    QTest::addColumn<QVariant>("port");
    QTest::addColumn<QVariant>("tls");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<int>("expectedPort");

    // An invalid QVariant means the key is not written at all.
    const QVariant none;
    QTest::newRow("no host") << none << none << none << false << 21;
    QTest::newRow("blank host") << QVariant("  ") << none << none << false << 21;
    QTest::newRow("default port") << QVariant("updates.example.net") << none << none << true << 21;
    QTest::newRow("own port") << QVariant("127.0.0.1") << QVariant(2121) << none << true << 2121;
    // expectedPort is what fromSettings stores even when it rejects the port: 0, 70000, or -1 for
    // text that is not a number.
    QTest::newRow("port zero") << QVariant("127.0.0.1") << QVariant(0) << none << false << 0;
    QTest::newRow("port too big") << QVariant("127.0.0.1") << QVariant(70000) << none << false
                                  << 70000;
    QTest::newRow("port not a number")
        << QVariant("127.0.0.1") << QVariant("ftp") << none << false << -1;
    QTest::newRow("host with path") << QVariant("host/evil") << none << none << false << 21;
    // UpdateTls 1 is explicit TLS on the normal port 21; 2 is implicit TLS, whose default is 990
    // unless a port is given.
    QTest::newRow("explicit TLS") << QVariant("127.0.0.1") << none << QVariant(1) << true << 21;
    QTest::newRow("implicit TLS, its own default port")
        << QVariant("127.0.0.1") << none << QVariant(2) << true << 990;
    QTest::newRow("implicit TLS, own port")
        << QVariant("127.0.0.1") << QVariant(2990) << QVariant(2) << true << 2990;
    // A mistyped TLS mode must not mean plain FTP: the check does not run at all.
    QTest::newRow("TLS mode out of range")
        << QVariant("127.0.0.1") << none << QVariant(3) << false << 21;
    QTest::newRow("TLS mode not a number")
        << QVariant("127.0.0.1") << none << QVariant("yes") << false << 21;
}

void TestVersionCheck::serverFromSettings()
{
    QFETCH(QVariant, host);
    QFETCH(QVariant, port);
    QFETCH(QVariant, tls);
    QFETCH(bool, configured);
    QFETCH(int, expectedPort);
    {
        IniSettings settings(settingsFilePath());
        if (host.isValid())
            settings.setValue(QStringLiteral("UpdateHost"), host);
        if (port.isValid())
            settings.setValue(QStringLiteral("UpdatePort"), port);
        if (tls.isValid())
            settings.setValue(QStringLiteral("UpdateTls"), tls);
        settings.setValue(QStringLiteral("UpdateUser"), QStringLiteral("tech"));
        settings.setValue(QStringLiteral("UpdatePassword"), QStringLiteral("s3vs8iKbvqo2bj05"));
    }
    const UpdateServer server = UpdateServer::fromSettings();
    QCOMPARE(server.isConfigured(), configured);
    QCOMPARE(server.port, expectedPort);
    // The user is read whether or not the server counts as configured.
    QCOMPARE(server.user, QStringLiteral("tech"));
    // Without a host nothing is logged in to, so the password is not even looked up.
    QCOMPARE(server.password,
             server.host.isEmpty() ? QString() : QStringLiteral("s3vs8iKbvqo2bj05"));
}

// Explicit TLS keeps the ftp scheme and sets requireTls; implicit TLS switches to ftps and needs
// no requireTls flag.
void TestVersionCheck::requestKeepsCredentialsApart_data()
{
    QTest::addColumn<int>("tls");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("requireTls");

    QTest::newRow("plain") << int(UpdateTls::None) << QStringLiteral("ftp") << false;
    QTest::newRow("explicit TLS") << int(UpdateTls::Explicit) << QStringLiteral("ftp") << true;
    QTest::newRow("implicit TLS") << int(UpdateTls::Implicit) << QStringLiteral("ftps") << false;
}

void TestVersionCheck::requestKeepsCredentialsApart()
{
    QFETCH(int, tls);
    QFETCH(QString, scheme);
    QFETCH(bool, requireTls);
    UpdateServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = 2121;
    // The user and password contain '@', ':' and '/', which would need escaping in a URL's user
    // info; the test checks they never reach it.
    server.user = QStringLiteral("tech@site");
    server.password = QStringLiteral("p:w/d@x");
    server.tls = tls;
    server.caFile = QStringLiteral("/etc/company-ca.pem");
    // Seconds here turn into milliseconds in the request: 7 gives 7000 for both the connect and
    // the stall time-out.
    server.timeoutSeconds = 7;
    const TransferRequest request =
        server.request(QString::fromLatin1(versionFilePath), maxVersionFileSize);
    QVERIFY(request.url.isValid());
    QCOMPARE(request.url.scheme(), scheme);
    QCOMPARE(request.url.port(), 2121);
    // versionFilePath must give this path on the server.
    QCOMPARE(request.url.path(), QStringLiteral("/updateCorvatexAudit"));
    // The address never carries the credentials: no text naming it can show them.
    QCOMPARE(request.url.userInfo(), QString());
    QVERIFY(!request.url.toString().contains(QStringLiteral("p:w/d@x")));
    QCOMPARE(request.user, server.user);
    QCOMPARE(request.password, server.password);
    QCOMPARE(request.requireTls, requireTls);
    QCOMPARE(request.caFile, server.caFile);
    QCOMPARE(request.maxBytes, maxVersionFileSize);
    QCOMPARE(request.connectTimeoutMs, 7000);
    QCOMPARE(request.stallTimeoutMs, 7000);
}

// With no keyring available, the password stays in plain text in the settings file, and every read
// still tries the keyring's write again.
void TestVersionCheck::passwordStaysInIniWithoutKeyring()
{
    auto keyring = std::make_shared<FakeKeyring>(false);
    setUpdateSecretStore(keyring);
    writeServerSettings(secretPassword);
    QCOMPARE(UpdateServer::fromSettings().password, secretPassword);
    QCOMPARE(UpdateServer::fromSettings().password, secretPassword);
    QVERIFY(settingsFileBytes().contains(secretPassword.toLatin1()));
    QCOMPARE(keyring->writes, 2); // tried each time, in case a keyring has come up since
}

// The first read with an available keyring copies the password into it and takes it out of the
// file, leaving the other settings in place.
void TestVersionCheck::passwordMovesIntoKeyring()
{
    auto keyring = std::make_shared<FakeKeyring>(true);
    setUpdateSecretStore(keyring);
    writeServerSettings(secretPassword);
    QCOMPARE(UpdateServer::fromSettings().password, secretPassword);
    QCOMPARE(keyring->stored(), secretPassword);
    QVERIFY(!settingsFileBytes().contains(secretPassword.toLatin1()));
    QVERIFY(settingsFileBytes().contains("UpdateHost"));
    // From then on it comes from the keyring.
    QCOMPARE(UpdateServer::fromSettings().password, secretPassword);
    // The second read found the password in the keyring, so no second write happened.
    QCOMPARE(keyring->writes, 1);

    // A password written into the file again replaces the keyring's.
    writeServerSettings(QStringLiteral("n3lPmqlo2xqUyTb3"));
    QCOMPARE(UpdateServer::fromSettings().password, QStringLiteral("n3lPmqlo2xqUyTb3"));
    QCOMPARE(keyring->stored(), QStringLiteral("n3lPmqlo2xqUyTb3"));
    QVERIFY(!settingsFileBytes().contains("n3lPmqlo2xqUyTb3"));

    // Without a server the keyring is not even asked.
    QFile::remove(settingsFilePath());
    const int reads = keyring->reads;
    QCOMPARE(UpdateServer::fromSettings().password, QString());
    QCOMPARE(keyring->reads, reads);
}

// Without a session bus address and with an empty runtime directory, the system keyring cannot be
// reached; fromSettings must then fall back to the settings file.
void TestVersionCheck::systemKeyringWithoutSessionBus()
{
    // Saved so that the environment can be restored at the end; isNull tells a variable that was
    // unset from one that was set but empty.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir emptyRuntime;
    QVERIFY(emptyRuntime.isValid());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", emptyRuntime.path().toLocal8Bit());

    // makeSystemKeyring must report Unavailable rather than NotFound, and refuse writes, when
    // there is no bus.
    auto keyring = makeSystemKeyring();
    QString secret;
    QCOMPARE(keyring->read(&secret), UpdateSecretStore::Result::Unavailable);
    QVERIFY(!keyring->write(secretPassword));
    setUpdateSecretStore(nullptr); // the real keyring: falls back to the file
    writeServerSettings(secretPassword);
    QCOMPARE(UpdateServer::fromSettings().password, secretPassword);
    QVERIFY(settingsFileBytes().contains(secretPassword.toLatin1()));

    // Restores exactly the earlier state: a variable that was unset before is unset again.
    if (!bus.isNull())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    if (runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
}

// Keys from UpdatePublicKeys are added after the built-in publisher keys, never instead of them,
// in the order they are listed.
void TestVersionCheck::trustedKeysFromSettings()
{
    {
        IniSettings settings(settingsFilePath());
        settings.setValue(QStringLiteral("UpdatePublicKeys"),
                          QStringList{QString::fromLatin1(trusted.publicKey.toHex()),
                                      QString::fromLatin1(rotated.publicKey.toHex())});
    }
    const UpdateServer server = UpdateServer::fromSettings();
    QCOMPARE(server.trustedKeys,
             publisherPublicKeys() + QList<QByteArray>({trusted.publicKey, rotated.publicKey}));
}

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
