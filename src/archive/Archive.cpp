// The archive's plumbing that every job uses: errors, checked statements, transactions.
#include "archive/Archive.h"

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
