/*
 * Drives the program's update check, download and install path against local FTP servers, which
 * are started from a Python script and publish a temporary root folder. Each test writes settings,
 * a version file and a package into that root, then runs UpdateChecker, AboutDialog or
 * UpdateDialog. It then inspects three things: the message boxes recorded by the MessageBox hooks,
 * the calls reaching the install and quit hooks, and what is left in a private TMPDIR. init resets
 * hooks, keyring and published files before every test, and cleanup empties the temporary folder
 * after it. Servers are started lazily, one per distinct setup, and live until cleanupTestCase,
 * which also scans every logged message for either password.
 */
#include "FtpServer.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "gui/MessageBox.h"
#include "update/AboutDialog.h"
#include "update/UpdateChecker.h"
#include "update/UpdateDialog.h"
#include "update/UpdateHooks.h"
#include "update/UpdatePassword.h"
#include "update/UpdateTransfer.h"
#include "update/VersionCheck.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// Credentials shared by every server the fixture starts; only server(WrongPassword) hands out
// wrongPassword, so only that setup fails to log in.
const QString user = QStringLiteral("technician");
const QString password = QStringLiteral("Zq3nLp5rCd5hGt5y"); // 16 letters and digits
const QString wrongPassword = QStringLiteral("Aa3Yh4Nc5Di4Gu3U");

// Expected box texts; tests compare the recorded texts to these exactly, so they must match the
// program's wording character for character.
const QString installMessage = QStringLiteral("Unable to install update");
const QString downloadMessage = QStringLiteral("Unable to download update");
const QString noUpdateMessage = QStringLiteral("No update available");
const QString unverifiedMessage = QStringLiteral("The update could not be verified");
const QString timedOutMessage = QStringLiteral("The update server did not answer in time");
const QString question =
    QStringLiteral("An update is available. Do you want to download and install it?");

// One recorded message box: its kind, taken from the prefix of the recorded string, and the text
// after that prefix.
struct Shown
{
    UpdateMessageKind kind;
    QString text;
};

// Text of every Qt log message of the run, gathered by recordMessage and searched for both
// passwords in cleanupTestCase.
QStringList g_logged;
QtMessageHandler g_previousHandler = nullptr;

// Installed as the Qt message handler; after recording, it forwards to the handler it replaced so
// normal test output still appears.
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_logged << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The public and secret halves filled in by makeKeyPair.
struct KeyPair
{
    QByteArray publicKey;
    QByteArray secretKey;
};

// Each fixture key pair comes from its own call, so the trusted, rotated and stranger keys are
// generated separately.
KeyPair throwawayKeys()
{
    KeyPair pair;
    makeKeyPair(&pair.publicKey, &pair.secretKey);
    return pair;
}

// A machine without a keyring: the password stays in the settings file.
class NoKeyring : public UpdateSecretStore
{
public:
    // read never fills the secret and write always reports failure, so the program finds no usable
    // keyring.
    Result read(QString*) override { return Result::Unavailable; }
    bool write(const QString&) override { return false; }
};

// A working keyring, in memory.
class MemoryKeyring : public UpdateSecretStore
{
public:
    // NotFound while nothing is stored, so a first check sees an empty keyring; after a write,
    // Found with the stored value.
    Result read(QString* secret) override
    {
        if (stored.isEmpty())
            return Result::NotFound;
        *secret = stored;
        return Result::Found;
    }
    bool write(const QString& secret) override
    {
        stored = secret;
        return true;
    }
    // The last secret written; public so that passwordFromKeyring can compare it with password.
    QString stored;
};

QString packageName()
{
    const QString platform = updatePlatform();
    return QStringLiteral("corvatex-audit_2.0.7.0_") +
           platform.mid(platform.indexOf(QLatin1Char('-')) + 1) + QStringLiteral(".deb");
}

// Builds the entry a version file lists for a file: current platform, name, byte size and the raw
// 32-byte SHA-256 digest, not hex. The dialog tests pass it as what the download must match.
PublishedFile describe(const QString& name, const QByteArray& contents)
{
    PublishedFile file;
    file.platform = updatePlatform();
    file.name = name;
    file.size = contents.size();
    file.sha256 = QCryptographicHash::hash(contents, QCryptographicHash::Sha256);
    return file;
}

// A localhost port with nothing listening. The OS picks a free port for a short-lived listener,
// which is read and then closed, so connecting to it is refused. Returns 0 if listening fails. The
// ServerDown setup relies on this.
int closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Qt Test fixture: each private slot is a test function, and a slot ending in _data supplies the
// rows fetched by the slot of the same name.
class TestUpdateFtp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void automaticCheck_data();
    void automaticCheck();
    void automaticCheckFailures_data();
    void automaticCheckFailures();
    void noHostSkipsTheCheck();
    void passwordFromKeyring();
    void aboutDialog();
    void aboutCheck_data();
    void aboutCheck();
    void aboutCancelsCheck();
    void signedUpdateInstalled_data();
    void signedUpdateInstalled();
    void manualInstall();
    void withoutPkexec();
    void refusedInstaller_data();
    void refusedInstaller();
    void downloadFailure_data();
    void downloadFailure();
    void cancel_data();
    void cancel();
    void nothingVerifiedToFetch();
    void unwritableTemporaryFolder();
    void progress_data();
    void progress();

