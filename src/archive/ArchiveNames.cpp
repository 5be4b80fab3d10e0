// The names behind a lock's user numbers, and its own business hours.
#include "archive/Archive.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Weekdays must fit in the low seven bits, and start and end must each lie in 0 .. 1439 minutes
// after midnight; no order between them is required, so start 1320 with end 360 passes.
bool validHours(const BusinessHours& hours)
{
    return hours.weekdays <= 0x7F && hours.startMinute >= 0 && hours.startMinute < 24 * 60 &&
           hours.endMinute >= 0 && hours.endMinute < 24 * 60;
}

// The hours stored in columns first .. first + 3 (enabled, weekdays, start, end); false when
// they cannot be a lock's hours.
bool hoursFromRow(const QSqlQuery& query, int first, BusinessHours& hours)
{
    hours.enabled = query.value(first).toInt() != 0;
    // The raw integer is kept for the range test at the return: cast to quint8 first, a stored 256
    // would become 0 and pass validHours.
    const int weekdays = query.value(first + 1).toInt();
    hours.weekdays = quint8(weekdays);
    hours.startMinute = query.value(first + 2).toInt();
    hours.endMinute = query.value(first + 3).toInt();
    return weekdays >= 0 && weekdays <= 0x7F && validHours(hours);
}

} // namespace

