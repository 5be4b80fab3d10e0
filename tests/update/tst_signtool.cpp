/*
 * Runs the signing tool as a separate process in a temporary folder. keygenAndSign makes a key and
 * checks what is printed and the key file's permissions. It then signs two packages into a version
 * file and verifies that file with the update code's parser. refusals checks that sign fails and
 * writes nothing for a package of another version, a name that is not a package, or a suffixed
 * version. run() gives the exit code, so tests compare plain numbers.
 */
#include "update/VersionFile.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestSignTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keygenAndSign();
    void refusals_data();
    void refusals();

private:
    int run(const QStringList& args, QByteArray* out = nullptr);
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& contents);

    QTemporaryDir m_dir;
    QString m_tool;
};

void TestSignTool::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The tool is expected in the build's binary folder; a missing or non-executable file fails
    // every test up front.
    m_tool = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-sign");
    QVERIFY(QFileInfo(m_tool).isExecutable());
}

int TestSignTool::run(const QStringList& args, QByteArray* out)
{
    QProcess process;
    process.start(m_tool, args);
    // A process that has not finished within 30 seconds, or that crashed, gives -1, which no
    // expected exit code matches.
    if (!process.waitForFinished(30000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString TestSignTool::writeFile(const QString& name, const QByteArray& contents)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(contents);
    return file.fileName();
}

void TestSignTool::keygenAndSign()
{
    const QString key = path(QStringLiteral("release.key"));
    QByteArray printed;
    QCOMPARE(run({QStringLiteral("keygen"), key}, &printed), 0);
    const QList<QByteArray> keys = parsePublicKeys({QString::fromLatin1(printed)});
    QCOMPARE(keys.size(), 1);
    // Neither group nor others may read the secret key file.
    QCOMPARE(QFileInfo(key).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // The secret key is never printed.
    QFile keyFile(key);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    // The first 64 characters of the key file's trimmed text must not appear anywhere in the
    // output.
    QVERIFY(!printed.contains(keyFile.readAll().trimmed().left(64)));
    // An existing key is never overwritten.
    QCOMPARE(run({QStringLiteral("keygen"), key}), 1);
    QByteArray again;
    QCOMPARE(run({QStringLiteral("public"), key}, &again), 0);
    // public must print exactly what keygen printed, so the public key is derived from the key
    // file alone.
    QCOMPARE(again, printed);

    const QString platform = updatePlatform();
    // The architecture is the text after the first '-' of the platform; with no '-', indexOf gives
    // -1 and the whole string is taken.
    const QString arch = platform.mid(platform.indexOf(QLatin1Char('-')) + 1);
    const QByteArray package = "package bytes " + QByteArray(5000, 'd');
    const QString deb =
        writeFile(QStringLiteral("corvatex-audit_2.0.7.0_%1.deb").arg(arch), package);
    const QString exe = writeFile(QStringLiteral("CorvatexAuditSetup.exe"), "MZ installer");
    const QString out = path(QStringLiteral("updateCorvatexAudit"));
    // Both files are signed in one call; the version file must then give the .deb for this
    // platform and the .exe for windows.
    QCOMPARE(run({QStringLiteral("sign"), key, QStringLiteral("2.0.7.0"), out, deb, exe}), 0);

    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const PublishedVersion published = parseVersionFile(text, keys, platform);
    QVERIFY(published.verified);
    QCOMPARE(published.version, QVersionNumber({2, 0, 7, 0}));
    QCOMPARE(published.file.name, QFileInfo(deb).fileName());
    // Size and SHA-256 are checked against the exact package bytes, 14 + 5000 = 5014 of them.
    QCOMPARE(published.file.size, qint64(package.size()));
    QCOMPARE(published.file.sha256, QCryptographicHash::hash(package, QCryptographicHash::Sha256));
    const PublishedVersion windows = parseVersionFile(text, keys, QStringLiteral("windows"));
    QCOMPARE(windows.file.name, QStringLiteral("CorvatexAuditSetup.exe"));
    // Nothing else verifies it.
    QVERIFY(!parseVersionFile(text, publisherPublicKeys(), platform).verified);
}

void TestSignTool::refusals_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("package of another version") << "2.0.8.0"
                                                << "corvatex-audit_2.0.7.0_amd64.deb";
    QTest::newRow("not a package name") << "2.0.7.0"
                                        << "setup.sh";
    QTest::newRow("version with a suffix") << "2.0.7.0b"
                                           << "corvatex-audit_2.0.7.0b_amd64.deb";
}

void TestSignTool::refusals()
{
    QFETCH(QString, version);
    QFETCH(QString, fileName);
    const QString key = path(QStringLiteral("refusals.key"));
    // The key is made once and reused by the later rows, because keygen refuses to overwrite an
    // existing key.
    if (!QFile::exists(key))
        QCOMPARE(run({QStringLiteral("keygen"), key}), 0);
    const QString file = writeFile(fileName, "contents");
    const QString out = path(QStringLiteral("refused"));
    // A refused signing exits with 1 and must leave no output file behind.
    QCOMPARE(run({QStringLiteral("sign"), key, version, out, file}), 1);
    QVERIFY(!QFile::exists(out));
}

QTEST_GUILESS_MAIN(TestSignTool)
#include "tst_signtool.moc"