private:
    // Server behaviours a test can ask for. WrongPassword and UntrustedTls reuse the Good and
    // ImplicitTls servers, while ServerDown and NoHost start no server at all.
    enum Setup
    {
        Good,
        WrongPassword,
        ServerDown,
        NoHost,
        Slow,         // throttled to 32 KB/s
        ExplicitTls,  // AUTH TLS required
        ImplicitTls,  // ftps://
        UntrustedTls, // ftps:// to a certificate the program does not trust
        Stalling,     // sends 64 bytes of any file, then nothing
        ClosingEarly, // sends 64 bytes, then drops the connections
        Endless       // no size, and an endless stream for any file
    };
    // Which key signs a version file. configure trusts the Trusted and Rotated public keys but
    // never Stranger's.
    enum Signer
    {
        Trusted,
        Rotated,
        Stranger
    };
    // The server of a setup, started on first use.
    int port(Setup setup);
    void configure(Setup setup);
    UpdateServer server(Setup setup);
    void writeVersionFile(const QByteArray& contents);
    // The version file as the publisher signs it for the published package.
    QByteArray signedVersionFile(const QByteArray& version, Signer signer = Trusted) const;
    QByteArray writePackage(const QByteArray& contents); // returns what was written
    QStringList leftovers() const;
    void checkNothingStarted();
    void installHooks();

    // One FtpServer per distinct Setup, created on first use by port(); the map is cleared in
    // cleanupTestCase.
    std::map<Setup, std::unique_ptr<FtpServer>> m_servers;
    // Shared by all servers, so a file a test writes here is served by whichever setup it uses.
    QTemporaryDir m_root;   // what the servers publish
    QTemporaryDir m_work;   // scratch files of the tests
    QTemporaryDir m_tmpDir; // the program's temporary folder during the tests
    // Path inside m_work, handed to the TLS servers as --cert and to clients as caFile.
    QString m_cert;         // the TLS servers' certificate, their own authority
    // The boxes shown so far, from the message-box hooks.
    QList<Shown> shown() const;
    void answerQuestions(bool yes);
    void forgetShown();
    // The answer last chosen, kept so that forgetShown can apply it again.
    bool m_answerYes = false;
    // Number of calls to the quit hook in the current test.
    int m_quits = 0;
    // Members of the single fixture object QTEST_MAIN creates, so these keys stay the same for the
    // whole run.
    KeyPair m_trusted = throwawayKeys();
    KeyPair m_rotated = throwawayKeys();
    KeyPair m_stranger = throwawayKeys();
    // Stands in for the genuine package.
    const QByteArray m_package = "!<arch>\ndebian-binary   " + QByteArray(3000, 'p');
    QStringList m_installed; // verified paths handed to the package step
    // Contents of the handed file, read inside the install hook, so tests can compare them with
    // m_package.
    QByteArray m_installedBytes;
    // Returned by the install hook; manualInstall switches it to Manual, and init resets it.
    UpdateInstallResult m_installResult = UpdateInstallResult::Started;
};

// Test mode makes QStandardPaths use test locations instead of the user's writable folders.
void TestUpdateFtp::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid());
    QVERIFY(m_work.isValid());
    QVERIFY(m_tmpDir.isValid());
    // The servers are Python scripts, so a missing interpreter is reported here rather than as a
    // failed start.
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/python3")));
    // Set before any server starts, because port() passes this path to the TLS servers.
    m_cert = m_work.filePath(QStringLiteral("cert.pem"));
    // Starting the Good server here makes a missing FTP library fail the whole case at once, with
    // a hint.
    QVERIFY2(port(Good) > 0, "FTP server did not start (python3-pyftpdlib?)");
    g_previousHandler = qInstallMessageHandler(recordMessage);

    // Hooks are installed once; withoutPkexec removes the install hook and then reinstalls both.
    installHooks();
}

QList<Shown> TestUpdateFtp::shown() const
{
    // Prefixes of the strings MessageBox records. A recorded string that starts with none of them
    // is dropped, and "critical: Unable to install update" becomes {Critical, "Unable to install
    // update"}.
    static const QList<QPair<QString, UpdateMessageKind>> kinds = {
        {QStringLiteral("information: "), UpdateMessageKind::Information},
        {QStringLiteral("critical: "), UpdateMessageKind::Critical},
        {QStringLiteral("question: "), UpdateMessageKind::Question},
        {QStringLiteral("aboutQt: "), UpdateMessageKind::AboutQt},
    };
    QList<Shown> boxes;
    // Kept in recorded order, so at(0) is the first box shown in the test.
    for (const QString& box : MessageBox::answeredBoxes()) {
        for (const auto& kind : kinds) {
            if (box.startsWith(kind.first))
                boxes.append({kind.second, box.mid(kind.first.size())});
        }
    }
    return boxes;
}

// Questions get this answer; every other box is answered OK alike.
void TestUpdateFtp::answerQuestions(bool yes)
{
    // Stored first so that forgetShown, which clears the hooks, can give questions the same answer
    // again.
    m_answerYes = yes;
    MessageBox::setAutoAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
}

