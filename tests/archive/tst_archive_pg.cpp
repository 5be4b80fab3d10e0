/*
 * Runs the Archive class against a real PostgreSQL server that initTestCase starts through
 * PgCluster, and runs one row of concurrentImporters on an SQLite file as well. Each server slot
 * skips while m_haveServer is false. Otherwise it opens Archive objects on a database of the
 * cluster, imports lock audits built by the shared check helpers, and compares histories,
 * verification results or error text. Several slots run the command-line tool as a child process
 * to race two importers, stop the server in mid-import, or meet rows held by another session. The
 * role slots share one database that prepareRoles fills on first use; refused, ownerEditFound and
 * olderSchemaForOwnerOnly rely on the lock R1 that technicianImports stores there.
 */
#include "ArchiveTestChecks.h"
#include "PgCluster.h"
#include "archive/Archive.h"
#include "archive/ArchivePassword.h"
#include "audit/AuditFile.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ArchiveTestData;

namespace {

// Builds a lock store with the given records under the serial and writes it with AuditFile. It
// returns the path on success and an empty string when saving fails, so callers test the result
// with isEmpty.
QString saveAudit(const QString& path, const QString& serial, const QString& records)
{
    const auto store = lockStore(serial, audit(records));
    AuditFile file;
    return file.save(path, *store, QStringLiteral("label")) ? path : QString();
}

// The one database the role slots share: loginUrl and runAs both connect to it, so the roles, the
// two logins and lock R1 made there carry over from slot to slot.
const QString rolesDatabase = QStringLiteral("roles");
const QString technicianLogin = QStringLiteral("tech_anna");
const QString reviewerLogin = QStringLiteral("review_bo");

// A keyring in memory; unavailable, it takes and gives nothing.
class MemoryKeyring : public ArchiveSecretStore
{
public:
    explicit MemoryKeyring(bool available) : m_available(available) {}
    Result read(const QString& account, QString* secret) override
    {
        if (!m_available)
            return Result::Unavailable;
        // An available keyring with no entry for the account reports NotFound, not Unavailable,
        // and leaves secret untouched.
        if (!secrets.contains(account))
            return Result::NotFound;
        *secret = secrets.value(account);
        return Result::Found;
    }
    bool write(const QString& account, const QString& secret) override
    {
        // When unavailable, nothing is stored and false is returned, which the keyring rows use to
        // stand for a machine without a keyring.
        if (m_available)
            secrets.insert(account, secret);
        return m_available;
    }
    // Public so a slot can seed a password before the archive reads it, and check afterwards what
    // the archive wrote.
    QMap<QString, QString> secrets;

private:
    bool m_available;
};

// Starts the tool from the build's binary directory without waiting; the caller waits and reads
// its output. The process is a child of parent, so it is deleted with parent even when a failed
// check leaves the slot early.
QProcess* startCli(const QStringList& arguments, QObject* parent)
{
    auto* process = new QProcess(parent);
    process->start(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"), arguments);
    return process;
}

} // namespace

// The archive on a real PostgreSQL server, started by the test: the merge table, two programs
// importing the same lock at once, and a server that goes away in the middle of an import.
class TestArchivePg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void merge_data();
    void merge();
    void logStart_data();
    void logStart();
    void migratesFirstVersion();
    void migratesPreviousVersion();
    void fleetSearch_data();
    void fleetSearch();
    void namesAndHours();
    void unreachableServer();
    void credentials_data();
    void credentials();
    void concurrentImporters_data();
    void concurrentImporters();
    void serverStoppedMidImport();
    void heldByAnotherSession_data();
    void heldByAnotherSession();
    void technicianImports();
    void refused_data();
    void refused();
    void ownerEditFound();
    void olderSchemaForOwnerOnly();
    void keyring_data();
    void keyring();

private:
    // An archive of its own with the roles applied, and a technician's and a reviewer's login.
    bool prepareRoles();
    QString loginUrl(const QString& login) const;
    // Runs one statement as the login; false with the server's words when it was refused.
    bool runAs(const QString& login, const QString& statement, QString& error);
    // Declared here; defined below.
    bool rawPgSql(const QString& database, const QStringList& statements);

    // Set only once the cluster has started and the main database exists.
    bool m_haveServer = false;
    bool m_rolesReady = false;
    // The fleet database is created and filled by the first fleetSearch row; later rows reuse it.
    bool m_fleetMade = false;
    // Raised once per row that needs a new lock, so rows sharing the main database never write to
    // the same serial.
    int m_serial = 0;
    std::unique_ptr<PgCluster> m_cluster;
    // Holds the audit files, the pgpass file and the SQLite archive for the whole run.
    QTemporaryDir m_dir;
};

