/*
 * Exercises the Archive class on SQLite files in one temporary folder. It covers merges of
 * overlapping audits, the example audit file, key and keypad audits, files the archive must refuse
 * or only read, schema migrations, look-ups, names, fleet searches, the default location, several
 * connections, session reuse through ArchiveTask, and how verify catches rows edited from outside.
 * Stores built by lockStore, keyStore and audit are passed to importAudit with a label and a
 * source kind. Writes happen in an inner scope, so that Archive is destroyed before another
 * Archive or a raw connection reads the same file.
 */
#include "ArchiveTestChecks.h"
#include "archive/Archive.h"
#include "archive/ArchiveTask.h"
#include "archive/HistoryRows.h"
#include "audit/AuditFile.h"
#include "audit/EventDecoding.h"
#include "audit/IniSettings.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace ArchiveTestData;

namespace {

// Hashes the whole file with SHA-256, so a test can compare the digest taken before an operation
// with the one taken after and show that the file was not written. A file that cannot be opened
// gives an empty array.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs SQL on a file without the archive class, the way another program would.
void rawSql(const QString& path, const QStringList& statements)
{
    {
        // The fixed connection name "raw" is added and removed on each call, so calls can follow
        // one another. The inner scope destroys the handle and the query before removeDatabase,
        // which Qt would otherwise report as a connection still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Statements run in the given order on one connection. QVERIFY2 prints the statement that
        // failed and returns from this helper, not from the calling test.
        for (const QString& statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// Loads one stream of one lock into a fresh History and renders it as text, so a whole history can
// be checked with a single QCOMPARE against the expected string.
QString historyOf(Archive& archive, const QString& identity, ArchiveStream stream)
{
    History history;
    archive.loadHistory(identity, stream, history);
    return render(history);
}

} // namespace

// The archive on an SQLite file: imports, merges, bad files and the look-ups of the download.
class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void importExampleFile();
    void keyAudits();
    void badFile_data();
    void badFile();
    void readOnlyFile();
    void migratesOlderSchema();
    void migratesFirstVersion();
    void migratesPreviousVersion();
    void namesAndHours();
    void fleetSearchByName();
    void newestRecords();
    void logStart_data();
    void logStart();
    void defaultLocationAndSetting();
    void connectionsApart();
    void session();
    void verify_data();
    void verify();

private:
    // One temporary folder lives as long as the test object. Each test uses its own file name in
    // it, and most data-driven tests add the data tag so that every row starts from an empty
    // archive.
    QTemporaryDir m_dir;
};

// Each MergeCase gives the audits to import one after another and the history expected once they
// are merged.
void TestArchive::merge_data()
{
    QTest::addColumn<QStringList>("audits");
    QTest::addColumn<QString>("history");
    for (const MergeCase& c : mergeCases())
        QTest::newRow(c.name) << c.audits << c.history;
}

void TestArchive::merge()
{
    QFETCH(QStringList, audits);
    QFETCH(QString, history);

    // The data tag names the file, so no row sees another row's imports.
    const QString path =
        m_dir.filePath(QStringLiteral("merge-%1.sqlite").arg(QTest::currentDataTag()));
    {
        Archive archive(path);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        // Audits go in list order, each wrapped as a download store of lock S100.
        for (int i = 0; i < audits.size(); ++i) {
            const auto store = lockStore(QStringLiteral("S100"), audit(audits.at(i)));
            // A label of its own, so the merge (not the same-audit check) decides.
            const Archive::ImportResult result =
                archive.importAudit(*store, QStringLiteral("audit %1").arg(i), Archive::File);
            QVERIFY2(result.ok, qPrintable(archive.errorString()));
            QVERIFY(!result.alreadyArchived);
            QCOMPARE(result.lockIdentity, QStringLiteral("S100"));
        }
    }
    // What was committed, read by a new connection.
    Archive reopened(path);
    QCOMPARE(historyOf(reopened, QStringLiteral("S100"), ArchiveStream::LockRecords), history);
}

void TestArchive::importExampleFile()
{
    // The store is owned here and outlives both imports below, which read it twice.
    auto store = std::make_unique<AuditStore>();
    AuditFile file;
    // Loading fills the store with raw data only. decodeLockRecords and decodeLockInfo must run
    // next to fill lockEvents and lockInfo, which the checks and importAudit read.
    QVERIFY(file.load(QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud"), *store));
    decodeLockRecords(*store);
    decodeLockInfo(*store);
    QVERIFY(!store->lockEvents.isEmpty());
    QVERIFY(!store->lockInfo.serialNumber.isEmpty());

    Archive archive(m_dir.filePath(QStringLiteral("example.sqlite")));
    QVERIFY(archive.isOpen());
    const Archive::ImportResult first = archive.importAudit(*store, file.label(), Archive::File);
    QVERIFY2(first.ok, qPrintable(archive.errorString()));
    // The identity is the serial number with its surrounding spaces trimmed.
    QCOMPARE(first.lockIdentity, store->lockInfo.serialNumber.trimmed());
    QCOMPARE(first.addedEvents, store->lockEvents.size());

    // The same store under the same label is recognised as already archived and still reports ok.
    const Archive::ImportResult again = archive.importAudit(*store, file.label(), Archive::File);
    QVERIFY(again.ok);
    QVERIFY(again.alreadyArchived);

    // With one lock imported, the summary carries its trimmed name, firmware version, event count
    // and the PC time of the download.
    QVector<Archive::LockSummary> locks;
    QVERIFY(archive.locks(locks));
    QCOMPARE(locks.size(), 1);
    QCOMPARE(locks.first().identity, first.lockIdentity);
    QCOMPARE(locks.first().name, store->lockInfo.lockName.trimmed());
    QCOMPARE(locks.first().firmware, store->lockInfo.lockVersion);
    QCOMPARE(locks.first().events, store->lockEvents.size());
    QCOMPARE(locks.first().lastDownload, store->lockInfo.downloadPcTime);

    // The history holds the file's records, byte for byte, oldest first.
    History history;
    QVERIFY(archive.loadHistory(first.lockIdentity, ArchiveStream::LockRecords, history));
    const ArchiveRecordList records = history.records();
    QCOMPARE(records.size(), store->lockEvents.size());
    for (int i = 0; i < records.size(); ++i) {
        // eventRecordBuffer holds 12-byte records newest first, while the history lists them
        // oldest first, so record i sits at buffer slot size-1-i. With 3 records, i=0 reads offset
        // 24 and i=2 reads offset 0.
        const int offset = 12 * (records.size() - 1 - i);
        QCOMPARE(records.at(i).bytes,
                 QByteArray(reinterpret_cast<const char*>(store->eventRecordBuffer.data()) + offset,
                            12));
        // lockEvents is in buffer order as well, so times are compared through the same reversed
        // index.
        QCOMPARE(records.at(i).time, store->lockEvents.at(records.size() - 1 - i).time);
    }
}

void TestArchive::keyAudits()
{
    Archive archive(m_dir.filePath(QStringLiteral("keys.sqlite")));
    QVERIFY(archive.isOpen());
    // t is the audit time of the shared base time; the key entries below are placed whole minutes
    // after it.
    const qint64 t = auditTimeFromDateTime(baseTime());

    // A key audit of a lock goes under the lock's serial, beside its downloads.
    const auto key = keyStore(QStringLiteral("S200"), {{t + 120, 12}, {t + 60, 11}}, false);
    const auto keyResult = archive.importAudit(*key, QString(), Archive::KeyRead);
    QVERIFY2(keyResult.ok, qPrintable(archive.errorString()));
    QCOMPARE(keyResult.lockIdentity, QStringLiteral("S200"));
    const auto download = lockStore(QStringLiteral("S200"), audit(QStringLiteral("2 1")));
    QVERIFY(archive.importAudit(*download, QString(), Archive::Download).ok);
    const auto laterKey = keyStore(QStringLiteral("S200"), {{t + 180, 13}, {t + 120, 12}}, false);
    // The later key audit repeats the entry at t+120, so only the entry at t+180 is new.
    QVERIFY(archive.importAudit(*laterKey, QString(), Archive::KeyRead).ok);
    QVector<Archive::LockSummary> locks;
    QVERIFY(archive.locks(locks));
    QCOMPARE(locks.size(), 1);
    // Five events: two from the first key audit, two records of the download, and the one new key
    // entry. The key stream alone renders as three.
    QCOMPARE(locks.first().events, 5);
    QCOMPARE(historyOf(archive, QStringLiteral("S200"), ArchiveStream::KeyLockEvents),
             QStringLiteral("1 2 3"));

    // Keypad-only key audits: one history as long as they overlap, a new one when not.
    const auto keypad = keyStore(QString(), {{t + 120, 2}, {t + 60, 1}}, true);
    const auto keypadFirst = archive.importAudit(*keypad, QString(), Archive::KeyRead);
    QVERIFY(keypadFirst.ok);
    // A keypad-only audit has no serial and gets an identity starting with "keypad:".
    QVERIFY(keypadFirst.lockIdentity.startsWith(QLatin1String("keypad:")));
    const auto keypadLater = keyStore(QString(), {{t + 180, 3}, {t + 120, 2}}, true);
    const auto keypadSecond = archive.importAudit(*keypadLater, QString(), Archive::KeyRead);
    QCOMPARE(keypadSecond.lockIdentity, keypadFirst.lockIdentity);
    // The second keypad audit shares the entry at t+120 with the first, so it joins that history
    // and adds one event.
    QCOMPARE(keypadSecond.addedEvents, 1);
    // This entry has the first keypad audit's time but another value, so nothing overlaps and a
    // separate keypad history is made.
    const auto otherKeypad = keyStore(QString(), {{t + 60, 9}}, true);
    const auto keypadOther = archive.importAudit(*otherKeypad, QString(), Archive::KeyRead);
    QVERIFY(keypadOther.ok);
    QVERIFY(keypadOther.lockIdentity != keypadFirst.lockIdentity);
    QVERIFY(archive.locks(locks));
    // Three locks: S200 and the two keypad histories.
    QCOMPARE(locks.size(), 3);

    // A download whose identity block has no serial is kept apart from the keypads.
    const auto anonymous = lockStore(QString(), audit(QStringLiteral("2 1")));
    const auto anonymousResult = archive.importAudit(*anonymous, QString(), Archive::Download);
    QVERIFY(anonymousResult.ok);
    QVERIFY2(anonymousResult.lockIdentity.startsWith(QLatin1String("lock:")),
             qPrintable(anonymousResult.lockIdentity));
}

void TestArchive::badFile_data()
{
    QTest::addColumn<QStringList>("setup"); // SQL run on a fresh database; empty: a text file
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database") << QStringList() << QStringLiteral("is not a database");
    QTest::newRow("foreign schema")
        << QStringList{QStringLiteral("CREATE TABLE customers (name TEXT)"),
                       QStringLiteral("INSERT INTO customers VALUES ('x')")}
        << QStringLiteral("is not an archive of Corvatex Audit");
    // Same table name as the archive's version table, but with a TEXT column holding text.
    QTest::newRow("version table of another shape")
        << QStringList{QStringLiteral("CREATE TABLE corvatex_archive_schema (version TEXT)"),
                       QStringLiteral("INSERT INTO corvatex_archive_schema VALUES ('x')")}
        << QStringLiteral("is not an archive of Corvatex Audit");
    // The UPDATE needs the archive's own version table, so badFile creates a real archive before
    // running it. The archive must then report the file as a newer version.
    QTest::newRow("newer schema") << QStringList{QStringLiteral(
                                         "UPDATE corvatex_archive_schema SET version = 99")}
                                  << QStringLiteral("newer version");
}

void TestArchive::badFile()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, message);

    const QString path =
        m_dir.filePath(QStringLiteral("bad-%1.sqlite").arg(QTest::currentDataTag()));
    // An empty setup list means a plain text file of 100 identical lines.
    if (setup.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 100; ++i)
            file.write("These are the notes of a technician, not a database.\n");
    } else {
        // Only the UPDATE row needs an archive created first. It is closed at the end of the
        // scope, before rawSql opens the file.
        if (setup.first().startsWith(QLatin1String("UPDATE"))) {
            Archive created(path);
            QVERIFY(created.isOpen());
        }
        rawSql(path, setup);
    }
    // Taken before opening, to show below that neither the failed open nor the refused calls wrote
    // to the file.
    const QByteArray before = fileDigest(path);

    Archive archive(path);
    QVERIFY(!archive.isOpen());
    QVERIFY2(archive.errorString().contains(message), qPrintable(archive.errorString()));
    // The message names the file with the platform's native separators.
    QVERIFY(archive.errorString().contains(QDir::toNativeSeparators(path)));
    const auto store = lockStore(QStringLiteral("S300"), audit(QStringLiteral("2 1")));
    // A refused archive also refuses import and the lock list, instead of working on an empty
    // database.
    QVERIFY(!archive.importAudit(*store, QString(), Archive::File).ok);
    QVector<Archive::LockSummary> locks;
    QVERIFY(!archive.locks(locks));
    QCOMPARE(fileDigest(path), before);
}

void TestArchive::readOnlyFile()
{
    const QString path = m_dir.filePath(QStringLiteral("readonly.sqlite"));
    {
        // The archive is written and closed before the permissions change.
        Archive archive(path);
        const auto store = lockStore(QStringLiteral("S400"), audit(QStringLiteral("3 2 1")));
        QVERIFY(archive.importAudit(*store, QString(), Archive::File).ok);
    }
    // Only read permissions remain, so the next Archive can open the file just for reading.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileDigest(path);
    {
        Archive archive(path);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QVERIFY(archive.isReadOnly());
        QVector<Archive::LockSummary> locks;
        QVERIFY(archive.locks(locks));
        QCOMPARE(locks.size(), 1);
        // Reading still works: the newest three records come back as they were imported.
        QCOMPARE(archive.newestRecords(QStringLiteral("S400"), 3), audit(QStringLiteral("3 2 1")));
        const auto store = lockStore(QStringLiteral("S400"), audit(QStringLiteral("5 4 3")));
        QVERIFY(!archive.importAudit(*store, QString(), Archive::File).ok);
        // The refused import names the read-only state in errorString.
        QVERIFY(archive.errorString().contains(QLatin1String("read-only")));
    }
    QCOMPARE(fileDigest(path), before);
    // Write permission for the owner is given back at the end.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// A database left at an older version is brought forward by the migrations, data kept.
void TestArchive::migratesOlderSchema()
{
    const QString path = m_dir.filePath(QStringLiteral("version0.sqlite"));
    // A database holding only the version table, at version 0, so every migration runs on open.
    rawSql(path, {QStringLiteral("CREATE TABLE corvatex_archive_schema (version INTEGER NOT NULL)"),
                  QStringLiteral("INSERT INTO corvatex_archive_schema VALUES (0)")});
    {
        Archive archive(path);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        const auto store = lockStore(QStringLiteral("S700"), audit(QStringLiteral("2 1")));
        // An import after opening shows that the migrated tables are usable.
        QVERIFY(archive.importAudit(*store, QString(), Archive::File).ok);
    }
    // A separate connection reads the stored version, independent of the Archive's own view.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(path);
    QVERIFY(db.open());
    {
        QSqlQuery query(QStringLiteral("SELECT version FROM corvatex_archive_schema"), db);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), Archive::schemaVersion);
    }
    db.close();
    // The handle is dropped before removeDatabase, so the connection is no longer in use when it
    // is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// An archive of the first version, before it knew where a lock's log begins: read as it stands
// while read-only, brought forward once writable, and the next whole download sets the mark.
void TestArchive::migratesFirstVersion()
{
    const QString path = m_dir.filePath(QStringLiteral("version1.sqlite"));
    const QString serial = QStringLiteral("S800");
    {
        Archive archive(path);
        const auto store = lockStore(serial, audit(QStringLiteral("5 4 3 2 1")));
        // This is the only call in the file that passes a fourth argument. rawSql then applies
        // firstVersionStatements to the file this download wrote.
        QVERIFY(archive.importAudit(*store, QString(), Archive::Download, true).ok);
    }
    rawSql(path, firstVersionStatements());

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileDigest(path);
    {
        Archive archive(path);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QVERIFY(archive.isReadOnly());
        // While read-only, the file is read as it stands: the stretch holds all five records but
        // does not claim to reach the start of the log.
        const auto stretch = archive.newestStretch(serial, 100);
        QCOMPARE(stretch.newestFirst, audit(QStringLiteral("5 4 3 2 1")));
        QVERIFY(!stretch.reachesLogStart);
    }
    QCOMPARE(fileDigest(path), before);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    Archive archive(path);
    // checkFirstVersionMigrated checks the same file reopened with write access.
    checkFirstVersionMigrated(archive, serial);
}

// An archive from before the lock counts and the search columns: read as it stands while
// read-only (counted from the events, searched on the records), filled in once writable.
void TestArchive::migratesPreviousVersion()
{
    const QString path = m_dir.filePath(QStringLiteral("version2.sqlite"));
    {
        Archive archive(path);
        // importFleet fills the fleet of three locks that the searches use.
        QVERIFY(importFleet(archive));
    }
    rawSql(path, previousVersionStatements());

    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    {
        Archive archive(path);
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QVERIFY(archive.isReadOnly());
        QVector<Archive::LockSummary> locks;
        QVERIFY2(archive.locks(locks), qPrintable(archive.errorString()));
        QCOMPARE(locks.size(), 3);
        // While read-only, the count comes from the events. Alarms is -1 because this version
        // stored no alarm counts, and lockAlarmsText shows that as empty text.
        QCOMPARE(locks.first().events, 3);
        QCOMPARE(locks.first().alarms, -1);
        QCOMPARE(lockAlarmsText(locks.first()), QString());
        Archive::FleetFilter filter;
        filter.eventCodes = {5};
        filter.user = 1;
        // The search still runs, on the stored records, and finds event code 5 by user 1 on F300
        // and F100.
        QCOMPARE(fleetSearch(archive, filter), QStringLiteral("F300/5 F100/5"));
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    Archive archive(path);
    checkFleetMigrated(archive);
}

// Names and hours on a fresh archive, and on one brought forward from before them.
void TestArchive::namesAndHours()
{
    const QString path = m_dir.filePath(QStringLiteral("names.sqlite"));
    const QString serial = QStringLiteral("S900");
    {
        Archive archive(path);
        const auto store = lockStore(serial, audit(QStringLiteral("2 1")));
        QVERIFY(archive.importAudit(*store, QString(), Archive::Download).ok);
        // The checks run first on a fresh archive.
        checkNamesAndHours(archive, serial);
    }
    // checkNamesAndHours reports failures through QVERIFY, which returns only from the helper. The
    // test therefore stops here rather than going on to the migration after a failure.
    if (QTest::currentTestFailed())
        return;
    // namelessVersionStatements take the file back to a version without names and hours. The
    // reopened Archive must bring it forward and pass the same checks.
    rawSql(path, namelessVersionStatements());
    Archive archive(path);
    checkNamesAndHours(archive, serial);
}

// A part of a name, any case, finds that user's events on the lock that names them only; a name
// nobody has finds nothing rather than everything.
void TestArchive::fleetSearchByName()
{
    Archive archive(m_dir.filePath(QStringLiteral("fleetnames.sqlite")));
    QVERIFY(importFleet(archive));
    UserNames names;
    // The name is stored for user 3 on F200 only.
    names.set(3, UserName{QStringLiteral("Anna Rossi"), QString()});
    QVERIFY2(archive.setUserNames(QStringLiteral("F200"), names),
             qPrintable(archive.errorString()));

    Archive::FleetFilter expected;
    expected.locks = QStringList{QStringLiteral("F200")};
    expected.user = 3;
    // The reference answer: F200's events of user 3, found by lock and user number.
    const QString annasEvents = fleetSearch(archive, expected);
    QVERIFY(!annasEvents.isEmpty());
    Archive::FleetFilter byName;
    byName.name = QStringLiteral("aNNa");
    // The name alone, in another case and only in part, must find exactly the same events.
    QCOMPARE(fleetSearch(archive, byName), annasEvents);
    byName.name = QStringLiteral("Bianchi");
    QCOMPARE(fleetSearch(archive, byName), QString());
}

void TestArchive::newestRecords()
{
    Archive archive(m_dir.filePath(QStringLiteral("lookup.sqlite")));
    const QString serial = QStringLiteral("S500");
    // A lock that was never imported gives an empty list, not a failure.
    QVERIFY(archive.newestRecords(serial, 3).isEmpty());
    const auto first = lockStore(serial, audit(QStringLiteral("5 4 3 2 1")));
    QVERIFY(archive.importAudit(*first, QString(), Archive::Download).ok);
    const auto second = lockStore(serial, audit(QStringLiteral("7 6 5 4")));
    // The second download overlaps the first on records 5 and 4, so the two merge into one stretch
    // of seven.
    QVERIFY(archive.importAudit(*second, QString(), Archive::Download).ok);
    // The count caps the answer at the newest records.
    QCOMPARE(archive.newestRecords(serial, 3), audit(QStringLiteral("7 6 5")));
    QCOMPARE(archive.newestRecords(serial, 100), audit(QStringLiteral("7 6 5 4 3 2 1")));
    // After a gap only the newest stretch continues the lock's log.
    const auto third = lockStore(serial, audit(QStringLiteral("12 11 10")));
    QVERIFY(archive.importAudit(*third, QString(), Archive::Download).ok);
    // Even with a limit of 100, only the three records of the new stretch come back.
    QCOMPARE(archive.newestRecords(serial, 100), audit(QStringLiteral("12 11 10")));
    QVERIFY(archive.newestRecords(QStringLiteral("S999"), 3).isEmpty());
}

void TestArchive::logStart_data()
{
    // addLogStartRows defines the index column and adds one row per case.
    addLogStartRows();
}

void TestArchive::logStart()
{
    QFETCH(int, index);
    // Every row opens the same file. Each uses its own lock identity L<index>, so rows do not
    // disturb one another.
    Archive archive(m_dir.filePath(QStringLiteral("logstart.sqlite")));
    checkLogStartCase(archive, QStringLiteral("L%1").arg(index));
}

void TestArchive::defaultLocationAndSetting()
{
    // The default archive lies in the folder of the settings file.
    const QString folder = QFileInfo(settingsFilePath()).absolutePath();
    {
        // A default-constructed Archive opens archive.sqlite in that folder when ArchiveUrl is not
        // set, and creates the file if needed.
        Archive archive;
        QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
        QCOMPARE(archive.displayLocation(),
                 QDir::toNativeSeparators(folder + QStringLiteral("/archive.sqlite")));
    }
    QVERIFY(QFile::exists(folder + QStringLiteral("/archive.sqlite")));

    const QString other = m_dir.filePath(QStringLiteral("from-setting.sqlite"));
    // ArchiveUrl holds a file URL; while it is set, the default constructor opens that file
    // instead.
    IniSettings(settingsFilePath())
        .setValue(QStringLiteral("ArchiveUrl"), QUrl::fromLocalFile(other).toString());
    {
        Archive archive;
        QVERIFY(archive.isOpen());
        QCOMPARE(archive.displayLocation(), QDir::toNativeSeparators(other));
    }
    QVERIFY(QFile::exists(other));
    // The setting is removed so that later tests start from the default location again.
    IniSettings(settingsFilePath()).remove(QStringLiteral("ArchiveUrl"));
}

void TestArchive::connectionsApart()
{
    const QString path = m_dir.filePath(QStringLiteral("two.sqlite"));
    // Two Archive objects on one file are two separate connections.
    Archive one(path);
    Archive two(path);
    QVERIFY(one.isOpen() && two.isOpen());
    const auto store = lockStore(QStringLiteral("S600"), audit(QStringLiteral("2 1")));
    QVERIFY(one.importAudit(*store, QString(), Archive::File).ok);
    // What one connection committed is seen by the other: the same audit is already archived
    // there.
    QVERIFY(two.importAudit(*store, QString(), Archive::File).alreadyArchived);
    {
        // A third archive opened and closed in between must not disturb the other two connections.
        Archive closedSoon(path);
        QVERIFY(closedSoon.isOpen());
    }
    QCOMPARE(two.newestRecords(QStringLiteral("S600"), 3), audit(QStringLiteral("2 1")));
}

void TestArchive::session()
{
    // One session is shared by every task; each ArchiveTask runs its work function on the Archive
    // that session holds.
    auto session = std::make_shared<ArchiveSession>(m_dir.filePath(QStringLiteral("kept.sqlite")));
    // Starts one task and waits up to ten seconds for finished. The result is true only when the
    // task ended in time and its work returned true.
    const auto run = [&session](ArchiveTask::Work work) {
        ArchiveTask task(session, std::move(work));
        QSignalSpy ended(&task, &ArchiveTask::finished);
        task.start();
        return ended.wait(10000) && task.succeeded();
    };
    // Connection names are sampled inside each work, while the session's connection exists.
    QStringList connections[3];
    const auto store = lockStore(QStringLiteral("S700"), audit(QStringLiteral("2 1")));
    // An import, then a read: the same connection for both.
    QVERIFY(run([&](Archive& archive) {
        connections[0] = QSqlDatabase::connectionNames();
        return archive.importAudit(*store, QString(), Archive::File).ok;
    }));
    QVERIFY(run([&](Archive& archive) {
        connections[1] = QSqlDatabase::connectionNames();
        return archive.newestRecords(QStringLiteral("S700"), 3) == audit(QStringLiteral("2 1"));
    }));
    // Reuse: both works saw the same connection names.
    QCOMPARE(connections[1], connections[0]);
    // After a work that failed, the archive is opened anew.
    QVERIFY(!run([](Archive&) { return false; }));
    QVERIFY(run([&](Archive& archive) {
        connections[2] = QSqlDatabase::connectionNames();
        return archive.isOpen();
    }));
    // One connection again, but under a new name, so the connection used before the failed work is
    // gone.
    QCOMPARE(connections[2].size(), 1);
    QVERIFY(connections[2] != connections[0]);

    // A connection left unused longer than the session's limit is opened anew, too.
    const auto kept = session;
    // With a limit of zero, every connection counts as idle too long by the time the next work
    // runs. The first session is kept aside in kept.
    session = std::make_shared<ArchiveSession>(kept->location(), std::chrono::milliseconds(0));
    QStringList brief[2];
    for (QStringList& names : brief)
        QVERIFY(run([&names](Archive& archive) {
            names = QSqlDatabase::connectionNames();
            return archive.isOpen();
        }));
    // The two works saw different connections.
    QVERIFY(brief[1] != brief[0]);
    session = kept;

    // Work cancelled while it waited its turn is not begun, and its task still ends.
    QSemaphore hold;
    ArchiveTask first(session, [&hold](Archive&) {
        hold.acquire();
        return true;
    });
    bool secondRan = false;
    // The second task waits for the session while the first holds it, and stop is called before
    // its turn comes.
    ArchiveTask second(session, [&secondRan](Archive&) { return secondRan = true; });
    QSignalSpy firstEnded(&first, &ArchiveTask::finished);
    QSignalSpy secondEnded(&second, &ArchiveTask::finished);
    first.start();
    second.start();
    second.stop();
    hold.release();
    QVERIFY(secondEnded.wait(10000));
    // The first task may have ended before the second's wait returned, so a signal already caught
    // counts too.
    QVERIFY(firstEnded.count() == 1 || firstEnded.wait(10000));
    QVERIFY(first.succeeded());
    // The cancelled work never ran, and its task reports failure.
    QVERIFY(!secondRan);
    QVERIFY(!second.succeeded());
}

// Generates main without a GUI application. verify_data and verify below are still slots of the
// class declared above.
QTEST_GUILESS_MAIN(TestArchive)
#include "tst_archive.moc"

void TestArchive::verify_data()
{
    QTest::addColumn<QStringList>("edit"); // SQL run on the archive by another program
    QTest::addColumn<QString>("found");    // a mismatch text that says so; empty: none
    // A subquery naming the oldest audit, appended to several statements below.
    const QString firstAudit = QStringLiteral("(SELECT MIN(id) FROM archive_audit)");
    QTest::newRow("untouched") << QStringList() << QString();
    // Copies the largest record value onto the first event of stream 0.
    QTest::newRow("event edited")
        << QStringList{QStringLiteral(
               "UPDATE archive_event SET record = (SELECT MAX(record) FROM archive_event)"
               " WHERE stream = 0 AND pos = 0")}
        << QStringLiteral("differs from what the audits gave");
    // Moves one event's time forward by an hour.
    QTest::newRow("event time edited")
        << QStringList{QStringLiteral(
               "UPDATE archive_event SET event_time = event_time + 3600 WHERE pos = 5")}
        << QStringLiteral("position 5: differs");
    // Changes the event code column that the search reads, leaving the record column as it was.
    QTest::newRow("event id edited, as the search reads it")
        << QStringList{QStringLiteral(
               "UPDATE archive_event SET event_code = event_code + 1 WHERE pos = 3")}
        << QStringLiteral("position 3: differs");
    QTest::newRow("event deleted")
        << QStringList{QStringLiteral("DELETE FROM archive_event WHERE stream = 0 AND pos = 4")}
        << QStringLiteral("position 4: given by the audits, but missing");
    // Copies the event at position 4 of stream 0 to position 104.
    QTest::newRow("event inserted")
        << QStringList{QStringLiteral(
               "INSERT INTO archive_event (lock_id, stream, segment, run, pos, record, "
               "event_time)"
               " SELECT lock_id, stream, segment, run, pos + 100, record, event_time"
               " FROM archive_event WHERE stream = 0 AND pos = 4")}
        << QStringLiteral("position 104: stored, but no audit gave it");
    // Replaces the oldest audit's stored records with the largest blob in the table.
    QTest::newRow("audit blob edited")
        << QStringList{QStringLiteral("UPDATE archive_audit SET event_records = (SELECT"
                                      " MAX(event_records) FROM archive_audit) WHERE id = ") +
                       firstAudit}
        << QStringLiteral("do not match its digest");
    // Only the label changes, and the audit's digest covers it too.
    QTest::newRow("audit label edited")
        << QStringList{QStringLiteral("UPDATE archive_audit SET label = 'other' WHERE id = ") +
                       firstAudit}
        << QStringLiteral("do not match its digest");
    // Deletes the audit right after the oldest one, breaking the chain between audits.
    QTest::newRow("audit removed")
        << QStringList{QStringLiteral("DELETE FROM archive_audit WHERE id = ") + firstAudit +
                       QStringLiteral(" + 1")}
        << QStringLiteral("chain digest does not match");
    // Removes the newest audit together with every event of stream 1.
    QTest::newRow("newest audit removed and its events")
        << QStringList{QStringLiteral("DELETE FROM archive_audit WHERE id ="
                                      " (SELECT MAX(id) FROM archive_audit)"),
                       QStringLiteral("DELETE FROM archive_event WHERE stream = 1")}
        << QStringLiteral("newest chain digest is not its last audit's");
}

// Every edit of the stored rows made behind the archive's back is found; an untouched archive,
// with a gap closed and a key audit beside the downloads, passes.
void TestArchive::verify()
{
    QFETCH(QStringList, edit);
    QFETCH(QString, found);

    const QString path =
        m_dir.filePath(QStringLiteral("verify-%1.sqlite").arg(QTest::currentDataTag()));
    const QString serial = QStringLiteral("S950");
    const qint64 t = auditTimeFromDateTime(baseTime());
    {
        Archive archive(path);
        // The second download leaves a gap after "2 1". The third shares 8 with the second and 2
        // with the first, so it closes the gap.
        for (const QString& text :
             {QStringLiteral("2 1"), QStringLiteral("9 8"), QStringLiteral("8 7 6 5 4 3 2")}) {
            const auto store = lockStore(serial, audit(text));
            QVERIFY2(archive.importAudit(*store, text, Archive::Download).ok,
                     qPrintable(archive.errorString()));
        }
        // The key audit is filed under the same serial, giving four audits of one lock.
        const auto key = keyStore(serial, {{t + 120, 12}, {t + 60, 11}}, false);
        QVERIFY2(archive.importAudit(*key, QString(), Archive::KeyRead).ok,
                 qPrintable(archive.errorString()));
    }
    rawSql(path, edit);

    // verify runs on a fresh connection after the raw edit.
    Archive archive(path);
    Archive::Verification result;
    // verify succeeds even when it finds mismatches; they are returned in result.
    QVERIFY2(archive.verify(result), qPrintable(archive.errorString()));
    QCOMPARE(result.locks, 1);
    QStringList texts;
    for (const Archive::Mismatch& mismatch : std::as_const(result.mismatches)) {
        QCOMPARE(mismatch.lock, serial);
        texts << mismatch.what;
    }
    // An untouched archive must report no mismatch and count all four audits.
    if (found.isEmpty()) {
        QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
        QCOMPARE(result.audits, 4);
    } else {
        // An edited archive must report the expected text somewhere among all the mismatch texts.
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(found),
                 qPrintable(texts.join(QLatin1Char('\n'))));
    }
}
