// Opening the archive: an SQLite file or a PostgreSQL server, its time-outs, and the schema with
// its migrations.
#include "archive/Archive.h"

#include "archive/ArchivePassword.h"
#include "archive/ArchiveRoles.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace {

const QString versionTable = QStringLiteral("corvatex_archive_schema");

bool isPostgresUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

QStringList postgresOnly(QStringList statements)
{
    for (QString& statement : statements)
        statement.prepend(QLatin1String("{POSTGRES}"));
    return statements;
}

// Forward migrations: step i brings a database from version i to i + 1. "{ID}" and "{BLOB}"
// become the driver's own spelling; everything else is the same on both. A statement that
// begins with "{POSTGRES}" runs on PostgreSQL only; "{CHAIN}" computes the chain of the audits
// already stored.
const QVector<QStringList>& migrations()
{
    static const QVector<QStringList> steps{
        {
            QStringLiteral("CREATE TABLE archive_lock ("
                           " id {ID},"
                           " identity TEXT NOT NULL UNIQUE,"
                           " serial TEXT NOT NULL,"
                           " name TEXT NOT NULL,"
                           " firmware TEXT NOT NULL,"
                           " last_download TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE archive_audit ("
                           " id {ID},"
                           " lock_id BIGINT REFERENCES archive_lock (id),"
                           " digest TEXT NOT NULL UNIQUE,"
                           " source_kind INTEGER NOT NULL,"
                           " from_lock INTEGER NOT NULL,"
                           " pc_time TEXT NOT NULL,"
                           " label TEXT NOT NULL,"
                           " received_at TEXT NOT NULL,"
                           " event_records {BLOB},"
                           " lock_config {BLOB},"
                           " lock_status {BLOB},"
                           " keypad_info {BLOB},"
                           " lock_identity {BLOB},"
                           " time_changes {BLOB},"
                           " dallas_image {BLOB})"),
            QStringLiteral("CREATE TABLE archive_event ("
                           " lock_id BIGINT NOT NULL REFERENCES archive_lock (id),"
                           " stream INTEGER NOT NULL,"
                           " segment INTEGER NOT NULL,"
                           " run INTEGER NOT NULL,"
                           " pos BIGINT NOT NULL,"
                           " record {BLOB} NOT NULL,"
                           " event_time BIGINT NOT NULL,"
                           " PRIMARY KEY (lock_id, stream, segment, run, pos))"),
        },
        {
            // The oldest record of the lock's newest download that read its whole log, and how
            // many identical copies of it ended that download: where the lock's log begins.
            QStringLiteral("ALTER TABLE archive_lock ADD COLUMN log_start {BLOB}"),
            QStringLiteral("ALTER TABLE archive_lock ADD COLUMN log_start_copies INTEGER NOT "
                           "NULL DEFAULT 0"),
        },
        QStringList{
            // Each import's digest over the previous one of its lock, its audit's digest and
            // the rows it added; the lock keeps the newest, so a removed last audit shows.
            QStringLiteral(
                "ALTER TABLE archive_audit ADD COLUMN chain_digest TEXT NOT NULL DEFAULT ''"),
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN chain_digest TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("{CHAIN}"),
        } + postgresOnly(ArchiveRoles::guardStatements()), // the stored rows' guards
        {
            // Searches over every lock by event and user, and a lock list that need not count
            // every event: both kept at import, filled here from what is stored.
            QStringLiteral(
                "ALTER TABLE archive_event ADD COLUMN event_code INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral(
                "ALTER TABLE archive_event ADD COLUMN user_number INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("UPDATE archive_event SET event_code = {CODE}, user_number = {USER}"),
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN event_count BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN first_event BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN last_event BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN alarm_count BIGINT NOT NULL DEFAULT 0"),
            QStringLiteral("UPDATE archive_lock SET {SUMMARY}"),
            QStringLiteral("CREATE INDEX archive_event_time ON archive_event (event_time)"),
            QStringLiteral("CREATE INDEX archive_event_code_time ON archive_event (event_code, "
                           "event_time)"),
            QStringLiteral("CREATE INDEX archive_event_user_time ON archive_event "
                           "(user_number, event_time)"),
        },
        {
            // The people behind each lock's user numbers.
            QStringLiteral("CREATE TABLE archive_user_name ("
                           " lock_id BIGINT NOT NULL REFERENCES archive_lock (id),"
                           " user_number INTEGER NOT NULL,"
                           " name TEXT NOT NULL,"
                           " note TEXT NOT NULL DEFAULT '',"
                           " PRIMARY KEY (lock_id, user_number))"),
            // The lock's own business hours; hours_own 0: the default hours of the
            // settings.
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN hours_own INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE archive_lock ADD COLUMN hours_enabled INTEGER NOT "
                           "NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE archive_lock ADD COLUMN hours_weekdays INTEGER NOT "
                           "NULL DEFAULT 31"),
            QStringLiteral("ALTER TABLE archive_lock ADD COLUMN hours_start INTEGER NOT "
                           "NULL DEFAULT 480"),
            QStringLiteral("ALTER TABLE archive_lock ADD COLUMN hours_end INTEGER NOT NULL "
                           "DEFAULT 1080"),
        },
    };
    return steps;
}