// Runs SQL on a database without the archive class, the way another program would.
bool TestArchivePg::rawPgSql(const QString& database, const QStringList& statements)
{
    // ok starts true, so statements run only while the connection is open and every earlier
    // statement succeeded; the first failure is logged and the rest are skipped.
    bool ok = true;
    {
        // The connection and query live in this block so they are destroyed before removeDatabase,
        // which releases the name "raw" for the next call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
        // The socket directory as host name makes the driver connect through the cluster's local
        // socket.
        db.setHostName(m_cluster->socketDir());
        db.setUserName(PgCluster::user());
        db.setPassword(PgCluster::password());
        db.setDatabaseName(database);
        ok = db.open();
        if (!ok)
            qWarning() << db.lastError().text();
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (ok && !query.exec(statement)) {
                qWarning() << statement << query.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    // Runs after the block, when no QSqlDatabase copy of the connection is left.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

void TestArchivePg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Without server binaries, m_haveServer stays false. Every server slot then skips, and only
    // the SQLite row of concurrentImporters runs.
    if (!PgCluster::available())
        return; // the PostgreSQL rows skip; the SQLite rows still run
    m_cluster = std::make_unique<PgCluster>();
    QString error;
    // The cluster's log is added to the failure message, so a server that did not start shows why.
    QVERIFY2(m_cluster->start(error), qPrintable(error + m_cluster->log()));
    // The main shared database, used by merge, logStart, namesAndHours, credentials and keyring.
    QVERIFY2(m_cluster->createDatabase(QStringLiteral("corvatex"), error), qPrintable(error));
    m_haveServer = true;
}

void TestArchivePg::merge_data()
{
    QTest::addColumn<QStringList>("audits");
    QTest::addColumn<QString>("history");
    // The rows come from the shared merge cases, so the server must produce the same merged text
    // as the other backend's test.
    for (const MergeCase& c : mergeCases())
        QTest::newRow(c.name) << c.audits << c.history;
}

void TestArchivePg::merge()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QFETCH(QStringList, audits);
    QFETCH(QString, history);

    // Serials hold at most nine characters: one lock per row.
    const QString serial = QStringLiteral("P%1").arg(++m_serial);
    {
        // This archive is closed at the end of the block, so the history checked below is read
        // through a new connection.
        Archive archive(m_cluster->url(QStringLiteral("corvatex")));
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QVERIFY(archive.isPostgres());
        // The audits are imported in row order, each labelled with its index; only their merged
        // result is compared.
        for (int i = 0; i < audits.size(); ++i) {
            const auto store = lockStore(serial, audit(audits.at(i)));
            const auto result =
                archive.importAudit(*store, QStringLiteral("audit %1").arg(i), Archive::File);
            QVERIFY2(result.ok, qPrintable(archive.errorString()));
        }
    }
    Archive reopened(m_cluster->url(QStringLiteral("corvatex")));
    History merged;
    // Reopened on the same address, the history must render exactly as the row expects.
    QVERIFY(reopened.loadHistory(serial, ArchiveStream::LockRecords, merged));
    QCOMPARE(render(merged), history);
}

void TestArchivePg::logStart_data()
{
    addLogStartRows();
}

void TestArchivePg::logStart()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    Archive archive(m_cluster->url(QStringLiteral("corvatex")));
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    // Each row gets a new serial, so earlier rows' events do not show in this one.
    checkLogStartCase(archive, QStringLiteral("P%1").arg(++m_serial));
}

void TestArchivePg::migratesFirstVersion()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QString error;
    // The test gets its own database, because the statements below reshape its tables.
    QVERIFY2(m_cluster->createDatabase(QStringLiteral("firstversion"), error), qPrintable(error));
    const QString url = m_cluster->url(QStringLiteral("firstversion"));
    const QString serial = QStringLiteral("P800");
    {
        Archive archive(url);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        const auto store = lockStore(serial, audit(QStringLiteral("5 4 3 2 1")));
        QVERIFY(archive.importAudit(*store, QString(), Archive::Download, true).ok);
    }
    // The statements run outside Archive; the Archive opened next meets the older layout, and
    // checkFirstVersionMigrated tests the result.
    QVERIFY(rawPgSql(QStringLiteral("firstversion"), firstVersionStatements()));

    Archive archive(url);
    checkFirstVersionMigrated(archive, serial);
}

void TestArchivePg::migratesPreviousVersion()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QString error;
    QVERIFY2(m_cluster->createDatabase(QStringLiteral("previousversion"), error),
             qPrintable(error));
    const QString url = m_cluster->url(QStringLiteral("previousversion"));
    {
        Archive archive(url);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        // The fleet is imported at the current schema, and previousVersionStatements then change
        // it directly.
        QVERIFY(importFleet(archive));
    }
    QVERIFY(rawPgSql(QStringLiteral("previousversion"), previousVersionStatements()));
    Archive archive(url);
    // The new Archive opens the altered database, and checkFleetMigrated tests what it finds.
    checkFleetMigrated(archive);
}

void TestArchivePg::fleetSearch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("found");
    for (const FleetCase& c : fleetCases())
        QTest::newRow(c.name) << c.arguments << c.found;
}