void TestUpdateFtp::forgetShown()
{
    // Empties what answeredBoxes reports; the auto answer is set again right after, so questions
    // keep the chosen reply.
    MessageBox::clearHooks();
    answerQuestions(m_answerYes);
}

void TestUpdateFtp::installHooks()
{
    // Counts quits instead of ending the test process.
    setUpdateQuitHook([this] { ++m_quits; });
    // Stands in for the package step: it records the path and contents instead of starting an
    // installer, and returns m_installResult so a test can pick Started or Manual.
    setUpdateInstallHook([this](QWidget*, const QString& path) {
        m_installed << path;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_installedBytes = file.readAll();
        return m_installResult;
    });
}

void TestUpdateFtp::init()
{
    // Called before forgetShown, so every test starts answering No unless it calls
    // answerQuestions(true).
    answerQuestions(false);
    forgetShown();
    m_quits = 0;
    m_installed.clear();
    m_installedBytes.clear();
    m_installResult = UpdateInstallResult::Started;
    // A machine without a keyring unless a test says otherwise: never the real one.
    setUpdateSecretStore(std::make_shared<NoKeyring>());
    // Points the program's temporary files into m_tmpDir, where leftovers() and cleanup can see
    // them.
    qputenv("TMPDIR", m_tmpDir.path().toLocal8Bit());
    // Every test starts with no settings file, version file or package; tests write the ones they
    // need.
    QFile::remove(settingsFilePath());
    QFile::remove(m_root.filePath(QString::fromLatin1(versionFilePath)));
    QFile::remove(m_root.filePath(packageName()));
}

void TestUpdateFtp::cleanup()
{
    // Also drops any TMPDIR a test set itself, such as the plain file in
    // unwritableTemporaryFolder.
    qunsetenv("TMPDIR");
    // Started installers keep their folder; everything else must have been removed.
    QDir(m_tmpDir.path()).removeRecursively();
    // Recreated because the next test's init points TMPDIR at this path again.
    QDir().mkpath(m_tmpDir.path());
}

void TestUpdateFtp::cleanupTestCase()
{
    // Restored first so that the checks below are not recorded into the list being scanned.
    qInstallMessageHandler(g_previousHandler);
    MessageBox::clearHooks();
    setUpdateQuitHook({});
    setUpdateInstallHook({});
    setUpdateSecretStore(nullptr);
    // Destroys every FtpServer, so no server outlives the test case.
    m_servers.clear();
    // No credential ever reaches a log line.
    for (const QString& line : qAsConst(g_logged)) {
        // Checks both the real and the wrong password against every message logged during the run.
        QVERIFY2(!line.contains(password), qPrintable(line));
        QVERIFY2(!line.contains(wrongPassword), qPrintable(line));
    }
}

int TestUpdateFtp::port(Setup setup)
{
    // Script options per setup. Setups absent here are either handled before the lookup or mapped
    // onto a listed one.
    static const std::map<Setup, QStringList> options = {
        {Good, {}},
        {Slow, {QStringLiteral("--rate"), QStringLiteral("32768")}},
        {ExplicitTls, {QStringLiteral("--tls"), QStringLiteral("explicit")}},
        {ImplicitTls, {QStringLiteral("--tls"), QStringLiteral("implicit")}},
        {Stalling, {QStringLiteral("--hostile"), QStringLiteral("stall")}},
        {ClosingEarly, {QStringLiteral("--hostile"), QStringLiteral("close")}},
        {Endless, {QStringLiteral("--hostile"), QStringLiteral("endless")}},
    };
    // No server is started; the refused port stands in for a server that is down.
    if (setup == ServerDown)
        return closedPort();
    // WrongPassword and UntrustedTls share the Good and ImplicitTls servers, so UntrustedTls meets
    // the same certificate and only the client's missing caFile differs.
    if (setup == WrongPassword)
        setup = Good;
    if (setup == UntrustedTls)
        setup = ImplicitTls;
    // operator[] creates an empty slot on first use, which is filled with a started server below.
    auto& server = m_servers[setup];
    if (!server) {
        server = std::make_unique<FtpServer>();
        // NoHost never reaches this lookup, because server() returns before calling port().
        QStringList args = options.at(setup);
        if (args.contains(QStringLiteral("--tls")))
            args << QStringLiteral("--cert") << m_cert;
        // Returns 0 when the script cannot be started, which initTestCase turns into a failure
        // with a hint.
        if (!server->start(QStringLiteral(FTP_SERVER_SCRIPT), m_root.path(), user, password, args))
            return 0;
    }
    return server->port();
}

UpdateServer TestUpdateFtp::server(Setup setup)
{
    // NoHost returns this default UpdateServer with no host set.
    UpdateServer s;
    if (setup == NoHost)
        return s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port(setup);
    s.user = user;
    s.password = setup == WrongPassword ? wrongPassword : password;
    // Explicit TLS only for ExplicitTls; Implicit for both ImplicitTls and UntrustedTls; plain FTP
    // otherwise.
    s.tls = setup == ExplicitTls                            ? int(UpdateTls::Explicit)
            : setup == ImplicitTls || setup == UntrustedTls ? int(UpdateTls::Implicit)
                                                            : int(UpdateTls::None);
    // Without the CA file, the client has no way to trust the server's self-made authority, so the
    // UntrustedTls rows expect the connection to fail.
    if (setup != UntrustedTls)
        s.caFile = m_cert;
    // Short, so that the stalling server's rows end soon; the others never wait that long.
    s.timeoutSeconds = setup == Stalling ? 2 : 20;
    return s;
}

