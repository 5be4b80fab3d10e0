#include "ArchiveTestChecks.h"
#include "PgCluster.h"
#include "archive/Archive.h"
#include "audit/AuditFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ArchiveTestData;

namespace {

QString saveAudit(const QString& path, const QString& serial, const QString& records)
{
    const auto store = lockStore(serial, audit(records));
    AuditFile file;
    return file.save(path, *store, QStringLiteral("label")) ? path : QString();
}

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
    void namesAndHours();
    void unreachableServer();
    void credentials_data();
    void credentials();
    void concurrentImporters_data();
    void concurrentImporters();
    void serverStoppedMidImport();
    void heldByAnotherSession_data();
    void heldByAnotherSession();

private:
    bool m_haveServer = false;
    int m_serial = 0;
    std::unique_ptr<PgCluster> m_cluster;
    QTemporaryDir m_dir;
};

void TestArchivePg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (!PgCluster::available())
        return; // the PostgreSQL rows skip; the SQLite rows still run
    m_cluster = std::make_unique<PgCluster>();
    QString error;
    QVERIFY2(m_cluster->start(error), qPrintable(error + m_cluster->log()));
    QVERIFY2(m_cluster->createDatabase(QStringLiteral("corvatex"), error), qPrintable(error));
    m_haveServer = true;
}

void TestArchivePg::merge_data()
{
    QTest::addColumn<QStringList>("audits");
    QTest::addColumn<QString>("history");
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
        Archive archive(m_cluster->url(QStringLiteral("corvatex")));
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QVERIFY(archive.isPostgres());
        for (int i = 0; i < audits.size(); ++i) {
            const auto store = lockStore(serial, audit(audits.at(i)));
            const auto result =
                archive.importAudit(*store, QStringLiteral("audit %1").arg(i), Archive::File);
            QVERIFY2(result.ok, qPrintable(archive.errorString()));
        }
    }
    Archive reopened(m_cluster->url(QStringLiteral("corvatex")));
    History merged;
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
    checkLogStartCase(archive, QStringLiteral("P%1").arg(++m_serial));
}