// "archive events --all" on the server: the same rows as on a file.
void TestArchivePg::fleetSearch()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QFETCH(QStringList, arguments);
    QFETCH(QString, found);
    const QString url = m_cluster->url(QStringLiteral("fleet"));
    // The first row creates and fills the database; the flag stops later rows from creating it
    // again.
    if (!m_fleetMade) {
        QString error;
        QVERIFY2(m_cluster->createDatabase(QStringLiteral("fleet"), error), qPrintable(error));
        Archive archive(url);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QVERIFY2(importFleet(archive), qPrintable(archive.errorString()));
        m_fleetMade = true;
    }
    // The row's arguments follow the fixed ones, after the archive address.
    QProcess* cli =
        startCli(QStringList{QStringLiteral("archive"), QStringLiteral("events"),
                             QStringLiteral("--all"), QStringLiteral("--archive"), url} +
                     arguments,
                 this);
    QVERIFY(cli->waitForFinished(60000));
    const QString err = QString::fromUtf8(cli->readAllStandardError());
    // Standard error becomes the failure message when the tool exits with a nonzero code.
    QVERIFY2(cli->exitCode() == 0, qPrintable(err));
    // fleetFound reduces the tool's output to the form the row's expected value uses.
    QCOMPARE(fleetFound(QString::fromUtf8(cli->readAllStandardOutput())), found);
    // The process is deleted here because its parent is the test object, which lives until the
    // whole run ends.
    delete cli;
}

void TestArchivePg::namesAndHours()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    const QString serial = QStringLiteral("P%1").arg(++m_serial);
    Archive archive(m_cluster->url(QStringLiteral("corvatex")));
    // Two records under a new serial give checkNamesAndHours a lock of its own.
    const auto store = lockStore(serial, audit(QStringLiteral("2 1")));
    QVERIFY(archive.importAudit(*store, QString(), Archive::Download).ok);
    checkNamesAndHours(archive, serial);
}

void TestArchivePg::unreachableServer()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    // A database that does not exist, and a password that must not show.
    const QString url = m_cluster->url(QStringLiteral("nosuchdb"), PgCluster::password());
    Archive archive(url);
    QVERIFY(!archive.isOpen());
    // The error names the database and carries the server's "does not exist" wording.
    QVERIFY2(archive.errorString().contains(QLatin1String("nosuchdb")),
             qPrintable(archive.errorString()));
    QVERIFY(archive.errorString().contains(QLatin1String("does not exist")));
    QVERIFY(!archive.errorString().contains(PgCluster::password()));
    QVERIFY(!archive.displayLocation().contains(PgCluster::password()));
    const auto store = lockStore(QStringLiteral("U1"), audit(QStringLiteral("2 1")));
    // An archive that did not open also refuses an import.
    QVERIFY(!archive.importAudit(*store, QString(), Archive::File).ok);
}

void TestArchivePg::credentials_data()
{
    QTest::addColumn<QString>("urlPassword");
    QTest::addColumn<QString>("environment"); // PGPASSWORD
    QTest::addColumn<QString>("passFile");    // a .pgpass line, through PGPASSFILE
    QTest::addColumn<bool>("opens");
    const QString right = PgCluster::password();
    QTest::newRow("in the address") << right << QString() << QString() << true;
    QTest::newRow("PGPASSWORD") << QString() << right << QString() << true;
    // The line uses the host:port:database:user:password layout of libpq's password file. It
    // matches any host, port and database for the user corvatex.
    QTest::newRow(".pgpass") << QString() << QString() << QStringLiteral("*:*:*:corvatex:") + right
                             << true;
    QTest::newRow("none") << QString() << QString() << QString() << false;
    // The right password is in PGPASSWORD, yet the row must not open: the password in the address
    // is the one that counts.
    QTest::newRow("wrong one in the address")
        << QStringLiteral("wrong-password-1") << right << QString() << false;
}