void TestUpdateFtp::configure(Setup setup)
{
    // For NoHost, the settings file is still opened but nothing is written to it, so it holds no
    // server.
    const UpdateServer s = server(setup);
    IniSettings settings(settingsFilePath());
    if (setup == NoHost)
        return;
    settings.setValue(QStringLiteral("UpdateHost"), s.host);
    settings.setValue(QStringLiteral("UpdatePort"), s.port);
    settings.setValue(QStringLiteral("UpdateUser"), s.user);
    settings.setValue(QStringLiteral("UpdatePassword"), s.password);
    settings.setValue(QStringLiteral("UpdateTls"), s.tls);
    settings.setValue(QStringLiteral("UpdateCaFile"), s.caFile);
    settings.setValue(QStringLiteral("UpdateTimeout"), s.timeoutSeconds);
    // Public keys are stored as hex text; Stranger's is never listed, so version files it signs
    // fail verification.
    settings.setValue(QStringLiteral("UpdatePublicKeys"),
                      QStringList{QString::fromLatin1(m_trusted.publicKey.toHex()),
                                  QString::fromLatin1(m_rotated.publicKey.toHex())});
}

void TestUpdateFtp::writeVersionFile(const QByteArray& contents)
{
    // Written at versionFilePath inside the served root, replacing any earlier contents.
    QFile file(m_root.filePath(QString::fromLatin1(versionFilePath)));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), qint64(contents.size()));
}

QByteArray TestUpdateFtp::signedVersionFile(const QByteArray& version, Signer signer) const
{
    // Picks the secret key of the requested signer.
    const KeyPair& keys = signer == Trusted   ? m_trusted
                          : signer == Rotated ? m_rotated
                                              : m_stranger;
    // The signed part always lists the genuine m_package under packageName(), whatever is actually
    // served; refusedInstaller depends on this mismatch.
    const QByteArray text =
        versionFileSignedPart(QVersionNumber::fromString(QString::fromLatin1(version)),
                              {describe(packageName(), m_package)});
    return signVersionFile(text, keys.secretKey);
}

QByteArray TestUpdateFtp::writePackage(const QByteArray& contents)
{
    // Returns an empty array if the file cannot be opened; cancel passes the result to describe.
    QFile file(m_root.filePath(packageName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QByteArray();
    file.write(contents);
    return contents;
}

void TestUpdateFtp::checkNothingStarted()
{
    // Nothing started means the install hook was never reached and the program never asked to
    // quit.
    QCOMPARE(m_installed, QStringList());
    QCOMPARE(m_quits, 0);
}

QStringList TestUpdateFtp::leftovers() const
{
    // Hidden entries count too, so an empty list means the program removed everything it created
    // in TMPDIR.
    return QDir(m_tmpDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

void TestUpdateFtp::automaticCheck_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("offered");

    QTest::newRow("newer") << QByteArray("2.0.7.0") << true;
    QTest::newRow("newer, longer") << QByteArray("2.0.6.0.1") << true;
    QTest::newRow("equal") << QByteArray("2.0.6.0") << false;
    QTest::newRow("older, replayed") << QByteArray("2.0.5.9") << false;
    QTest::newRow("shorter") << QByteArray("2.0.6") << false;
}

void TestUpdateFtp::automaticCheck()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, offered);
    configure(Good);
    writePackage(m_package);
    writeVersionFile(signedVersionFile(version));

    // The checker is a child of window, so any UpdateDialog it opens would be found under window.
    QWidget window;
    UpdateChecker checker(&window);
    QSignalSpy done(&checker, &UpdateChecker::checkDone);
    QVERIFY(checker.start());
    QVERIFY(done.wait(30000));
    // First argument of the first checkDone emission: whether an update was offered.
    QCOMPARE(done.at(0).at(0).toBool(), offered);
    QCOMPARE(shown().size(), offered ? 1 : 0);
    if (offered) {
        QCOMPARE(shown().at(0).kind, UpdateMessageKind::Question);
        QCOMPARE(shown().at(0).text, question);
    }
    // Answered No: no download began.
    QVERIFY(!window.findChild<UpdateDialog*>());
    checkNothingStarted();
}

void TestUpdateFtp::automaticCheckFailures_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("publish"); // 0 nothing, 1 signed by a stranger, 2 unsigned

    QTest::newRow("wrong password") << int(WrongPassword) << 1;
    QTest::newRow("server down") << int(ServerDown) << 1;
    QTest::newRow("no version file") << int(Good) << 0;
    QTest::newRow("unknown key") << int(Good) << 1;
    QTest::newRow("unsigned") << int(Good) << 2;
}

