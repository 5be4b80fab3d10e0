#include "Settings.h"
#include "VersionCheck.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

class TestVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void versionFile_data();
    void versionFile();
    void serverFromSettings_data();
    void serverFromSettings();
    void urlCarriesCredentials();
};

void TestVersionCheck::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestVersionCheck::init()
{
    QFile::remove(settingsFilePath());
}

static const QByteArray digestHex =
    "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

void TestVersionCheck::versionFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    QTest::addColumn<bool>("hasDigest");

    QTest::newRow("newer") << "2.0.7.0\nsha256 " + digestHex + "\n"
                           << "2.0.7.0" << true << true;
    QTest::newRow("newer last segment") << QByteArray("2.0.6.1") << "2.0.6.1" << true << false;
    QTest::newRow("newer minor") << QByteArray("2.1\r\n") << "2.1" << true << false;
    QTest::newRow("equal") << QByteArray("2.0.6.0\n") << "2.0.6.0" << false << false;
    QTest::newRow("older") << QByteArray("2.0.5.9") << "2.0.5.9" << false << false;
    QTest::newRow("shorter") << QByteArray("2.0.6") << "2.0.6" << false << false;
    QTest::newRow("garbage") << QByteArray("<html>not found</html>") << "" << false << false;
    QTest::newRow("empty") << QByteArray() << "" << false << false;
    QTest::newRow("stops at NUL") << QByteArray("3.0\0\nsha256 ", 12) + digestHex << "3.0" << true
                                  << false;
    QTest::newRow("huge segment") << QByteArray("99999999999999999999.1") << "" << false << false;
    QTest::newRow("upper-case digest, CRLF") << "2.0.7\r\nsha256 " + digestHex.toUpper() + "\r\n"
                                             << "2.0.7" << true << true;
    QTest::newRow("digest too short")
        << "2.0.7\nsha256 " + digestHex.left(63) << "2.0.7" << true << false;
    QTest::newRow("digest not hex") << "2.0.7\nsha256 " + digestHex.left(63) + "g"
                                    << "2.0.7" << true << false;
    QTest::newRow("digest on the version line")
        << "2.0.7 sha256 " + digestHex << "2.0.7" << true << false;
    QTest::newRow("two digests") << "2.0.7\nsha256 " + digestHex + "\nsha256 " + digestHex
                                 << "2.0.7" << true << false;
    QTest::newRow("oversized") << QByteArray("2.0.7\n") + QByteArray(maxVersionFileSize, ' ') << ""
                               << false << false;
}

void TestVersionCheck::versionFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, version);
    QFETCH(bool, newer);
    QFETCH(bool, hasDigest);

    const PublishedVersion published = parseVersionFile(file);
    QCOMPARE(published.version.toString(), version);
    QCOMPARE(isNewerVersion(published.version), newer);
    QCOMPARE(published.sha256, hasDigest ? QByteArray::fromHex(digestHex) : QByteArray());
}

void TestVersionCheck::serverFromSettings_data()
{
    QTest::addColumn<QVariant>("host");
    QTest::addColumn<QVariant>("port");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<int>("expectedPort");

    QTest::newRow("no host") << QVariant() << QVariant() << false << 21;
    QTest::newRow("blank host") << QVariant("  ") << QVariant() << false << 21;
    QTest::newRow("default port") << QVariant("updates.example.net") << QVariant() << true << 21;
    QTest::newRow("own port") << QVariant("127.0.0.1") << QVariant(2121) << true << 2121;
    QTest::newRow("port zero") << QVariant("127.0.0.1") << QVariant(0) << false << 0;
    QTest::newRow("port too big") << QVariant("127.0.0.1") << QVariant(70000) << false << 70000;
    QTest::newRow("port not a number") << QVariant("127.0.0.1") << QVariant("ftp") << false << -1;
    QTest::newRow("host with path") << QVariant("host/evil") << QVariant() << false << 21;
}

void TestVersionCheck::serverFromSettings()
{
    QFETCH(QVariant, host);
    QFETCH(QVariant, port);
    QFETCH(bool, configured);
    QFETCH(int, expectedPort);
    {
        QSettings settings(settingsFilePath(), QSettings::IniFormat);
        if (host.isValid())
            settings.setValue(QStringLiteral("UpdateHost"), host);
        if (port.isValid())
            settings.setValue(QStringLiteral("UpdatePort"), port);
        settings.setValue(QStringLiteral("UpdateUser"), QStringLiteral("tech"));
        settings.setValue(QStringLiteral("UpdatePassword"), QStringLiteral("s3cr3tPassw0rd16"));
    }
    const UpdateServer server = UpdateServer::fromSettings();
    QCOMPARE(server.isConfigured(), configured);
    QCOMPARE(server.port, expectedPort);
    QCOMPARE(server.user, QStringLiteral("tech"));
    QCOMPARE(server.password, QStringLiteral("s3cr3tPassw0rd16"));
}

void TestVersionCheck::urlCarriesCredentials()
{
    UpdateServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = 2121;
    server.user = QStringLiteral("tech@site");
    server.password = QStringLiteral("p:w/d@x");
    const QUrl url = server.fileUrl(QString::fromLatin1(versionFilePath));
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("ftp"));
    QCOMPARE(url.port(), 2121);
    QCOMPARE(url.userName(), server.user);
    QCOMPARE(url.password(), server.password);
    QCOMPARE(url.path(), QStringLiteral("/updateCorvatexAudit"));
}

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
