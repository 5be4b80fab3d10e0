// The archive's plumbing that every job uses: errors, checked statements, transactions.
#include "archive/Archive.h"

#include "audit/AlarmEvents.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

// Another program held what the statement needed past the time-out: SQLite's SQLITE_BUSY and
// SQLITE_LOCKED, PostgreSQL's lock_not_available (lock_timeout) and query_canceled
// (statement_timeout).
bool Archive::waitedTooLong(const QSqlError& error) const
{
    const QString code = error.nativeErrorCode();
    if (m_postgres)
        return code == QLatin1String("55P03") || code == QLatin1String("57014");
    return code == QLatin1String("5") || code == QLatin1String("6");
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
    if (waitedTooLong(error))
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
    if (waitedTooLong(error) || (!m_postgres && error.nativeErrorCode() == QLatin1String("11")))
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

namespace {

// The byte of a record at index (from 0) as an integer, in SQL: PostgreSQL reads it directly;
// SQLite finds the byte among all 256 values, since its substr() of a blob stays a blob.
QString recordByte(bool postgres, int index)
{
    if (postgres)
        return QStringLiteral("get_byte(record, %1)").arg(index);
    static const QString everyByte = [] {
        QString hex;
        for (int b = 0; b < 256; ++b)
            hex += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
        return QStringLiteral("X'") + hex.toUpper() + QLatin1Char('\'');
    }();
    return QStringLiteral("(instr(%1, substr(record, %2, 1)) - 1)").arg(everyByte).arg(index + 1);
}

// The code or user of a stored record, as eventFromRecord() reads it: bytes 8 and 9 of a lock's
// 12-byte record, 4 and 5 of a key's 6-byte one, 0 for a short one.
QString recordField(bool postgres, int lockIndex, int keyIndex)
{
    return QStringLiteral("(CASE WHEN stream = %1 AND length(record) >= 12 THEN %2"
                          " WHEN stream <> %1 AND length(record) >= 6 THEN %3 ELSE 0 END)")
        .arg(int(ArchiveStream::LockRecords))
        .arg(recordByte(postgres, lockIndex), recordByte(postgres, keyIndex));
}

QString alarmCodeList()
{
    QStringList codes;
    for (const int code : alarmCodes())
        codes << QString::number(code);
    return codes.join(QStringLiteral(", "));
}

} // namespace

QString Archive::summarySql()
{
    const QString events = QStringLiteral("FROM archive_event e WHERE e.lock_id = archive_lock.id");
    return QStringLiteral("event_count = (SELECT COUNT(*) %1),"
                          " first_event = COALESCE((SELECT MIN(e.event_time) %1"
                          " AND e.event_time <> 0), 0),"
                          " last_event = COALESCE((SELECT MAX(e.event_time) %1), 0),"
                          " alarm_count = (SELECT COUNT(*) %1 AND e.event_code IN (%2))")
        .arg(events, alarmCodeList());
}

QString Archive::sql(QString text) const
{
    text.replace(QLatin1String("{CODE}"), recordField(m_postgres, 8, 4));
    text.replace(QLatin1String("{USER}"), recordField(m_postgres, 9, 5));
    text.replace(QLatin1String("{SUMMARY}"), summarySql());
    text.replace(QLatin1String("{ID}"), m_postgres ? QLatin1String("BIGSERIAL PRIMARY KEY")
                                                   : QLatin1String("INTEGER PRIMARY KEY"));
    text.replace(QLatin1String("{BLOB}"),
                 m_postgres ? QLatin1String("BYTEA") : QLatin1String("BLOB"));
    text.replace(QLatin1String("{FOR_UPDATE}"),
                 m_postgres ? QLatin1String(" FOR UPDATE") : QString());
    return text;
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

bool Archive::runStatements(const QStringList& statements)
{
    if (!m_open)
        return false;
    if (!beginWrite())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            failSql(query.lastError());
            rollback();
            return false;
        }
    }
    return commit();
}