void TestArchivePg::credentials()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QFETCH(QString, urlPassword);
    QFETCH(QString, environment);
    QFETCH(QString, passFile);
    QFETCH(bool, opens);

    // PGPASSWORD is saved and cleared, and only the row's value is set, so the test environment's
    // own password cannot let a row open.
    const QByteArray saved = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    if (!environment.isEmpty())
        qputenv("PGPASSWORD", environment.toUtf8());
    const QString passPath = m_dir.filePath(QStringLiteral("pgpass"));
    // Removed for every row, so a file written by an earlier row never lingers.
    QFile::remove(passPath);
    if (!passFile.isEmpty()) {
        QFile file(passPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(passFile.toUtf8() + '\n');
        file.close();
        // Owner-only permissions, because libpq ignores a password file that group or others can
        // read.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // An empty PGPASSFILE would mean the home folder's; name one that may not exist instead.
    qputenv("PGPASSFILE", passPath.toLocal8Bit());
    bool isOpen = false;
    QString error;
    {
        // The archive closes at the end of the block, before the environment is restored.
        Archive archive(m_cluster->url(QStringLiteral("corvatex"), urlPassword));
        isOpen = archive.isOpen();
        error = archive.errorString() + archive.displayLocation();
    }
    // The environment is restored before any comparison, because a failed QCOMPARE leaves the slot
    // and would leave these variables set for later slots.
    qputenv("PGPASSWORD", saved);
    qunsetenv("PGPASSFILE");
    QCOMPARE(isOpen, opens);
    if (!opens)
        QVERIFY2(error.contains(QLatin1String("password")), qPrintable(error));
    // Neither the real password nor a wrong one from the address may show in the error or the
    // location.
    QVERIFY(!error.contains(PgCluster::password()));
    if (!urlPassword.isEmpty())
        QVERIFY(!error.contains(urlPassword));
}

void TestArchivePg::concurrentImporters_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

// Six overlapping downloads of one lock, imported by two programs at once in opposite orders:
// one history, every event once.
void TestArchivePg::concurrentImporters()
{
    QFETCH(bool, postgres);
    if (postgres && !m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    // The SQLite row uses a file in the temporary folder; the PostgreSQL row replaces it with a
    // server address.
    QString location = m_dir.filePath(QStringLiteral("concurrent.sqlite"));
    if (postgres) {
        QString error;
        QVERIFY2(m_cluster->createDatabase(QStringLiteral("concurrent"), error), qPrintable(error));
        location = m_cluster->url(QStringLiteral("concurrent"));
        // Prepared once, so the two programs race on the history and not on the tables.
        QVERIFY(Archive(location).isOpen());
    }
    QStringList files;
    // Window k passes 100k+1599 and 100k to tokens: k = 0 gives 1599 and 0, and k = 5 gives 2099
    // and 500. Together they reach the 0 to 2099 expected below, and neighbouring windows overlap.
    for (int k = 0; k < 6; ++k) {
        const QString file = saveAudit(m_dir.filePath(QStringLiteral("window%1.caud").arg(k)),
                                       QStringLiteral("C1"), tokens(100 * k + 1599, 100 * k));
        QVERIFY(!file.isEmpty());
        files << file;
    }
    // The second program takes the files in reverse, so the two start from opposite ends and meet
    // in the middle.
    QStringList reversed(files.crbegin(), files.crend());
    const QStringList common{QStringLiteral("archive"), QStringLiteral("import"),
                             QStringLiteral("--archive"), location};
    // owner is on the stack, so both processes are deleted when the slot returns.
    QObject owner;
    QProcess* one = startCli(common + files, &owner);
    QProcess* two = startCli(common + reversed, &owner);
    QVERIFY(one->waitForFinished(120000));
    QVERIFY(two->waitForFinished(120000));
    QCOMPARE(one->exitCode(), 0);
    QCOMPARE(two->exitCode(), 0);
    const QString output =
        QString::fromUtf8(one->readAllStandardOutput() + two->readAllStandardOutput());
    // Twelve imports across both programs: each file is stored once and found already stored once,
    // so each phrase appears six times.
    QCOMPARE(output.count(QLatin1String(",imported")), 6);
    QCOMPARE(output.count(QLatin1String(",already in the archive")), 6);

    Archive archive(location);
    History history;
    QVERIFY(archive.loadHistory(QStringLiteral("C1"), ArchiveStream::LockRecords, history));
    // One run means the overlapping windows were joined with no gap left.
    QCOMPARE(history.runs.size(), 1);
    QStringList expected;
    for (int n = 0; n <= 2099; ++n)
        expected << QString::number(n);
    // Every event from 0 to 2099 appears once, in order, with no duplicates from the overlaps.
    QCOMPARE(render(history), expected.join(QLatin1Char(' ')));
    // The two programs' imports made one chain, in the order they were committed.
    Archive::Verification result;
    QVERIFY2(archive.verify(result), qPrintable(archive.errorString()));
    // Six audits, one per file, whichever program stored it.
    QCOMPARE(result.audits, 6);
    QVERIFY(result.mismatches.isEmpty());
}

// The server stops while a program imports one file after the other: the program says so and
// fails; every audit the archive holds afterwards is in its lock's history whole.
void TestArchivePg::serverStoppedMidImport()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QString error;
    QVERIFY2(m_cluster->createDatabase(QStringLiteral("stopped"), error), qPrintable(error));
    const QString url = m_cluster->url(QStringLiteral("stopped"), PgCluster::password());
    QVERIFY(Archive(url).isOpen());
    // Sixty files of 5000 events under serials M0 to M59 make the import long enough for the stop
    // to land in the middle of it.
    const int fileCount = 60;
    const int events = 5000;
    QStringList files;
    for (int k = 0; k < fileCount; ++k) {
        const QString file = saveAudit(m_dir.filePath(QStringLiteral("lock%1.caud").arg(k)),
                                       QStringLiteral("M%1").arg(k), tokens(events - 1, 0));
        QVERIFY(!file.isEmpty());
        files << file;
    }
    QObject owner;
    QProcess* cli = startCli(QStringList{QStringLiteral("archive"), QStringLiteral("import"),
                                         QStringLiteral("--archive"), url} +
                                 files,
                             &owner);
    // Header, then the first imported file: the program is in the middle of its work.
    QByteArray seen;
    // Polls standard output, adding each chunk to seen, until there are two newlines, one for the
    // header and one for the first file reported.
    QTRY_VERIFY_WITH_TIMEOUT((seen += cli->readAllStandardOutput()).count('\n') >= 2, 60000);
    QVERIFY(m_cluster->stop(true));
    QVERIFY(cli->waitForFinished(120000));
    seen += cli->readAllStandardOutput();
    const QString stderrText = QString::fromUtf8(cli->readAllStandardError());
    // Exit code 7 is the same code the busy case below expects.
    QCOMPARE(cli->exitCode(), 7);
    // The message names the archive by an address without the password.
    QVERIFY2(stderrText.contains(QLatin1String("Archive postgresql://corvatex@localhost/stopped")),
             qPrintable(stderrText));
    QVERIFY(!stderrText.contains(PgCluster::password()));

    // The same cluster is restarted, so what the interrupted tool committed can be read.
    QVERIFY2(m_cluster->startServer(error), qPrintable(error));
    Archive archive(url);
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    QVector<Archive::LockSummary> locks;
    QVERIFY(archive.locks(locks));
    // Newlines minus the header line. For example, a header and twelve file lines give 12, so 12
    // or 13 locks pass.
    const int imported = seen.count('\n') - 1;
    // Every file the program reported, and perhaps the one whose commit the stop cut short.
    QVERIFY2(locks.size() >= imported && locks.size() <= imported + 1,
             qPrintable(QStringLiteral("%1 locks, %2 reported").arg(locks.size()).arg(imported)));
    // Fewer locks than files shows the stop did cut the import short.
    QVERIFY(locks.size() < fileCount);
    for (const Archive::LockSummary& lock : std::as_const(locks))
        QCOMPARE(lock.events, events);
}

void TestArchivePg::heldByAnotherSession_data()
{
    QTest::addColumn<QString>("holding"); // what the other session runs in its transaction
    QTest::addColumn<QStringList>("command");
    // %1 in the file argument is replaced later with the temporary folder's path.
    QTest::newRow("import, the lock's row held")
        << QStringLiteral("SELECT id FROM archive_lock WHERE identity = 'H1' FOR UPDATE")
        << QStringList{QStringLiteral("import"), QStringLiteral("%1/held-newer.caud")};
    QTest::newRow("events, the table locked")
        << QStringLiteral("LOCK TABLE archive_event IN ACCESS EXCLUSIVE MODE")
        << QStringList{QStringLiteral("events"), QStringLiteral("H1")};
}

// Another technician's session holds what the tool needs in an open transaction: the tool
// gives up after the lock time-out with "busy" and exit 7, instead of waiting for ever.
void TestArchivePg::heldByAnotherSession()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QFETCH(QString, holding);
    QFETCH(QStringList, command);
    // Each row gets its own database, chosen by whether the row's tag starts with 'i', so the two
    // rows do not block each other.
    const QString database = QStringLiteral("held%1").arg(QTest::currentDataTag()[0] == 'i');
    QString error;
    QVERIFY2(m_cluster->createDatabase(database, error), qPrintable(error));
    const QString url = m_cluster->url(database);
    {
        Archive archive(url);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        // H1 is stored first, so the import row has a lock row to hold and the events row has
        // events to read.
        const auto store = lockStore(QStringLiteral("H1"), audit(QStringLiteral("5 4 3 2 1")));
        QVERIFY(archive.importAudit(*store, QString(), Archive::File).ok);
    }
    // A newer audit of H1 that overlaps the stored one; it is the file the import row imports.
    QVERIFY(!saveAudit(m_dir.filePath(QStringLiteral("held-newer.caud")), QStringLiteral("H1"),
                       QStringLiteral("7 6 5"))
                 .isEmpty());

    {
        // A second connection, apart from the tool's, plays the other technician's session.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
        db.setHostName(m_cluster->socketDir());
        db.setUserName(PgCluster::user());
        db.setPassword(PgCluster::password());
        db.setDatabaseName(database);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        // The lock taken by the holding statement lasts until the ROLLBACK below, while the tool
        // runs.
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        QVERIFY2(query.exec(holding), qPrintable(query.lastError().text()));

        for (QString& argument : command)
            argument.replace(QLatin1String("%1"), m_dir.path());
        QObject owner;
        QElapsedTimer clock;
        clock.start();
        // The address is placed after the row's command and its arguments.
        QProcess* cli = startCli(QStringList{QStringLiteral("archive")} + command +
                                     QStringList{QStringLiteral("--archive"), url},
                                 &owner);
        QVERIFY(cli->waitForFinished(120000));
        const qint64 elapsed = clock.elapsed();
        const QString stderrText = QString::fromUtf8(cli->readAllStandardError());
        QCOMPARE(cli->exitCode(), 7);
        QVERIFY2(stderrText.contains(QLatin1String("is busy")), qPrintable(stderrText));
        // An elapsed time of at least half the lock time-out shows the tool waited on the lock
        // before giving up, and did not fail at once.
        QVERIFY2(elapsed >= Archive::lockTimeoutMs / 2, qPrintable(QString::number(elapsed)));
        // Rolling back releases the row or the table for the rerun below.
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        db.close();
    }
    // Runs after the block, when the connection object is gone, so the name "other" is freed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // Let go, the same command goes through.
    QObject owner;
    // The same command, run again with nothing held, must now succeed.
    QProcess* again = startCli(QStringList{QStringLiteral("archive")} + command +
                                   QStringList{QStringLiteral("--archive"), url},
                               &owner);
    QVERIFY(again->waitForFinished(60000));
    QCOMPARE(again->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestArchivePg)
#include "tst_archive_pg.moc"

QString TestArchivePg::loginUrl(const QString& login) const
{
    // A password-free address for the login on the roles database, reached through the cluster's
    // socket directory.
    return QStringLiteral("postgresql://%1@localhost/%2?host=%3")
        .arg(login, rolesDatabase, m_cluster->socketDir());
}

bool TestArchivePg::runAs(const QString& login, const QString& statement, QString& error)
{
    // ok stays false unless the statement itself succeeds. error then holds the query's or the
    // connection's last error text.
    bool ok = false;
    {
        // The connection name "as" is reused on every call, so it is removed at the end each time.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("as"));
        db.setDatabaseName(rolesDatabase);
        db.setHostName(m_cluster->socketDir());
        db.setUserName(login);
        db.setPassword(PgCluster::password());
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(statement);
            error = query.lastError().text();
        } else {
            error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("as"));
    return ok;
}

bool TestArchivePg::prepareRoles()
{
    // After the first success, later slots return at once and reuse the same database, roles and
    // logins.
    if (m_rolesReady)
        return true;
    QString error;
    if (!m_cluster->createDatabase(rolesDatabase, error))
        return false;
    const QString ownerUrl = m_cluster->url(rolesDatabase);
    {
        // The owner opens the archive once, so its tables exist before the roles are applied.
        Archive created(ownerUrl);
        if (!created.isOpen())
            return false;
    }
    // The owner applies the roles with the command-line tool, as the README shows.
    QProcess* cli = startCli({QStringLiteral("archive"), QStringLiteral("roles"),
                              QStringLiteral("--apply"), QStringLiteral("--archive"), ownerUrl},
                             this);
    // Applied only if the tool finishes within 60 s and exits with 0. Otherwise its standard error
    // is logged.
    const bool applied = cli->waitForFinished(60000) && cli->exitCode() == 0;
    if (!applied)
        qWarning("%s", cli->readAllStandardError().constData());
    delete cli;
    const QString password = PgCluster::password();
    // The two logins join the technician and reviewer groups and use the cluster's password. The
    // && chain stops at the first failure and leaves m_rolesReady false.
    m_rolesReady =
        applied &&
        runAs(PgCluster::user(),
              QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE corvatex_technician")
                  .arg(technicianLogin, password),
              error) &&
        runAs(PgCluster::user(),
              QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE corvatex_reviewer")
                  .arg(reviewerLogin, password),
              error);
    return m_rolesReady;
}

// A technician's full imports work, a closed gap included, and leave an archive that verifies.
void TestArchivePg::technicianImports()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QVERIFY(prepareRoles());
    Archive archive(loginUrl(technicianLogin));
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    QVERIFY(!archive.isReadOnly());
    // Three R1 audits, records 1 to 2, then 8 to 9, then 2 to 8, which closes the gap between the
    // first two and leaves one history from 1 to 9.
    for (const QString& text :
         {QStringLiteral("2 1"), QStringLiteral("9 8"), QStringLiteral("8 7 6 5 4 3 2")}) {
        const auto store = lockStore(QStringLiteral("R1"), audit(text));
        QVERIFY2(archive.importAudit(*store, text, Archive::Download).ok,
                 qPrintable(archive.errorString()));
    }
    // Keypad-only key audits: found by their records, which takes a lock of the locks table.
    const qint64 t = auditTimeFromDateTime(baseTime());
    // Two keypad audits with no serial whose events meet at t + 120.
    for (const auto& events : {QVector<QPair<qint64, int>>{{t + 120, 2}, {t + 60, 1}},
                               QVector<QPair<qint64, int>>{{t + 180, 3}, {t + 120, 2}}}) {
        const auto keypad = keyStore(QString(), events, true);
        QVERIFY2(archive.importAudit(*keypad, QString(), Archive::KeyRead).ok,
                 qPrintable(archive.errorString()));
    }
    History history;
    QVERIFY(archive.loadHistory(QStringLiteral("R1"), ArchiveStream::LockRecords, history));
    QCOMPARE(render(history), QStringLiteral("1 2 3 4 5 6 7 8 9"));
    Archive::Verification result;
    QVERIFY2(archive.verify(result), qPrintable(archive.errorString()));
    // Two locks, R1 and one more, and five audits: the three R1 audits and the two keypad audits.
    QCOMPARE(result.locks, 2);
    QCOMPARE(result.audits, 5);
    QVERIFY(result.mismatches.isEmpty());
    // Names are the technicians' to keep: set, replaced whole, and the lock's own hours.
    for (const QString& name : {QStringLiteral("Anna Rossi"), QStringLiteral("Anna Bianchi")}) {
        UserNames names;
        names.set(3, UserName{name, QString()});
        QVERIFY2(archive.setUserNames(QStringLiteral("R1"), names),
                 qPrintable(archive.errorString()));
    }
    Archive::LockHours hours;
    hours.own = true;
    hours.hours.enabled = true;
    // Sets the lock's own hours with hours enabled, and must succeed for the technician.
    QVERIFY2(archive.setLockHours(QStringLiteral("R1"), hours), qPrintable(archive.errorString()));
    UserNames stored;
    QVERIFY(archive.userNames(QStringLiteral("R1"), stored));
    QCOMPARE(stored.nameOf(3), QStringLiteral("Anna Bianchi"));

    // A reviewer reads, but cannot add an audit.
    Archive reviewer(loginUrl(reviewerLogin));
    QVERIFY2(reviewer.isOpen(), qPrintable(reviewer.errorString()));
    // The reviewer can read R1's history but is refused an import, with the server's "permission
    // denied" in the message.
    QVERIFY(reviewer.loadHistory(QStringLiteral("R1"), ArchiveStream::LockRecords, history));
    const auto store = lockStore(QStringLiteral("R2"), audit(QStringLiteral("2 1")));
    QVERIFY(!reviewer.importAudit(*store, QString(), Archive::Download).ok);
    QVERIFY2(reviewer.errorString().contains(QLatin1String("permission denied")),
             qPrintable(reviewer.errorString()));
}

