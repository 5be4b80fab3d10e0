#include "Archive.h"

#include "AuditFile.h"
#include "AuditStore.h"
#include "Settings.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>

namespace {

const QString versionTable = QStringLiteral("corvatex_archive_schema");
constexpr int insertChunk = 100; // rows per INSERT: few round trips, far below parameter limits
constexpr int writeAttempts = 5;

bool isPostgresUrl(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

// Forward migrations: step i brings a database from version i to i + 1. "{ID}" and "{BLOB}"
// become the driver's own spelling; everything else is the same on both.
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
            QStringLiteral(
                "ALTER TABLE archive_lock ADD COLUMN log_start_copies INTEGER NOT NULL DEFAULT 0"),
        },
    };
    return steps;
}

QByteArray blockBytes(const quint8* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// A null QString binds as SQL NULL; the text columns hold empty texts instead.
QString notNull(const QString& text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Another program held what the statement needed past the time-out: SQLite's SQLITE_BUSY and
// SQLITE_LOCKED, PostgreSQL's lock_not_available (lock_timeout) and query_canceled
// (statement_timeout).
bool waitedTooLong(const QSqlError& error, bool postgres)
{
    const QString code = error.nativeErrorCode();
    if (postgres)
        return code == QLatin1String("55P03") || code == QLatin1String("57014");
    return code == QLatin1String("5") || code == QLatin1String("6");
}

// Rows between two looks at the stop flag while reading.
constexpr int rowsPerStopCheck = 1000;

QString connectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("corvatex-archive-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

QString Archive::defaultLocation()
{
    const QString settingsPath = settingsFilePath();
    const QString url =
        readSetting(QSettings(settingsPath, QSettings::IniFormat), Setting::archiveUrl);
    if (!url.trimmed().isEmpty())
        return url.trimmed();
    return QFileInfo(settingsPath).absolutePath() + QStringLiteral("/archive.sqlite");
}

Archive::Archive(const QString& location) : m_connectionName(connectionName())
{
    const QString where = location.isEmpty() ? defaultLocation() : location;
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

void Archive::hidePassword(QString& text) const
{
    // libpq does not echo passwords; this is the safety net. A password of a few characters
    // would blank out ordinary words, and such a one is no secret anyway.
    if (m_password.size() >= 4)
        text.replace(m_password, QStringLiteral("***"));
}

bool Archive::fail(const QString& message, Failure failure)
{
    m_errorString = message;
    m_failure = failure;
    hidePassword(m_errorString);
    return false;
}

bool Archive::failSql(const QSqlError& error)
{
    if (waitedTooLong(error, m_postgres))
        return fail(QCoreApplication::translate(
                        "Archive",
                        "Archive %1 is busy: another program is holding it. Try again in a moment.")
                        .arg(m_displayLocation),
                    Failure::Busy);
    // SQLITE_CORRUPT: a page that cannot be read, met wherever a statement needed it.
    if (!m_postgres && error.nativeErrorCode() == QLatin1String("11"))
        return fail(QCoreApplication::translate(
                        "Archive", "Archive %1 is damaged and could not be read to the end: %2")
                        .arg(m_displayLocation, error.text().trimmed()));
    return fail(sqlError(error.text()));
}

bool Archive::readToEnd(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    if (!error.isValid())
        return true;
    if (waitedTooLong(error, m_postgres) ||
        (!m_postgres && error.nativeErrorCode() == QLatin1String("11")))
        return failSql(error);
    return fail(
        QCoreApplication::translate("Archive", "Archive %1 could not be read to the end: %2")
            .arg(m_displayLocation, error.text().trimmed()));
}

bool Archive::stopRequested()
{
    if (!m_stop || !m_stop->load())
        return false;
    fail(QCoreApplication::translate("Archive", "Archive %1: cancelled.").arg(m_displayLocation),
         Failure::Stopped);
    return true;
}

QString Archive::sqlError(const QString& detail)
{
    QString text = QCoreApplication::translate("Archive", "Archive %1: %2")
                       .arg(m_displayLocation, detail.trimmed());
    hidePassword(text);
    return text;
}

bool Archive::prepare(QSqlQuery& query, const QString& text)
{
    // Checked: a statement that could not be prepared (PostgreSQL plans it, and waits for its
    // tables' locks doing so) would otherwise run as an empty EXECUTE and hide why.
    if (query.prepare(text))
        return true;
    return failSql(query.lastError());
}

bool Archive::exec(QSqlQuery& query)
{
    if (query.exec())
        return true;
    return failSql(query.lastError());
}

QString Archive::sql(QString text) const
{
    text.replace(QLatin1String("{ID}"), m_postgres ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                                   : QLatin1String("INTEGER PRIMARY KEY"));
    text.replace(QLatin1String("{BLOB}"),
                 m_postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
    text.replace(QLatin1String("{FOR_UPDATE}"),
                 m_postgres ? QLatin1String(" FOR UPDATE") : QString());
    return text;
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
    // No password: libpq looks at PGPASSWORD and ~/.pgpass itself.
    m_password = url.password();
    if (!m_password.isEmpty())
        db.setPassword(m_password);
    db.setHostName(url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    QStringList options{QStringLiteral("connect_timeout=10")};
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
        for (int step = version; ok && step < schemaVersion; ++step) {
            for (const QString& statement : migrations().at(step)) {
                if (!query.exec(sql(statement))) {
                    ok = false;
                    break;
                }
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
        const QSqlError error = query.lastError();
        const QString committed = m_errorString;
        const Failure committedFailure = m_failure;
        rollback();
        // Two first users of an empty server both create the tables; the second one retries.
        if (waitedTooLong(error, m_postgres))
            return failSql(error);
        if (!m_postgres || attempt + 1 == writeAttempts)
            return ok ? fail(committed, committedFailure) : failSql(error);
    }
    return false;
}

bool Archive::beginWrite()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    // SQLite: take the write lock now, so two writers queue instead of failing at commit.
    // PostgreSQL: the lock row is locked FOR UPDATE before its history is read.
    if (!query.exec(m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return failSql(query.lastError());
    return true;
}

bool Archive::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("COMMIT")))
        return failSql(query.lastError());
    return true;
}

void Archive::rollback()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    query.exec(QStringLiteral("ROLLBACK"));
}

bool Archive::loadHistoryById(qint64 lockId, ArchiveStream stream, History& out)
{
    out = History();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(query,
                 QStringLiteral("SELECT segment, run, pos, record, event_time FROM archive_event"
                                " WHERE lock_id = ? AND stream = ?"
                                " ORDER BY segment, run, pos")))
        return false;
    query.addBindValue(lockId);
    query.addBindValue(int(stream));
    if (!exec(query))
        return false;
    int rows = 0;
    while (query.next()) {
        if (++rows % rowsPerStopCheck == 0 && stopRequested())
            return false;
        const int segment = query.value(0).toInt();
        const int run = query.value(1).toInt();
        const qint64 pos = query.value(2).toLongLong();
        if (out.runs.isEmpty() || out.runs.last().segment != segment || out.runs.last().id != run)
            out.runs.append(HistoryRun{segment, run, pos, {}});
        out.runs.last().records.append(
            ArchiveRecord{query.value(3).toByteArray(), query.value(4).toLongLong()});
    }
    return readToEnd(query);
}

bool Archive::loadHistory(const QString& identity, ArchiveStream stream, History& out)
{
    out = History();
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query, QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?")))
        return false;
    query.addBindValue(identity);
    if (!exec(query))
        return false;
    if (!query.next()) {
        if (!readToEnd(query))
            return false;
        return fail(
            QCoreApplication::translate("Archive", "Lock %1 is not in the archive.").arg(identity));
    }
    return loadHistoryById(query.value(0).toLongLong(), stream, out);
}

bool Archive::storeHistory(qint64 lockId, ArchiveStream stream, const History& before,
                           const History& after)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    struct Known
    {
        qint64 first;
        qint64 count;
    };
    QHash<int, Known> known;
    for (const HistoryRun& run : before.runs)
        known.insert(run.id, Known{run.firstPosition, run.records.size()});
    QSet<int> kept;
    for (const HistoryRun& run : after.runs)
        kept.insert(run.id);
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        // A run that a closed gap joined to its older neighbour.
        QSqlQuery remove(db);
        if (!prepare(remove,
                     QStringLiteral(
                         "DELETE FROM archive_event WHERE lock_id = ? AND stream = ? AND run = ?")))
            return false;
        remove.addBindValue(lockId);
        remove.addBindValue(int(stream));
        remove.addBindValue(it.key());
        if (!exec(remove))
            return false;
    }

    struct Row
    {
        int segment;
        int run;
        qint64 pos;
        const ArchiveRecord* record;
    };
    QVector<Row> rows;
    for (const HistoryRun& run : after.runs) {
        const auto old = known.constFind(run.id);
        for (int i = 0; i < run.records.size(); ++i) {
            const qint64 pos = run.firstPosition + i;
            if (old != known.cend() && pos >= old->first && pos < old->first + old->count)
                continue;
            rows.append(Row{run.segment, run.id, pos, &run.records.at(i)});
        }
    }

    const QString head = QStringLiteral("INSERT INTO archive_event"
                                        " (lock_id, stream, segment, run, pos, record, event_time)"
                                        " VALUES ");
    const QString tuple = QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery full(db);
    bool fullPrepared = false;
    for (int start = 0; start < rows.size(); start += insertChunk) {
        const int count = std::min(insertChunk, rows.size() - start);
        QSqlQuery partial(db);
        QSqlQuery& query = count == insertChunk ? full : partial;
        if (count != insertChunk || !fullPrepared) {
            QStringList tuples;
            for (int i = 0; i < count; ++i)
                tuples << tuple;
            if (!prepare(query, head + tuples.join(QStringLiteral(", "))))
                return false;
            fullPrepared = fullPrepared || count == insertChunk;
        }
        for (int i = start; i < start + count; ++i) {
            const Row& row = rows.at(i);
            query.addBindValue(lockId);
            query.addBindValue(int(stream));
            query.addBindValue(row.segment);
            query.addBindValue(row.run);
            query.addBindValue(row.pos);
            query.addBindValue(row.record->bytes);
            query.addBindValue(row.record->time);
        }
        if (!exec(query))
            return false;
    }
    return true;
}

bool Archive::lockIdFor(const AuditRecords& records, qint64& lockId, QString& identity)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    lockId = -1;
    identity = records.serialNumber;
    if (identity.isEmpty()) {
        // A keypad-only key audit names no lock: it belongs to the history without a serial
        // whose records it continues, else to a new one named after its oldest record.
        const ArchiveRecordList* first = nullptr;
        for (const auto& stream : records.streams) {
            if (!stream.second.isEmpty()) {
                first = &stream.second;
                break;
            }
        }
        if (!first)
            return true; // nothing to tell it by: kept as received, in no history
        if (m_postgres) {
            QSqlQuery exclusive(db);
            if (!prepare(exclusive,
                         QStringLiteral("LOCK TABLE archive_lock IN SHARE ROW EXCLUSIVE MODE")))
                return false;
            if (!exec(exclusive))
                return false;
        }
        QSqlQuery candidates(db);
        if (!prepare(candidates,
                     QStringLiteral("SELECT id, identity FROM archive_lock WHERE serial = ''"
                                    " ORDER BY id")))
            return false;
        if (!exec(candidates))
            return false;
        QVector<QPair<qint64, QString>> found;
        while (candidates.next())
            found.append({candidates.value(0).toLongLong(), candidates.value(1).toString()});
        if (!readToEnd(candidates))
            return false;
        for (const auto& candidate : std::as_const(found)) {
            for (const auto& stream : records.streams) {
                if (stream.second.isEmpty())
                    continue;
                History history;
                if (!loadHistoryById(candidate.first, stream.first, history))
                    return false;
                const ArchiveRecordList oldestFirst(stream.second.crbegin(), stream.second.crend());
                for (const HistoryRun& run : std::as_const(history.runs)) {
                    if (alignRecords(run.records, oldestFirst).overlap > 0) {
                        identity = candidate.second;
                        lockId = candidate.first;
                        return true;
                    }
                }
            }
        }
        // A download whose identity block names no serial is not a keypad's: say so.
        identity = (records.fromLock ? QStringLiteral("lock:") : QStringLiteral("keypad:")) +
                   QString::fromLatin1(first->last().bytes.toHex());
    }

    QSqlQuery insert(db);
    if (!prepare(insert,
                 QStringLiteral("INSERT INTO archive_lock (identity, serial, name, firmware,"
                                " last_download) VALUES (?, ?, ?, ?, '')"
                                " ON CONFLICT (identity) DO NOTHING")))
        return false;
    insert.addBindValue(identity);
    insert.addBindValue(notNull(records.serialNumber));
    insert.addBindValue(notNull(records.lockName));
    insert.addBindValue(notNull(records.lockVersion));
    if (!exec(insert))
        return false;
    QSqlQuery select(db);
    // PostgreSQL: the row lock makes a second importer of this lock wait for our commit.
    if (!prepare(select,
                 sql(QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?{FOR_UPDATE}"))))
        return false;
    select.addBindValue(identity);
    if (!exec(select))
        return false;
    if (!select.next()) {
        if (!readToEnd(select))
            return false;
        return fail(sqlError(QStringLiteral("lock row missing")));
    }
    lockId = select.value(0).toLongLong();
    return true;
}

Archive::ImportResult Archive::importAudit(const AuditStore& store, const QString& label,
                                           SourceKind source, bool wholeLog)
{
    ImportResult result;
    if (!m_open) {
        if (m_errorString.isEmpty())
            m_errorString = QCoreApplication::translate("Archive", "The archive is not open.");
        return result;
    }
    if (m_readOnly) {
        fail(QCoreApplication::translate("Archive", "Archive %1 is read-only.")
                 .arg(m_displayLocation));
        return result;
    }
    const AuditRecords records = auditRecords(store);
    if (!records.ok) {
        result.auditNotValid = true;
        fail(records.error);
        return result;
    }
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        if (stopRequested())
            break;
        bool retry = false;
        result = importOnce(store, records, label, source, wholeLog, retry);
        if (result.ok || !retry)
            break;
    }
    return result;
}

Archive::ImportResult Archive::importOnce(const AuditStore& store, const AuditRecords& records,
                                          const QString& label, SourceKind source, bool wholeLog,
                                          bool& retry)
{
    ImportResult result;
    retry = false;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    auto abort = [&](const QSqlQuery* query) {
        // Serialization failures and deadlocks (class 40) are worth another go.
        if (m_postgres && query &&
            query->lastError().nativeErrorCode().startsWith(QLatin1String("40")))
            retry = true;
        rollback();
        return result;
    };
    if (!beginWrite())
        return result;

    qint64 lockId = -1;
    if (!lockIdFor(records, lockId, result.lockIdentity))
        return abort(nullptr);

    const QByteArray fileBytes = AuditFile::serialize(store, label);
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex());
    const QDateTime pcTime = store.lockInfo.downloadPcTime;
    // A download's PC time is local, a key's date stamp UTC ("Z"); ISO text keeps the two apart.
    const QString pcTimeText = pcTime.isValid() ? pcTime.toString(Qt::ISODate) : QString();

    QSqlQuery audit(db);
    const QString insertAudit = QStringLiteral(
        "INSERT INTO archive_audit (lock_id, digest, source_kind, from_lock, pc_time, label,"
        " received_at, event_records, lock_config, lock_status, keypad_info, lock_identity,"
        " time_changes, dallas_image) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (digest) DO NOTHING");
    if (!prepare(audit, insertAudit))
        return abort(&audit);
    audit.addBindValue(lockId >= 0 ? QVariant(lockId) : QVariant(QVariant::LongLong));
    audit.addBindValue(digest);
    audit.addBindValue(int(source));
    audit.addBindValue(store.auditFromLock ? 1 : 0);
    audit.addBindValue(notNull(pcTimeText));
    audit.addBindValue(notNull(label));
    audit.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const QVariant noBlock(QVariant::ByteArray);
    if (store.auditFromLock) {
        audit.addBindValue(blockBytes(store.eventRecordBuffer.data(),
                                      std::size_t(AuditFile::eventBlockLength(store))));
        audit.addBindValue(blockBytes(store.lockConfigBlock.data(), store.lockConfigBlock.size()));
        audit.addBindValue(blockBytes(store.lockStatusBlock.data(), store.lockStatusBlock.size()));
        audit.addBindValue(blockBytes(store.keypadInfoBlock.data(), store.keypadInfoBlock.size()));
        audit.addBindValue(
            blockBytes(store.lockIdentityBlock.data(), store.lockIdentityBlock.size()));
        audit.addBindValue(blockBytes(store.timeChangeBlock.data(), store.timeChangeBlock.size()));
        audit.addBindValue(noBlock);
    } else {
        for (int i = 0; i < 6; ++i)
            audit.addBindValue(noBlock);
        audit.addBindValue(blockBytes(store.dallasImage.data(), store.dallasImage.size()));
    }
    if (!exec(audit))
        return abort(&audit);
    if (audit.numRowsAffected() == 0) {
        // Seen before: its events are in the history already.
        rollback();
        result.ok = true;
        result.alreadyArchived = true;
        return result;
    }

    if (lockId >= 0) {
        for (const auto& stream : records.streams) {
            if (stream.second.isEmpty())
                continue;
            if (stopRequested())
                return abort(nullptr);
            History before;
            if (!loadHistoryById(lockId, stream.first, before))
                return abort(nullptr);
            History after = before;
            const MergeOutcome outcome = mergeAudit(after, stream.second);
            result.outcomes.append(outcome.kind);
            result.addedEvents += outcome.addedEvents;
            if (outcome.kind != MergeOutcome::Unchanged &&
                !storeHistory(lockId, stream.first, before, after))
                return abort(nullptr);
        }
        // The lock's name and firmware as of its newest audit, and where its log begins when
        // this download read all of it.
        const bool logStart = wholeLog && records.fromLock;
        QSqlQuery update(db);
        if (!prepare(update,
                     QStringLiteral("UPDATE archive_lock SET name = ?, firmware = ?,"
                                    " last_download = ?%1 WHERE id = ? AND last_download <= ?")
                         .arg(logStart ? QStringLiteral(", log_start = ?, log_start_copies = ?")
                                       : QString())))
            return abort(&update);
        update.addBindValue(notNull(records.lockName));
        update.addBindValue(notNull(records.lockVersion));
        update.addBindValue(notNull(pcTimeText));
        if (logStart) {
            ArchiveRecordList lockRecords;
            for (const auto& stream : records.streams) {
                if (stream.first == ArchiveStream::LockRecords)
                    lockRecords = stream.second;
            }
            // An empty log begins nowhere yet.
            int copies = 0;
            while (copies < lockRecords.size() &&
                   lockRecords.at(lockRecords.size() - 1 - copies) == lockRecords.last())
                ++copies;
            update.addBindValue(copies > 0 ? QVariant(lockRecords.last().bytes)
                                           : QVariant(QVariant::ByteArray));
            update.addBindValue(copies);
        }
        update.addBindValue(lockId);
        update.addBindValue(notNull(pcTimeText));
        if (!exec(update))
            return abort(&update);
    }
    // The last moment a stop can still leave the archive as it was.
    if (stopRequested() || !commit())
        return abort(nullptr);
    result.ok = true;
    return result;
}

Archive::NewestStretch Archive::newestStretch(const QString& serial, int count)
{
    NewestStretch stretch;
    stretch.newestFirst = readNewestRecords(serial, count, stretch.ok);
    if (stretch.newestFirst.isEmpty() || m_version < 2)
        return stretch;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query,
                 QStringLiteral(
                     "SELECT log_start, log_start_copies FROM archive_lock WHERE identity = ?")))
        return NewestStretch{{}, false, false};
    query.addBindValue(serial);
    const bool found = exec(query) && query.next();
    if (!found && (!query.isActive() || !readToEnd(query))) {
        // Half an answer is no answer: the download then asks the lock for everything.
        return NewestStretch{{}, false, false};
    }
    if (!found || query.value(0).isNull())
        return stretch;
    const ArchiveRecord start{query.value(0).toByteArray(), 0};
    const int copies = query.value(1).toInt();
    if (copies <= 0)
        return stretch;
    // The newest place where the log's first record stands as often as it ended that download.
    const ArchiveRecordList& records = stretch.newestFirst;
    const auto first = std::find(records.cbegin(), records.cend(), start);
    const int end = int(first - records.cbegin()) + copies;
    if (end <= records.size() &&
        std::all_of(first, first + copies, [&](const ArchiveRecord& r) { return r == start; })) {
        stretch.newestFirst.resize(end);
        stretch.reachesLogStart = true;
    }
    return stretch;
}