void TestUpdateFtp::automaticCheckFailures()
{
    QFETCH(int, setup);
    QFETCH(int, publish);
    configure(Setup(setup));
    writePackage(m_package);
    if (publish == 1)
        writeVersionFile(signedVersionFile("9.0.0.0", Stranger));
    else if (publish == 2)
        writeVersionFile(signedVersionFile("9.0.0.0").split('\n').mid(0, 2).join('\n') + '\n');

    QWidget window;
    UpdateChecker checker(&window);
    QSignalSpy done(&checker, &UpdateChecker::checkDone);
    QVERIFY(checker.start());
    QVERIFY(done.wait(30000));
    // Unlike the manual check, a failed automatic check shows no box at all.
    QCOMPARE(done.at(0).at(0).toBool(), false);
    QVERIFY(shown().isEmpty());
    QVERIFY(!window.findChild<UpdateDialog*>());
    checkNothingStarted();
}

void TestUpdateFtp::noHostSkipsTheCheck()
{
    configure(NoHost);
    writeVersionFile(signedVersionFile("9.0.0.0"));
    QWidget window;
    UpdateChecker checker(&window);
    // With no host configured, start refuses at once and returns false.
    QVERIFY(!checker.start());
    // Nothing was sent: a fetch would live as a transfer under the checker.
    QVERIFY(window.findChildren<UpdateTransfer*>().isEmpty());
    // Lets any queued box appear before asserting that none was shown.
    QCoreApplication::processEvents();
    QVERIFY(shown().isEmpty());
}

void TestUpdateFtp::passwordFromKeyring()
{
    auto keyring = std::make_shared<MemoryKeyring>();
    setUpdateSecretStore(keyring);
    configure(Good); // the administrator wrote the password into the file
    writePackage(m_package);
    writeVersionFile(signedVersionFile("2.0.7.0"));

    // Two runs: the first finds the keyring empty and the password only in the file; the second
    // finds it only in the keyring.
    for (int run = 0; run < 2; ++run) {
        forgetShown();
        QWidget window;
        UpdateChecker checker(&window);
        QSignalSpy done(&checker, &UpdateChecker::checkDone);
        QVERIFY(checker.start());
        QVERIFY(done.wait(30000));
        // Logged in both times: first with the file's password, then with the keyring's.
        QCOMPARE(done.at(0).at(0).toBool(), true);
        // After each run the keyring holds the password, the settings file no longer contains it,
        // and the file still has UpdateHost, so the password was moved out rather than the file
        // removed.
        QCOMPARE(keyring->stored, password);
        QFile settings(settingsFilePath());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        QVERIFY(text.contains("UpdateHost"));
        QVERIFY(!text.contains(password.toLatin1()));
    }
}

void TestUpdateFtp::aboutDialog()
{
    AboutDialog dialog;
    // The button named pushButtonOk is labelled Cancel; clicking it finishes the dialog and hides
    // it.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Info"));
    QCOMPARE(dialog.size(), QSize(324, 134));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("labelVersion"));
    QVERIFY(label);
    QVERIFY(label->text().startsWith(QStringLiteral("<h4>Corvatex Audit 2.0.6.0</h4>")));
    auto* check = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCheckUpdates"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOk"));
    auto* aboutQt = dialog.findChild<QPushButton*>(QStringLiteral("pushButtonAbout"));
    QVERIFY(check && ok && aboutQt);
    QCOMPARE(check->text(), QStringLiteral("Check for updates"));
    QCOMPARE(ok->text(), QStringLiteral("Cancel"));
    QCOMPARE(aboutQt->text(), QStringLiteral("About Qt"));

    // The About Qt button goes through the message-box hooks too, so it is recorded as an AboutQt
    // box.
    aboutQt->click();
    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown().at(0).kind, UpdateMessageKind::AboutQt);

    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    ok->click();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestUpdateFtp::aboutCheck_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("versionFile");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    // A manual check always shows exactly one box: the question, a no-update note, or an error.
    const int info = int(UpdateMessageKind::Information);
    const QByteArray good = signedVersionFile("2.1");
    QTest::newRow("newer") << int(Good) << good << int(UpdateMessageKind::Question) << question;
    QTest::newRow("rotated key") << int(Good) << signedVersionFile("2.1", Rotated)
                                 << int(UpdateMessageKind::Question) << question;
    QTest::newRow("equal") << int(Good) << signedVersionFile("2.0.6.0") << info << noUpdateMessage;
    QTest::newRow("older, replayed")
        << int(Good) << signedVersionFile("2.0.5.9") << info << noUpdateMessage;
    QTest::newRow("shorter") << int(Good) << signedVersionFile("2.0.6") << info << noUpdateMessage;
    // Validly signed, but its only file entry is for another platform, so nothing is offered.
    QTest::newRow("no file for this platform")
        << int(Good)
        << signVersionFile("2.1\nfile windows CorvatexAuditSetup.exe 10 " + QByteArray(64, 'a') +
                               "\n",
                           m_trusted.secretKey)
        << info << noUpdateMessage;
    QTest::newRow("unknown key") << int(Good) << signedVersionFile("2.1", Stranger) << info
                                 << unverifiedMessage;
    // The version line is changed after signing, so the signature no longer matches.
    QTest::newRow("changed after signing")
        << int(Good) << QByteArray(good).replace("2.1\n", "2.2\n") << info << unverifiedMessage;
    // The last 11 bytes are cut off, which damages the signature.
    QTest::newRow("truncated signature")
        << int(Good) << good.left(good.size() - 11) << info << unverifiedMessage;
    // A digest line appended after the signature must not be believed.
    QTest::newRow("forged digest after the signature")
        << int(Good)
        << good + "sha256 " + QCryptographicHash::hash("evil", QCryptographicHash::Sha256).toHex() +
               "\n"
        << info << unverifiedMessage;
    QTest::newRow("old unsigned format") << int(Good) << "2.1\nsha256 " + QByteArray(64, 'a') + "\n"
                                         << info << unverifiedMessage;
    QTest::newRow("garbage") << int(Good) << QByteArray("\x01\xff junk") << info
                             << unverifiedMessage;
    // Login and connection failures report no update rather than an unverified one.
    QTest::newRow("wrong password") << int(WrongPassword) << good << info << noUpdateMessage;
    QTest::newRow("server down") << int(ServerDown) << good << info << noUpdateMessage;
    // No version file is that long: cut at the cap, and nothing of it believed.
    QTest::newRow("oversized answer")
        << int(Good) << good + QByteArray(100 * 1024, ' ') << info << unverifiedMessage;
    // A stream with no end is cut like the oversized answer and rejected as unverified.
    QTest::newRow("endless answer") << int(Endless) << good << info << unverifiedMessage;
    // The 2-second timeout of the Stalling setup makes this the only row that ends with the
    // timed-out message.
    QTest::newRow("stalling server") << int(Stalling) << good << info << timedOutMessage;
    // Like other transfer failures, an early close ends in the no-update note.
    QTest::newRow("early close") << int(ClosingEarly) << good << info << noUpdateMessage;
    QTest::newRow("explicit TLS") << int(ExplicitTls) << good << int(UpdateMessageKind::Question)
                                  << question;
    QTest::newRow("implicit TLS") << int(ImplicitTls) << good << int(UpdateMessageKind::Question)
                                  << question;
    // The TLS handshake fails without the CA file, and that is reported like a server that is
    // down.
    QTest::newRow("TLS, certificate not trusted")
        << int(UntrustedTls) << good << info << noUpdateMessage;
    QTest::newRow("no host") << int(NoHost) << good << info
                             << QStringLiteral("No update server is configured");
}