void TestArchivePg::refused_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    const QString tech = technicianLogin;
    const QString reviewer = reviewerLogin;
    QTest::newRow("technician reads audits")
        << tech << QStringLiteral("SELECT count(*) FROM archive_audit") << true;
    // Allowed even where no row matches, since an UPDATE of zero rows still succeeds.
    QTest::newRow("technician renames a lock")
        << tech << QStringLiteral("UPDATE archive_lock SET name = 'Vault' WHERE identity = 'R1'")
        << true;
    QTest::newRow("technician updates an audit")
        << tech << QStringLiteral("UPDATE archive_audit SET label = 'x'") << false;
    QTest::newRow("technician deletes an audit")
        << tech << QStringLiteral("DELETE FROM archive_audit") << false;
    QTest::newRow("technician updates an event")
        << tech << QStringLiteral("UPDATE archive_event SET event_time = 0") << false;
    QTest::newRow("technician deletes an event")
        << tech << QStringLiteral("DELETE FROM archive_event") << false;
    QTest::newRow("technician empties the events")
        << tech << QStringLiteral("TRUNCATE archive_event") << false;
    // The call must fail; refused accepts either "permission denied" or "found nowhere else" as
    // the reason.
    QTest::newRow("technician drops a run that has no twin")
        << tech
        << QStringLiteral("SELECT corvatex_drop_joined_run((SELECT id FROM archive_lock WHERE"
                          " identity = 'R1'), 0, 0, 7, 0)")
        << false;
    QTest::newRow("reviewer reads events")
        << reviewer << QStringLiteral("SELECT count(*) FROM archive_event") << true;
    QTest::newRow("reviewer inserts a lock")
        << reviewer
        << QStringLiteral("INSERT INTO archive_lock (identity, serial, name, firmware,"
                          " last_download) VALUES ('R9', 'R9', '', '', '')")
        << false;
    // The insert copies an existing event with its position moved by 100, so it is refused on
    // permission alone.
    QTest::newRow("reviewer inserts an event")
        << reviewer
        << QStringLiteral("INSERT INTO archive_event SELECT lock_id, stream, segment, run,"
                          " pos + 100, record, event_time FROM archive_event LIMIT 1")
        << false;
    QTest::newRow("reviewer renames a lock")
        << reviewer << QStringLiteral("UPDATE archive_lock SET name = 'x'") << false;
}