// Set once a password in the "ArchiveUrl" setting could not go to the keyring.
QAtomicInt& passwordLeftInSettings()
{
    static QAtomicInt left;
    return left;
}

QString connectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("corvatex-archive-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

QString Archive::defaultLocation()
{
    const QString settingsPath = settingsFilePath();
    IniSettings settings(settingsPath);
    // A password written into the address by hand goes to the keyring on first read.
    passwordLeftInSettings().storeRelaxed(moveArchivePassword(settings) ==
                                          ArchivePasswordMove::NoKeyring);
    const QString url = readSetting(settings, Setting::archiveUrl);
    if (!url.trimmed().isEmpty())
        return url.trimmed();
    return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/archive.sqlite");
}

bool Archive::existsAt(const QString& location)
{
    if (isPostgresUrl(location))
        return true;
    const QUrl url(location);
    return QFileInfo::exists(url.isLocalFile() ? url.toLocalFile() : location);
}

Archive::Archive(const QString& location) : m_connectionName(connectionName())
{
    const QString where = location.isEmpty() ? defaultLocation() : location;
    if (location.isEmpty() && passwordLeftInSettings().loadRelaxed())
        m_notice = QCoreApplication::translate(
            "Archive", "No keyring is available: the archive's password stays in Settings.ini. "
                       "Remove it from ArchiveUrl and use PGPASSWORD or ~/.pgpass instead.");
    if (isPostgresUrl(where)) {
        m_open = openPostgres(where);
    } else {
        const QUrl url(where);
        m_open = openSqlite(url.isLocalFile() ? url.toLocalFile() : where);
    }
    if (m_open)
        m_open = prepareSchema();
    if (!m_open) {
        QSqlDatabase::database(m_connectionName, false).close();
    }
}

Archive::~Archive()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Archive::openSqlite(const QString& path)
{
    m_displayLocation = QDir::toNativeSeparators(path);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return fail(QCoreApplication::translate("Archive",
                                                "Archive %1: the SQLite driver of Qt is missing.")
                        .arg(m_displayLocation));
    const QFileInfo info(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockTimeoutMs);
    if (info.exists()) {
        if (!info.isFile())
            return fail(QCoreApplication::translate("Archive", "Archive %1: not a file.")
                            .arg(m_displayLocation));
        // Mode bits, not access(): a superuser may write anything, but a file marked read-only
        // was meant to stay as it is.
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        m_readOnly = !info.isWritable() || !(info.permissions() & writeBits);
        if (m_readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    if (!db.open())
        return fail(sqlError(db.lastError().text()));
    QSqlQuery query(db);
    // Qt opens any file lazily; the first read tells whether it is a database at all.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        // SQLITE_NOTADB and SQLITE_CORRUPT; anything else (a lock held too long) is told as is.
        const QString code = query.lastError().nativeErrorCode();
        if (code == QLatin1String("26") || code == QLatin1String("11"))
            return fail(QCoreApplication::translate(
                            "Archive", "Archive %1 is not a database; it is left as it is.")
                            .arg(m_displayLocation));
        return failSql(query.lastError());
    }
    return true;
}

bool Archive::openPostgres(const QString& location)
{
    m_postgres = true;
    const QUrl url(location);
    QUrl shown(url);
    shown.setPassword(QString());
    m_displayLocation = shown.toDisplayString(QUrl::RemovePassword);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QCoreApplication::translate(
                        "Archive", "Archive %1: the PostgreSQL driver of Qt is missing.")
                        .arg(m_displayLocation));
    if (!url.isValid())
        return fail(QCoreApplication::translate("Archive", "Archive %1: not a valid address.")
                        .arg(m_displayLocation));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    QString database = url.path();
    if (database.startsWith(QLatin1Char('/')))
        database.remove(0, 1);
    db.setDatabaseName(database);
    db.setUserName(url.userName());
    // A password in the address first, then the keyring's for this address; with none, libpq
    // looks at PGPASSWORD and ~/.pgpass itself.
    m_password = url.password();
    if (m_password.isEmpty())
        m_password = readArchivePassword(archiveAccount(url));
    if (!m_password.isEmpty())
        db.setPassword(m_password);
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    // A server gone silent (a dropped network, a restarted firewall) is found within about a
    // minute instead of the system's hours of TCP retries; the address may set these otherwise.
    QStringList options{QStringLiteral("connect_timeout=10"), QStringLiteral("keepalives_idle=30"),
                        QStringLiteral("keepalives_interval=10"),
                        QStringLiteral("keepalives_count=3")};
    const QUrlQuery query(url);
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        // "host" may name the folder of a Unix socket, as libpq's own URLs allow.
        if (item.first == QLatin1String("host"))
            db.setHostName(item.second);
        else if (item.first == QLatin1String("connect_timeout"))
            options[0] = item.first + QLatin1Char('=') + item.second;
        else if (!item.first.contains(QLatin1Char(';')) && !item.second.contains(QLatin1Char(';')))
            options << item.first + QLatin1Char('=') + item.second;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        return fail(sqlError(db.lastError().text()));
    return setTimeouts();
}

bool Archive::setTimeouts()
{
    // Set after connecting, so that no "options" item of the address can lift them.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs)) ||
        !query.exec(QStringLiteral("SET statement_timeout = %1").arg(statementTimeoutMs)))
        return failSql(query.lastError());
    return true;
}