bool Archive::locks(QVector<LockSummary>& out)
{
    out.clear();
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT l.identity, l.name, l.firmware, l.last_download, COUNT(e.pos),"
            " MIN(CASE WHEN e.event_time <> 0 THEN e.event_time END), MAX(e.event_time)"
            " FROM archive_lock l LEFT JOIN archive_event e ON e.lock_id = l.id"
            " GROUP BY l.id, l.identity, l.name, l.firmware, l.last_download"
            " ORDER BY l.identity")))
        return failSql(query.lastError());
    while (query.next()) {
        LockSummary lock;
        lock.identity = query.value(0).toString();
        lock.name = query.value(1).toString();
        lock.firmware = query.value(2).toString();
        lock.lastDownload = QDateTime::fromString(query.value(3).toString(), Qt::ISODate);
        lock.events = query.value(4).toInt();
        lock.firstEvent = query.value(5).toLongLong();
        lock.lastEvent = query.value(6).toLongLong();
        out.append(lock);
    }
    if (readToEnd(query))
        return true;
    out.clear();
    return false;
}

bool Archive::historyEntries(const QString& identity, QVector<HistoryEntry>& out)
{
    out.clear();
    const ArchiveStream streams[] = {ArchiveStream::LockRecords, ArchiveStream::KeyLockEvents,
                                     ArchiveStream::KeyKeypadEvents};
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!m_open)
        return false;
    if (!prepare(query, QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?")))
        return false;
    query.addBindValue(identity);
    if (!exec(query))
        return false;
    if (!query.next()) {
        if (!readToEnd(query))
            return false;
        return fail(
            QCoreApplication::translate("Archive", "Lock %1 is not in the archive.").arg(identity));
    }
    const qint64 lockId = query.value(0).toLongLong();
    for (const ArchiveStream stream : streams) {
        History history;
        if (!loadHistoryById(lockId, stream, history)) {
            out.clear();
            return false;
        }
        for (int r = 0; r < history.runs.size(); ++r) {
            const HistoryRun& run = history.runs.at(r);
            if (r > 0 && !run.records.isEmpty()) {
                HistoryEntry gap;
                gap.gap = true;
                gap.stream = stream;
                gap.previousTime = history.runs.at(r - 1).records.last().time;
                gap.time = run.records.first().time;
                out.append(gap);
            }
            for (const ArchiveRecord& record : run.records)
                out.append(HistoryEntry{false, stream, record.bytes, record.time, 0});
        }
    }
    return true;
}

ArchiveRecordList Archive::newestRecords(const QString& serial, int count)
{
    bool ok = true;
    return readNewestRecords(serial, count, ok);
}

ArchiveRecordList Archive::readNewestRecords(const QString& serial, int count, bool& ok)
{
    ArchiveRecordList records;
    ok = m_open;
    if (!m_open || count <= 0)
        return records;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(
            query,
            QStringLiteral(
                "SELECT e.segment, e.run, e.record, e.event_time FROM archive_event e"
                " JOIN archive_lock l ON l.id = e.lock_id WHERE l.identity = ? AND e.stream = ?"
                " ORDER BY e.segment DESC, e.run DESC, e.pos DESC LIMIT ?"))) {
        ok = false;
        return records;
    }
    query.addBindValue(serial);
    query.addBindValue(int(ArchiveStream::LockRecords));
    query.addBindValue(count);
    if (!exec(query)) {
        ok = false;
        return records;
    }
    int segment = -1;
    int run = -1;
    while (query.next()) {
        const int rowSegment = query.value(0).toInt();
        const int rowRun = query.value(1).toInt();
        if (records.isEmpty()) {
            segment = rowSegment;
            run = rowRun;
        } else if (rowSegment != segment || rowRun != run) {
            break; // a gap: older records are not the lock's next ones
        }
        records.append(ArchiveRecord{query.value(2).toByteArray(), query.value(3).toLongLong()});
    }
    if (!readToEnd(query)) {
        ok = false;
        records.clear();
    }
    return records;
}