// What each role may do to the stored rows, on the server itself.
void TestArchivePg::refused()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QFETCH(QString, login);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // The roles database, with its logins and R1, is shared with technicianImports.
    QVERIFY(prepareRoles());
    QString error;
    // The whole row is one statement as the given login, compared only for success or refusal.
    QCOMPARE(runAs(login, statement, error), allowed);
    if (!allowed)
        QVERIFY2(error.contains(QLatin1String("permission denied")) ||
                     error.contains(QLatin1String("found nowhere else")),
                 qPrintable(error));
}

// The owner may still change rows; the chain then tells.
void TestArchivePg::ownerEditFound()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QVERIFY(prepareRoles());
    // R1 must verify clean before the owner edits it.
    Archive before(loginUrl(technicianLogin));
    Archive::Verification result;
    QVERIFY2(before.verify(result, QStringLiteral("R1")), qPrintable(before.errorString()));
    QVERIFY(result.mismatches.isEmpty());
    QString error;
    // The owner, not restricted by the roles, moves the event at position 3 by 60.
    QVERIFY2(runAs(PgCluster::user(),
                   QStringLiteral("UPDATE archive_event SET event_time = event_time + 60"
                                  " WHERE pos = 3 AND lock_id = (SELECT id FROM archive_lock"
                                  " WHERE identity = 'R1')"),
                   error),
             qPrintable(error));
    QVERIFY(before.verify(result, QStringLiteral("R1")));
    // Exactly one mismatch, reported at position 3.
    QCOMPARE(result.mismatches.size(), 1);
    QVERIFY2(result.mismatches.first().what.contains(QLatin1String("position 3: differs")),
             qPrintable(result.mismatches.first().what));
    // The shift is undone, so later slots meet R1 unchanged.
    QVERIFY(runAs(PgCluster::user(),
                  QStringLiteral("UPDATE archive_event SET event_time = event_time - 60"
                                 " WHERE pos = 3 AND lock_id = (SELECT id FROM archive_lock"
                                 " WHERE identity = 'R1')"),
                  error));
}