void TestArchivePg::migratesFirstVersion()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    QString error;
    QVERIFY2(m_cluster->createDatabase(QStringLiteral("firstversion"), error), qPrintable(error));
    const QString url = m_cluster->url(QStringLiteral("firstversion"));
    const QString serial = QStringLiteral("P800");
    {
        Archive archive(url);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        const auto store = lockStore(serial, audit(QStringLiteral("5 4 3 2 1")));
        QVERIFY(archive.importAudit(*store, QString(), Archive::Download, true).ok);
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
        db.setHostName(m_cluster->socketDir());
        db.setUserName(PgCluster::user());
        db.setPassword(PgCluster::password());
        db.setDatabaseName(QStringLiteral("firstversion"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString& statement : firstVersionStatements())
            QVERIFY2(query.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    Archive archive(url);
    checkFirstVersionMigrated(archive, serial);
}

void TestArchivePg::namesAndHours()
{
    if (!m_haveServer)
        QSKIP("PostgreSQL server binaries are missing");
    const QString serial = QStringLiteral("P%1").arg(++m_serial);
    Archive archive(m_cluster->url(QStringLiteral("corvatex")));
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
    QVERIFY2(archive.errorString().contains(QLatin1String("nosuchdb")),
             qPrintable(archive.errorString()));
    QVERIFY(archive.errorString().contains(QLatin1String("does not exist")));
    QVERIFY(!archive.errorString().contains(PgCluster::password()));
    QVERIFY(!archive.displayLocation().contains(PgCluster::password()));
    const auto store = lockStore(QStringLiteral("U1"), audit(QStringLiteral("2 1")));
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
    QTest::newRow(".pgpass") << QString() << QString() << QStringLiteral("*:*:*:corvatex:") + right
                             << true;
    QTest::newRow("none") << QString() << QString() << QString() << false;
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

    const QByteArray saved = qgetenv("PGPASSWORD");
    qunsetenv("PGPASSWORD");
    if (!environment.isEmpty())
        qputenv("PGPASSWORD", environment.toUtf8());
    const QString passPath = m_dir.filePath(QStringLiteral("pgpass"));
    QFile::remove(passPath);
    if (!passFile.isEmpty()) {
        QFile file(passPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(passFile.toUtf8() + '\n');
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
    // An empty PGPASSFILE would mean the home folder's; name one that may not exist instead.
    qputenv("PGPASSFILE", passPath.toLocal8Bit());
    bool isOpen = false;
    QString error;
    {
        Archive archive(m_cluster->url(QStringLiteral("corvatex"), urlPassword));
        isOpen = archive.isOpen();
        error = archive.errorString() + archive.displayLocation();
    }
    qputenv("PGPASSWORD", saved);
    qunsetenv("PGPASSFILE");
    QCOMPARE(isOpen, opens);
    if (!opens)
        QVERIFY2(error.contains(QLatin1String("password")), qPrintable(error));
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
    QString location = m_dir.filePath(QStringLiteral("concurrent.sqlite"));
    if (postgres) {
        QString error;
        QVERIFY2(m_cluster->createDatabase(QStringLiteral("concurrent"), error), qPrintable(error));
        location = m_cluster->url(QStringLiteral("concurrent"));
        // Prepared once, so the two programs race on the history and not on the tables.
        QVERIFY(Archive(location).isOpen());
    }
    QStringList files;
    for (int k = 0; k < 6; ++k) {
        const QString file = saveAudit(m_dir.filePath(QStringLiteral("window%1.caud").arg(k)),
                                       QStringLiteral("C1"), tokens(100 * k + 1599, 100 * k));
        QVERIFY(!file.isEmpty());
        files << file;
    }
    QStringList reversed(files.crbegin(), files.crend());
    const QStringList common{QStringLiteral("archive"), QStringLiteral("import"),
                             QStringLiteral("--archive"), location};
    QObject owner;
    QProcess* one = startCli(common + files, &owner);
    QProcess* two = startCli(common + reversed, &owner);
    QVERIFY(one->waitForFinished(120000));
    QVERIFY(two->waitForFinished(120000));
    QCOMPARE(one->exitCode(), 0);
    QCOMPARE(two->exitCode(), 0);
    const QString output =
        QString::fromUtf8(one->readAllStandardOutput() + two->readAllStandardOutput());
    QCOMPARE(output.count(QLatin1String(",imported")), 6);
    QCOMPARE(output.count(QLatin1String(",already in the archive")), 6);

    Archive archive(location);
    History history;
    QVERIFY(archive.loadHistory(QStringLiteral("C1"), ArchiveStream::LockRecords, history));
    QCOMPARE(history.runs.size(), 1);
    QStringList expected;
    for (int n = 0; n <= 2099; ++n)
        expected << QString::number(n);
    QCOMPARE(render(history), expected.join(QLatin1Char(' ')));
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
    QTRY_VERIFY_WITH_TIMEOUT((seen += cli->readAllStandardOutput()).count('\n') >= 2, 60000);
    QVERIFY(m_cluster->stop(true));
    QVERIFY(cli->waitForFinished(120000));
    seen += cli->readAllStandardOutput();
    const QString stderrText = QString::fromUtf8(cli->readAllStandardError());
    QCOMPARE(cli->exitCode(), 7);
    QVERIFY2(stderrText.contains(QLatin1String("Archive postgresql://corvatex@localhost/stopped")),
             qPrintable(stderrText));
    QVERIFY(!stderrText.contains(PgCluster::password()));

    QVERIFY2(m_cluster->startServer(error), qPrintable(error));
    Archive archive(url);
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    QVector<Archive::LockSummary> locks;
    QVERIFY(archive.locks(locks));
    const int imported = seen.count('\n') - 1;
    // Every file the program reported, and perhaps the one whose commit the stop cut short.
    QVERIFY2(locks.size() >= imported && locks.size() <= imported + 1,
             qPrintable(QStringLiteral("%1 locks, %2 reported").arg(locks.size()).arg(imported)));
    QVERIFY(locks.size() < fileCount);
    for (const Archive::LockSummary& lock : std::as_const(locks))
        QCOMPARE(lock.events, events);
}

void TestArchivePg::heldByAnotherSession_data()
{
    QTest::addColumn<QString>("holding"); // what the other session runs in its transaction
    QTest::addColumn<QStringList>("command");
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
    const QString database = QStringLiteral("held%1").arg(QTest::currentDataTag()[0] == 'i');
    QString error;
    QVERIFY2(m_cluster->createDatabase(database, error), qPrintable(error));
    const QString url = m_cluster->url(database);
    {
        Archive archive(url);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        const auto store = lockStore(QStringLiteral("H1"), audit(QStringLiteral("5 4 3 2 1")));
        QVERIFY(archive.importAudit(*store, QString(), Archive::File).ok);
    }
    QVERIFY(!saveAudit(m_dir.filePath(QStringLiteral("held-newer.caud")), QStringLiteral("H1"),
                       QStringLiteral("7 6 5"))
                 .isEmpty());

    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("other"));
        db.setHostName(m_cluster->socketDir());
        db.setUserName(PgCluster::user());
        db.setPassword(PgCluster::password());
        db.setDatabaseName(database);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("BEGIN")));
        QVERIFY2(query.exec(holding), qPrintable(query.lastError().text()));

        for (QString& argument : command)
            argument.replace(QLatin1String("%1"), m_dir.path());
        QObject owner;
        QElapsedTimer clock;
        clock.start();
        QProcess* cli = startCli(QStringList{QStringLiteral("archive")} + command +
                                     QStringList{QStringLiteral("--archive"), url},
                                 &owner);
        QVERIFY(cli->waitForFinished(120000));
        const qint64 elapsed = clock.elapsed();
        const QString stderrText = QString::fromUtf8(cli->readAllStandardError());
        QCOMPARE(cli->exitCode(), 7);
        QVERIFY2(stderrText.contains(QLatin1String("is busy")), qPrintable(stderrText));
        QVERIFY2(elapsed >= Archive::lockTimeoutMs / 2, qPrintable(QString::number(elapsed)));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));

    // Let go, the same command goes through.
    QObject owner;
    QProcess* again = startCli(QStringList{QStringLiteral("archive")} + command +
                                   QStringList{QStringLiteral("--archive"), url},
                               &owner);
    QVERIFY(again->waitForFinished(60000));
    QCOMPARE(again->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestArchivePg)
#include "tst_archive_pg.moc"