void TestUpdateFtp::aboutCheck()
{
    QFETCH(int, setup);
    QFETCH(QByteArray, versionFile);
    QFETCH(int, kind);
    QFETCH(QString, text);
    configure(Setup(setup));
    writePackage(m_package);
    writeVersionFile(versionFile);

    AboutDialog dialog;
    QSignalSpy done(&dialog, &AboutDialog::checkDone);
    dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCheckUpdates"))->click();
    // Polls while processing events, for up to 30 seconds, until the dialog reports that its check
    // is done.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
    QCOMPARE(shown().size(), 1);
    QCOMPARE(int(shown().at(0).kind), kind);
    QCOMPARE(shown().at(0).text, text);
    // Answered No, or nothing offered: nothing downloaded, nothing started.
    QVERIFY(!dialog.findChild<UpdateDialog*>());
    checkNothingStarted();
}

void TestUpdateFtp::aboutCancelsCheck()
{
    // A server that never finishes the version file, and a time-out far beyond the test.
    configure(Stalling);
    // Replaces the 2-second timeout the Stalling setup writes, so only the cancel can end this
    // check.
    IniSettings(settingsFilePath()).setValue(QStringLiteral("UpdateTimeout"), 600);
    writeVersionFile(signedVersionFile("2.1"));

    AboutDialog dialog;
    dialog.show();
    QSignalSpy done(&dialog, &AboutDialog::checkDone);
    dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCheckUpdates"))->click();
    // The transfer exists as soon as the click returns, as a child of the dialog.
    auto* transfer = dialog.findChild<UpdateTransfer*>();
    QVERIFY(transfer);
    QVERIFY(transfer->isRunning());
    QSignalSpy progress(transfer, &UpdateTransfer::progress);
    // Waiting for progress makes sure the cancel hits a transfer that is already receiving data.
    QVERIFY(progress.wait(30000)); // the first bytes have come, the rest never will
    // The button labelled Cancel; it hides the dialog while the check is still running.
    dialog.findChild<QPushButton*>(QStringLiteral("pushButtonOk"))->click();
    QVERIFY(!dialog.isVisible());
    // The check is gone with its transfer, and says nothing.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.findChildren<UpdateTransfer*>().isEmpty(), 10000);
    QCOMPARE(done.count(), 0);
    QVERIFY(shown().isEmpty());
}

void TestUpdateFtp::signedUpdateInstalled_data()
{
    // Signer, then setup, per row; the rotated key and implicit TLS must install just like the
    // publisher key.
    QTest::addColumn<int>("signer");

    QTest::addColumn<int>("setup");

    QTest::newRow("publisher key") << int(Trusted) << int(Good);
    QTest::newRow("rotated key") << int(Rotated) << int(Good);
    QTest::newRow("implicit TLS") << int(Trusted) << int(ImplicitTls);
}