// A technician meeting an archive that still needs a migration reads it as it stands and says
// who must bring it forward.
void TestArchivePg::olderSchemaForOwnerOnly()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QVERIFY(prepareRoles());
    QString error;
    // The recorded schema version is set one below the current one, and it is set back at the end
    // of the slot.
    QVERIFY2(runAs(PgCluster::user(),
                   QStringLiteral("UPDATE corvatex_archive_schema SET version = %1")
                       .arg(Archive::schemaVersion - 1),
                   error),
             qPrintable(error));
    {
        Archive archive(loginUrl(technicianLogin));
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        // Opened by the technician, the archive reports that the owner must migrate it.
        QVERIFY(archive.needsOwner());
        History history;
        QVERIFY(archive.loadHistory(QStringLiteral("R1"), ArchiveStream::LockRecords, history));
        const auto store = lockStore(QStringLiteral("R1"), audit(QStringLiteral("10 9")));
        // Reading still works, but an import is refused with a message pointing to the owner.
        QVERIFY(!archive.importAudit(*store, QString(), Archive::Download).ok);
        QVERIFY2(archive.errorString().contains(QLatin1String("brought forward by its owner")),
                 qPrintable(archive.errorString()));
    }
    QVERIFY(runAs(PgCluster::user(),
                  QStringLiteral("UPDATE corvatex_archive_schema SET version = %1")
                      .arg(Archive::schemaVersion),
                  error));
}