int Archive::readSchemaVersion()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const QStringList tables = db.tables(QSql::Tables);
    if (!tables.contains(versionTable)) {
        if (tables.isEmpty())
            return 0;
        fail(QCoreApplication::translate(
                 "Archive", "Archive %1 is not an archive of Corvatex Audit; it is left as it is.")
                 .arg(m_displayLocation));
        return -1;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT version FROM %1").arg(versionTable))) {
        failSql(query.lastError());
        return -1;
    }
    bool ok = query.next();
    int version = ok ? query.value(0).toInt(&ok) : 0;
    const bool more = ok && query.next();
    if (!readToEnd(query))
        return -1;
    if (!ok || version < 0 || more) {
        fail(QCoreApplication::translate(
                 "Archive", "Archive %1 is not an archive of Corvatex Audit; it is left as it is.")
                 .arg(m_displayLocation));
        return -1;
    }
    if (version > schemaVersion) {
        fail(QCoreApplication::translate(
                 "Archive",
                 "Archive %1 was written by a newer version of Corvatex Audit; it is left as it "
                 "is.")
                 .arg(m_displayLocation));
        return -1;
    }
    return version;
}

bool Archive::mayMigrate(bool& may)
{
    may = true;
    if (!m_postgres)
        return true;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query, QStringLiteral("SELECT pg_has_role(current_user, tableowner, 'MEMBER')"
                                       " FROM pg_tables WHERE tablename = ?"
                                       " AND schemaname = ANY (current_schemas(false))")))
        return false;
    query.addBindValue(versionTable);
    if (!exec(query))
        return false;
    if (query.next())
        may = query.value(0).toBool();
    return readToEnd(query);
}

bool Archive::prepareSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        int version = readSchemaVersion();
        if (version < 0)
            return false;
        if (version == schemaVersion || (m_readOnly && version > 0)) {
            // An older archive that may not be written is read as it stands.
            m_version = version;
            return true;
        }
        if (m_readOnly)
            return fail(QCoreApplication::translate(
                            "Archive", "Archive %1 is read-only and cannot be prepared.")
                            .arg(m_displayLocation));
        bool may = true;
        if (version > 0 && !mayMigrate(may))
            return false;
        if (!may) {
            // A technician's or reviewer's login: it reads the archive as it stands.
            m_readOnly = true;
            m_needsOwner = true;
            m_version = version;
            return true;
        }
        if (!beginWrite())
            return false;
        QSqlQuery query(db);
        bool ok = true;
        if (version > 0 && m_postgres) {
            // One migrating program at a time; the others find the new version after it.
            ok = query.exec(
                QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(versionTable));
        }
        // Another program may have prepared it meanwhile.
        if (ok)
            version = readSchemaVersion();
        if (version < 0) {
            rollback();
            return false;
        }
        // Version 0: an empty database, or one whose version table was made and nothing else.
        if (ok && version == 0 && !db.tables(QSql::Tables).contains(versionTable)) {
            ok =
                query.exec(QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)")
                               .arg(versionTable)) &&
                query.exec(QStringLiteral("INSERT INTO %1 (version) VALUES (0)").arg(versionTable));
        }
        bool backfillFailed = false;
        for (int step = version; ok && step < schemaVersion; ++step) {
            for (QString statement : migrations().at(step)) {
                if (statement == QLatin1String("{CHAIN}")) {
                    ok = backfillChain();
                    backfillFailed = !ok;
                } else if (statement.startsWith(QLatin1String("{POSTGRES}"))) {
                    statement.remove(0, int(qstrlen("{POSTGRES}")));
                    ok = !m_postgres || query.exec(sql(statement));
                } else {
                    ok = query.exec(sql(statement));
                }
                if (!ok)
                    break;
            }
        }
        if (ok && version < schemaVersion) {
            ok = query.exec(
                QStringLiteral("UPDATE %1 SET version = %2").arg(versionTable).arg(schemaVersion));
        }
        if (ok && commit()) {
            m_version = schemaVersion;
            return true;
        }
        if (backfillFailed) {
            const QString reason = m_errorString;
            const Failure reasonFailure = m_failure;
            rollback();
            return fail(reason, reasonFailure);
        }
        const QSqlError error = query.lastError();
        const QString committed = m_errorString;
        const Failure committedFailure = m_failure;
        rollback();
        // Two first users of an empty server both create the tables; the second one retries.
        if (waitedTooLong(error))
            return failSql(error);
        if (!m_postgres || attempt + 1 == writeAttempts)
            return ok ? fail(committed, committedFailure) : failSql(error);
    }
    return false;
}