void TestUpdateFtp::signedUpdateInstalled()
{
    QFETCH(int, signer);
    QFETCH(int, setup);
    configure(Setup(setup));
    writePackage(m_package);
    writeVersionFile(signedVersionFile("2.0.7.0", Signer(signer)));
    // Yes to the question, so the checker goes on to download, verify and hand over the package.
    answerQuestions(true);

    QWidget window;
    window.setWindowIcon(QIcon(QPixmap(16, 16)));
    UpdateChecker checker(&window);
    QSignalSpy done(&checker, &UpdateChecker::checkDone);
    QVERIFY(checker.start());
    QVERIFY(done.wait(30000));

    // The update dialog must have been accepted, shown without a context-help button, and followed
    // by exactly one quit, because the hook reported Started.
    auto* dialog = window.findChild<UpdateDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(m_quits, 1);
    QCOMPARE(shown().size(), 1); // the question only

    // The package step got the verified package, under its own name.
    QCOMPARE(m_installed.size(), 1);
    QCOMPARE(m_installedBytes, m_package);
    const QFileInfo package(m_installed.first());
    QCOMPARE(package.fileName(), packageName());
    // A private folder of its own inside the temporary folder, not the shared folder itself.
    const QFileInfo folder(package.absolutePath());
    // Canonical paths are compared, so symbolic links in the temporary path do not make equal
    // folders look different.
    QCOMPARE(QFileInfo(folder.absolutePath()).canonicalFilePath(),
             QFileInfo(m_tmpDir.path()).canonicalFilePath());
    // The folder must grant no read, write or execute rights to group or others.
    QCOMPARE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                     QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
             QFile::Permissions());
    // Kept for the package installer that was started.
    QVERIFY(package.exists());
}

void TestUpdateFtp::manualInstall()
{
    // The package step could not start the installer itself and told the user how.
    m_installResult = UpdateInstallResult::Manual;
    configure(Good);
    writePackage(m_package);
    // UpdateDialog is given the server and the expected file directly, skipping the version check.
    UpdateDialog dialog(server(Good), describe(packageName(), m_package));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(m_installed.size(), 1);
    QVERIFY(QFileInfo::exists(m_installed.first())); // kept for the user
    QCOMPARE(m_quits, 0);                            // the program goes on
}

void TestUpdateFtp::withoutPkexec()
{
    // No pkexec on the search path: the real package step shows the file and the command.
    QTemporaryDir emptyPath(m_work.filePath(QStringLiteral("path-XXXXXX")));
    QVERIFY(emptyPath.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    // An empty hook lets the program's own package step run.
    setUpdateInstallHook({});
    writePackage(m_package);
    UpdateDialog dialog(server(Good), describe(packageName(), m_package));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // PATH and the hooks are restored before any QVERIFY, because a failing QVERIFY returns at
    // once and would leave them changed for later tests.
    const bool ended = finished.wait(30000);
    qputenv("PATH", path);
    installHooks();
    QVERIFY(ended);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QCOMPARE(m_quits, 0);
    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown().at(0).kind, UpdateMessageKind::Information);
    // Exactly one private folder is kept, holding the package the box tells the user about.
    const QStringList kept = QDir(m_tmpDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(kept.size(), 1);
    const QString package = QDir(m_tmpDir.filePath(kept.first())).filePath(packageName());
    QVERIFY(QFileInfo::exists(package));
    QVERIFY2(shown().at(0).text.contains(package), qPrintable(shown().at(0).text));
    // The box must give both the package path and the apt-get command to install it.
    QVERIFY2(shown().at(0).text.contains(QStringLiteral("sudo apt-get install -y ") + package),
             qPrintable(shown().at(0).text));
}

void TestUpdateFtp::refusedInstaller_data()
{
    QTest::addColumn<QByteArray>("served"); // what the server sends instead of the package

    // Each row serves something other than the signed package: the same size with different bytes,
    // one byte more, one byte less, or 8 MiB.
    const int size = m_package.size();
    QTest::newRow("swapped, same size") << QByteArray(size, 'x');
    QTest::newRow("swapped, longer") << QByteArray(size + 1, 'x');
    QTest::newRow("swapped, shorter") << QByteArray(size - 1, 'x');
    QTest::newRow("huge") << QByteArray(8 * 1024 * 1024, 'x');
}

void TestUpdateFtp::refusedInstaller()
{
    QFETCH(QByteArray, served);
    configure(Good);
    // Signed for the genuine package, which the server then swaps.
    writeVersionFile(signedVersionFile("2.0.7.0"));
    writePackage(served);
    answerQuestions(true);

    QWidget window;
    UpdateChecker checker(&window);
    QSignalSpy done(&checker, &UpdateChecker::checkDone);
    QVERIFY(checker.start());
    QVERIFY(done.wait(30000));

    // Two boxes: the question answered Yes, then the install error once verification refuses the
    // download.
    QCOMPARE(shown().size(), 2);
    QCOMPARE(shown().at(1).kind, UpdateMessageKind::Critical);
    QCOMPARE(shown().at(1).text, installMessage);
    checkNothingStarted();
    // A refused download leaves nothing behind in TMPDIR.
    QCOMPARE(leftovers(), QStringList());
}

void TestUpdateFtp::downloadFailure_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QString>("message");

    // Not published, so the server has no package to send.
    QTest::newRow("package missing") << int(Good) << false << downloadMessage;
    QTest::newRow("wrong password") << int(WrongPassword) << true << downloadMessage;
    QTest::newRow("server down") << int(ServerDown) << true << downloadMessage;
    QTest::newRow("TLS, certificate not trusted") << int(UntrustedTls) << true << downloadMessage;
    QTest::newRow("stalling server") << int(Stalling) << true << downloadMessage;
    QTest::newRow("early close") << int(ClosingEarly) << true << downloadMessage;
    // More than the signed size, with no size announced: cut there, not the signed package.
    QTest::newRow("endless package") << int(Endless) << true << installMessage;
}