void TestArchivePg::keyring_data()
{
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("inSetting"); // the password written into ArchiveUrl by hand
    QTest::addColumn<bool>("inKeyring"); // already kept for this address
    QTest::addColumn<bool>("opens");
    QTest::newRow("moved from the setting") << true << true << false << true;
    QTest::newRow("kept in the keyring") << true << false << true << true;
    QTest::newRow("nowhere") << true << false << false << false;
    QTest::newRow("no keyring: left in the setting") << false << true << false << true;
}

// A password in the ArchiveUrl setting moves to the keyring on first read and the setting keeps
// the address without it; the archive then opens with the keyring's password alone.
void TestArchivePg::keyring()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QFETCH(bool, available);
    QFETCH(bool, inSetting);
    QFETCH(bool, inKeyring);
    QFETCH(bool, opens);

    // Shared, so the slot can still read the secrets after handing the keyring to the archive
    // code.
    auto keyring = std::make_shared<MemoryKeyring>(available);
    const QString bare = m_cluster->url(QStringLiteral("corvatex"));
    const QString account = archiveAccount(QUrl(bare));
    // The account is user@host:port/database, with the socket directory as host and port 5432.
    QCOMPARE(account, QStringLiteral("corvatex@%1:5432/corvatex").arg(m_cluster->socketDir()));
    if (inKeyring)
        keyring->secrets.insert(account, PgCluster::password());
    setArchiveSecretStore(keyring);
    // With a password in the setting, the address carries the real password; otherwise it is the
    // bare address.
    const QString setting =
        inSetting ? m_cluster->url(QStringLiteral("corvatex"), PgCluster::password()) : bare;
    // Archive() below takes its address from this setting.
    IniSettings(settingsFilePath()).setValue(Setting::archiveUrl.key(), setting);
    const QByteArray saved = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    // PGPASSWORD is cleared and PGPASSFILE names a file that does not exist, so only the setting
    // and the keyring can supply a password.
    qputenv("PGPASSFILE", m_dir.filePath(QStringLiteral("no-pgpass")).toLocal8Bit());
    bool isOpen = false;
    QString shown;
    {
        // Default-constructed, so it reads the address from the settings file.
        Archive archive;
        isOpen = archive.isOpen();
        shown = archive.displayLocation() + archive.errorString();
        // Said when the password could not leave the settings file.
        QCOMPARE(archive.notice().contains(QLatin1String("No keyring")), inSetting && !available);
    }
    qputenv("PGPASSWORD", saved);
    qunsetenv("PGPASSFILE");
    // The environment and the secret store are reset before any comparison, so a failure does not
    // carry them into later slots.
    setArchiveSecretStore(nullptr);
    const QString after =
        IniSettings(settingsFilePath()).value(Setting::archiveUrl.key()).toString();
    // The setting is read and then removed, so no later slot inherits it.
    IniSettings(settingsFilePath()).remove(Setting::archiveUrl.key());

    QCOMPARE(isOpen, opens);
    QVERIFY(!shown.contains(PgCluster::password()));
    QVERIFY(!after.isEmpty());
    // The password stays in the setting only when one was there and no keyring could take it.
    QCOMPARE(after.contains(PgCluster::password()), inSetting && !available);
    if (available && (inSetting || inKeyring))
        QCOMPARE(keyring->secrets.value(account), PgCluster::password());

    // A password given apart from the address goes to the keyring only.
    setArchiveSecretStore(keyring);
    // Storing succeeds for the server address only when the keyring is available; a file path
    // takes no password.
    QCOMPARE(storeArchivePassword(bare, QStringLiteral("typed-apart")), available);
    QCOMPARE(storeArchivePassword(m_dir.filePath(QStringLiteral("a.sqlite")),
                                  QStringLiteral("typed-apart")),
             false);
    setArchiveSecretStore(nullptr);
    // The typed password replaced the keyring's entry only when the keyring was available.
    QCOMPARE(keyring->secrets.value(account) == QLatin1String("typed-apart"), available);
}