// True when the lookup ran without a database error; known alone says whether the identity has a
// row. A missing lock gives known false and the result of reading the empty answer to its end.
bool Archive::hasLock(const QString& identity, bool& known)
{
    known = false;
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!prepare(query, QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?")))
        return false;
    query.addBindValue(identity);
    if (!exec(query))
        return false;
    known = query.next();
    return known || readToEnd(query);
}

bool Archive::userNames(const QString& serial, UserNames& out)
{
    // Cleared first, so every failing path hands back an empty set.
    out = UserNames();
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    qint64 lockId = -1;
    // findLock fails for an unknown serial, so even an archive below namesVersion reports a lock
    // it does not hold.
    if (!findLock(query, serial, lockId))
        return false;
    if (m_version < namesVersion)
        return true; // an older archive opened read-only: no names yet
    query.setForwardOnly(true);
    if (!prepare(query, QStringLiteral("SELECT user_number, name, note FROM archive_user_name"
                                       " WHERE lock_id = ? ORDER BY user_number")))
        return false;
    query.addBindValue(lockId);
    if (!exec(query))
        return false;
    // Rows gather in a local set and reach out only after the whole answer is read, so a damaged
    // row or a broken read leaves out empty.
    UserNames names;
    while (query.next()) {
        bool ok = false;
        const int user = query.value(0).toInt(&ok);
        const QString name = query.value(1).toString();
        const QString note = query.value(2).toString();
        // One bad row fails the whole list rather than being skipped: numbers outside firstUser ..
        // lastUser, blank names or texts over their length limits count as damage.
        if (!ok || user < UserNames::firstUser || user > UserNames::lastUser ||
            name.trimmed().isEmpty() || name.size() > UserNames::maxNameLength ||
            note.size() > UserNames::maxNoteLength)
            return fail(QCoreApplication::translate(
                            "Archive", "Archive %1: the user names of lock %2 are damaged.")
                            .arg(m_displayLocation, serial));
        names.set(user, UserName{name, note});
    }
    if (!readToEnd(query))
        return false;
    out = names;
    return true;
}

bool Archive::setUserNames(const QString& serial, const UserNames& names)
{
    if (!m_open)
        return false;
    // Everything is checked before beginWrite, so out-of-range input never opens a write.
    for (auto it = names.all().cbegin(); it != names.all().cend(); ++it) {
        if (it.key() < UserNames::firstUser || it.key() > UserNames::lastUser ||
            it->name.size() > UserNames::maxNameLength ||
            it->note.size() > UserNames::maxNoteLength)
            return fail(QCoreApplication::translate(
                            "Archive", "User %1: the number or its texts are out of range.")
                            .arg(it.key()));
    }
    if (!beginWrite())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // The lock's row is read inside the write, through sql() for its {FOR_UPDATE} marker, before
    // its names are replaced.
    bool ok = prepare(
        query, sql(QStringLiteral("SELECT id FROM archive_lock WHERE identity = ?{FOR_UPDATE}")));
    qint64 lockId = -1;
    if (ok) {
        query.addBindValue(serial);
        ok = exec(query);
        if (ok && query.next()) {
            lockId = query.value(0).toLongLong();
        } else if (ok) {
            ok = false;
            // A read error keeps its own message; only a cleanly empty answer is reported as an
            // unknown lock.
            if (readToEnd(query))
                fail(QCoreApplication::translate("Archive", "Lock %1 is not in the archive.")
                         .arg(serial));
        }
    }
    // Ends the SELECT's result before the same query object is prepared again for the DELETE.
    query.finish();
    // The stored names are replaced as a whole: every row of the lock is deleted and the given set
    // inserted, so an empty set clears all names.
    if (ok && prepare(query, QStringLiteral("DELETE FROM archive_user_name WHERE lock_id = ?"))) {
        query.addBindValue(lockId);
        ok = exec(query);
    } else {
        ok = false;
    }
    if (ok)
        ok = prepare(query,
                     QStringLiteral("INSERT INTO archive_user_name"
                                    " (lock_id, user_number, name, note) VALUES (?, ?, ?, ?)"));
    // Stops at the first failed insert; ok then leads to the rollback below.
    for (auto it = names.all().cbegin(); ok && it != names.all().cend(); ++it) {
        query.addBindValue(lockId);
        query.addBindValue(it.key());
        query.addBindValue(it->name);
        // A null text would be stored as NULL.
        query.addBindValue(it->note.isNull() ? QStringLiteral("") : it->note);
        ok = exec(query);
    }
    if (ok && commit())
        return true;
    // Copied before rollback() and passed back to fail(), so the reported reason is the one from
    // the failing step, a failed commit included.
    const QString reason = m_errorString;
    const Failure failure = m_failure;
    rollback();
    return fail(reason, failure);
}

bool Archive::lockHours(const QString& serial, LockHours& out)
{
    out = LockHours();
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Such an archive has no hours columns: only the lock's presence is checked, and out stays at
    // its defaults.
    if (m_version < namesVersion) {
        qint64 lockId = -1;
        return findLock(query, serial, lockId);
    }
    if (!prepare(query, QStringLiteral("SELECT hours_own, hours_enabled, hours_weekdays,"
                                       " hours_start, hours_end FROM archive_lock"
                                       " WHERE identity = ?")))
        return false;
    query.addBindValue(serial);
    if (!exec(query))
        return false;
    if (!query.next()) {
        if (!readToEnd(query))
            return false;
        return fail(
            QCoreApplication::translate("Archive", "Lock %1 is not in the archive.").arg(serial));
    }
    LockHours hours;
    // Column 0 is the own flag; hoursFromRow reads columns 1 to 4.
    hours.own = query.value(0).toInt() != 0;
    if (!hoursFromRow(query, 1, hours.hours))
        return fail(QCoreApplication::translate(
                        "Archive", "Archive %1: the business hours of lock %2 are damaged.")
                        .arg(m_displayLocation, serial));
    out = hours;
    return true;
}

bool Archive::setLockHours(const QString& serial, const LockHours& hours)
{
    if (!m_open)
        return false;
    if (!validHours(hours.hours))
        return fail(QCoreApplication::translate("Archive", "The business hours are out of range."));
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // A single UPDATE outside beginWrite; the affected count tells a missing identity apart from a
    // stored change.
    if (!prepare(query, QStringLiteral("UPDATE archive_lock SET hours_own = ?, hours_enabled = ?,"
                                       " hours_weekdays = ?, hours_start = ?, hours_end = ?"
                                       " WHERE identity = ?")))
        return false;
    query.addBindValue(hours.own ? 1 : 0);
    query.addBindValue(hours.hours.enabled ? 1 : 0);
    query.addBindValue(int(hours.hours.weekdays));
    query.addBindValue(hours.hours.startMinute);
    query.addBindValue(hours.hours.endMinute);
    query.addBindValue(serial);
    if (!exec(query))
        return false;
    // No row matched the identity, so nothing was written.
    if (query.numRowsAffected() < 1)
        return fail(
            QCoreApplication::translate("Archive", "Lock %1 is not in the archive.").arg(serial));
    return true;
}

bool Archive::ownLockHours(QHash<QString, BusinessHours>& out)
{
    out.clear();
    if (!m_open)
        return false;
    // out stays empty, so every lock falls back to the hours the caller supplies.
    if (m_version < namesVersion)
        return true; // no lock has hours of its own yet
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!prepare(query, QStringLiteral("SELECT identity, hours_enabled, hours_weekdays,"
                                       " hours_start, hours_end FROM archive_lock"
                                       " WHERE hours_own <> 0")))
        return false;
    if (!exec(query))
        return false;
    while (query.next()) {
        BusinessHours hours;
        const QString identity = query.value(0).toString();
        // A damaged row fails the call, but locks read before it stay in out.
        if (!hoursFromRow(query, 1, hours))
            return fail(QCoreApplication::translate(
                            "Archive", "Archive %1: the business hours of lock %2 are damaged.")
                            .arg(m_displayLocation, identity));
        out.insert(identity, hours);
    }
    return readToEnd(query);
}

// Gives (lock identity, user number) pairs whose name contains the trimmed text, ignoring case;
// empty text or an archive below namesVersion yields an empty set and true.
bool Archive::peopleNamed(const QString& text, QSet<QPair<QString, int>>& out)
{
    out.clear();
    if (!m_open)
        return false;
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || m_version < namesVersion)
        return true;
    // Matched here rather than by LIKE: the same case rules on SQLite and PostgreSQL, and no
    // pattern characters to escape in what the user typed.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    // Every name of every lock is read and matched in the loop below, so the cost grows with the
    // whole name table, not with the number of hits.
    if (!prepare(query, QStringLiteral("SELECT l.identity, n.user_number, n.name"
                                       " FROM archive_user_name n"
                                       " JOIN archive_lock l ON l.id = n.lock_id")))
        return false;
    if (!exec(query))
        return false;
    while (query.next()) {
        if (query.value(2).toString().contains(wanted, Qt::CaseInsensitive))
            out.insert({query.value(0).toString(), query.value(1).toInt()});
    }
    return readToEnd(query);
}