void TestUpdateFtp::downloadFailure()
{
    QFETCH(int, setup);
    QFETCH(bool, publish);
    QFETCH(QString, message);
    if (publish)
        writePackage(m_package);

    // No configure is needed, since the server is passed directly; the expected file is always the
    // genuine m_package.
    UpdateDialog dialog(server(Setup(setup)), describe(packageName(), m_package));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(finished.wait(30000));
    // Every failure row rejects the dialog, shows a single critical box, starts nothing and leaves
    // nothing behind.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown().at(0).kind, UpdateMessageKind::Critical);
    QCOMPARE(shown().at(0).text, message);
    checkNothingStarted();
    QCOMPARE(leftovers(), QStringList());
}

void TestUpdateFtp::cancel_data()
{
    QTest::addColumn<bool>("byButton");

    QTest::newRow("Cancel button") << true;
    QTest::newRow("title-bar close") << false;
}

void TestUpdateFtp::cancel()
{
    QFETCH(bool, byButton);
    // Large enough that the throttled server needs well over a minute for it.
    const QByteArray package = writePackage(QByteArray(4 * 1024 * 1024, '#'));
    UpdateDialog dialog(server(Slow), describe(packageName(), package));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    // Waits until part of the package has arrived; below 100 shows it is still incomplete.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 30000);
    QVERIFY(bar->value() < 100);
    QCOMPARE(leftovers().size(), 1); // the private folder being written

    if (byButton)
        dialog.findChild<QPushButton*>(QStringLiteral("pushButtonCancel"))->click();
    else
        dialog.close();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QVERIFY(shown().isEmpty());
    checkNothingStarted();
    // Cancelling removes the partly written private folder.
    QCOMPARE(leftovers(), QStringList());
}

void TestUpdateFtp::nothingVerifiedToFetch()
{
    writePackage(m_package);
    // An empty PublishedFile leaves nothing verified to fetch, so no transfer is created and the
    // install error is shown.
    UpdateDialog dialog(server(Good), PublishedFile());
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(dialog.findChildren<UpdateTransfer*>().isEmpty());
    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown().at(0).text, installMessage);
    checkNothingStarted();
    QCOMPARE(leftovers(), QStringList());
}

void TestUpdateFtp::unwritableTemporaryFolder()
{
    writePackage(m_package);
    // A plain file where the temporary folder should be: nothing can be created below it,
    // whatever the user's rights.
    const QString notAFolder = m_work.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Folder creation under TMPDIR fails because it is a file; cleanup unsets this TMPDIR again.
    qputenv("TMPDIR", notAFolder.toLocal8Bit());

    UpdateDialog dialog(server(Good), describe(packageName(), m_package));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(shown().size(), 1);
    QCOMPARE(shown().at(0).kind, UpdateMessageKind::Critical);
    QCOMPARE(shown().at(0).text, installMessage);
    checkNothingStarted();
    // Removes the file so the next test can use m_work without it.
    QFile::remove(notAFolder);
}

void TestUpdateFtp::progress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");

    // One GiB, used to check totals above the 32-bit range.
    const qint64 gib = Q_INT64_C(1) << 30;
    const qint64 max = std::numeric_limits<qint64>::max();
    // The bar starts each row at 25 (512 of 2048).
    QTest::newRow("quarter") << qint64(512) << qint64(2048) << 25;
    // With a zero or negative total, the bar keeps its previous value of 25.
    QTest::newRow("total zero") << qint64(100) << qint64(0) << 25;
    QTest::newRow("total unknown") << qint64(100) << qint64(-1) << 25;
    QTest::newRow("above 2 GiB") << 3 * gib << 6 * gib << 50;
    // (5 GiB - 1) / 10 GiB is just under 50 percent, and the expected 49 shows the value is
    // truncated.
    QTest::newRow("above 4 GiB, truncated") << 5 * gib - 1 << 10 * gib << 49;
    QTest::newRow("complete") << 5 * gib << 5 * gib << 100;
    // received times 100 would exceed qint64 here, so this row checks that 33 comes out without
    // that overflow.
    QTest::newRow("beyond 92 PB") << max / 3 << max << 33;
    // Receiving more than the announced total is capped at 100.
    QTest::newRow("more than announced") << 3 * gib << 2 * gib << 100;
}

void TestUpdateFtp::progress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, value);
    // No event is processed here, so the download itself never gets going.
    UpdateDialog dialog(server(ServerDown), PublishedFile());
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
    // getDownloadData is called directly, so the bar is tested without any transfer running.
    dialog.getDownloadData(512, 2048);
    QCOMPARE(bar->value(), 25);
    dialog.getDownloadData(received, total);
    QCOMPARE(bar->value(), value);
}

// QTEST_MAIN creates the application object and one fixture, then runs each slot in the order
// declared.
QTEST_MAIN(TestUpdateFtp)
#include "tst_updateftp.moc"
