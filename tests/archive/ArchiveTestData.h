#pragma once

// Audits for the archive tests, written as short strings. "3 2 1" is an audit of three events,
// newest first; event n happened n minutes after 2024-03-01 08:00:00 with code 10 + n. A "b"
// after the number ("2b") is the same moment with another user: different bytes, as a cleared
// lock's new log would give. A history reads oldest first; "|" is a gap, "||" a new segment.

#include "archive/Archive.h"
#include "archive/AuditRecords.h"
#include "archive/HistoryMerge.h"
#include "audit/AuditStore.h"
#include "audit/AuditTime.h"
#include "audit/DallasImage.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>

namespace ArchiveTestData {

inline QDateTime baseTime()
{
    return QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);
}

inline QByteArray lockRecord(const QDateTime& when, int code, int user)
{
    QByteArray bytes(12, 0);
    const QDate d = when.date();
    const QTime t = when.time();
    const int values[] = {0x81,     0x00,       d.year() - 2000, d.month(), d.day(),
                          t.hour(), t.minute(), t.second(),      code,      user};
    for (int i = 0; i < 10; ++i)
        bytes[i] = char(values[i]);
    return bytes;
}

inline ArchiveRecord tokenRecord(const QString& token)
{
    const bool other = token.endsWith(QLatin1Char('b'));
    const int n = (other ? token.chopped(1) : token).toInt();
    const QByteArray bytes = lockRecord(baseTime().addSecs(60 * n), 10 + n, other ? 2 : 1);
    return ArchiveRecord{bytes, recordTime(ArchiveStream::LockRecords, bytes)};
}

// "newest ... oldest" as an audit text.
inline QString tokens(int newest, int oldest)
{
    QStringList list;
    for (int n = newest; n >= oldest; --n)
        list << QString::number(n);
    return list.join(QLatin1Char(' '));
}

// Newest first, as the lock delivers them.
inline ArchiveRecordList audit(const QString& text)
{
    ArchiveRecordList records;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        records.append(tokenRecord(token));
    return records;
}

inline QString recordToken(const ArchiveRecord& record)
{
    const auto* data = reinterpret_cast<const quint8*>(record.bytes.constData());
    const qint64 minutes = (record.time - auditTimeFromDateTime(baseTime())) / 60;
    // Key image records (6 bytes) carry their user at byte 5, downloaded ones at byte 9.
    const int userAt = record.bytes.size() >= 12 ? 9 : 5;
    const bool other = record.bytes.size() > userAt && data[userAt] == 2;
    return QString::number(minutes) + (other ? QStringLiteral("b") : QString());
}

inline QString render(const History& history)
{
    QStringList parts;
    for (int r = 0; r < history.runs.size(); ++r) {
        const HistoryRun& run = history.runs.at(r);
        if (r > 0)
            parts << (run.segment == history.runs.at(r - 1).segment ? QStringLiteral("|")
                                                                    : QStringLiteral("||"));
        for (const ArchiveRecord& record : run.records)
            parts << recordToken(record);
    }
    return parts.join(QLatin1Char(' '));
}

struct MergeCase
{
    const char* name;
    QStringList audits;
    QString history;
    QVector<MergeOutcome::Kind> outcomes;
};

inline QVector<MergeCase> mergeCases()
{
    using K = MergeOutcome;
    return {
        {"first audit", {"3 2 1"}, "1 2 3", {K::Started}},
        {"overlap", {"3 2 1", "5 4 3 2"}, "1 2 3 4 5", {K::Started, K::Joined}},
        {"overlap of one record", {"3 2 1", "5 4 3"}, "1 2 3 4 5", {K::Started, K::Joined}},
        {"no overlap: gap", {"3 2 1", "9 8 7"}, "1 2 3 | 7 8 9", {K::Started, K::Gap}},
        {"duplicates at one second",
         {"4 3 3 2 1", "5 4 3 3"},
         "1 2 3 3 4 5",
         {K::Started, K::Joined}},
        {"duplicate that the first audit had once",
         {"3 2 1", "4 3 3 2"},
         "1 2 3 3 4",
         {K::Started, K::Joined}},
        {"same audit twice", {"3 2 1", "3 2 1"}, "1 2 3", {K::Started, K::Unchanged}},
        {"older audit later, inside",
         {"5 4 3 2 1", "3 2 1"},
         "1 2 3 4 5",
         {K::Started, K::Unchanged}},
        {"older audit later, reaching back",
         {"5 4 3", "3 2 1"},
         "1 2 3 4 5",
         {K::Started, K::Joined}},
        {"gap closed",
         {"2 1", "9 8", "8 7 6 5 4 3 2"},
         "1 2 3 4 5 6 7 8 9",
         {K::Started, K::Gap, K::Joined}},
        {"cleared lock", {"5 4 3 2 1", "2b 1b"}, "1 2 3 4 5 || 1b 2b", {K::Started, K::NewSegment}},
        {"cleared lock goes on",
         {"5 4 3 2 1", "2b 1b", "4b 3b 2b"},
         "1 2 3 4 5 || 1b 2b 3b 4b",
         {K::Started, K::NewSegment, K::Joined}},
        {"empty audit", {"3 2 1", ""}, "1 2 3", {K::Started, K::Unchanged}},
    };
}

// Downloads of one lock (newest first; wholeLog when the lock said it had no more), then the
// archive's newest stretch of up to count records for the repeat download, and whether it
// reaches back to where the lock's log began.
struct LogStartCase
{
    const char* name;
    QVector<QPair<QString, bool>> downloads;
    int count;
    QString stretch;
    bool reachesLogStart;
};

inline QVector<LogStartCase> logStartCases()
{
    return {
        {"whole log", {{"5 4 3 2 1", true}}, 100, "5 4 3 2 1", true},
        {"shorter download only", {{"5 4 3 2 1", false}}, 100, "5 4 3 2 1", false},
        {"whole log cuts what the lock no longer holds",
         {{"5 4 3 2 1", false}, {"7 6 5 4 3", true}},
         100,
         "7 6 5 4 3",
         true},
        {"shorter downloads after it",
         {{"5 4 3 2 1", true}, {"7 6 5", false}},
         100,
         "7 6 5 4 3 2 1",
         true},
        {"stretch cut short of it", {{"5 4 3 2 1", true}, {"7 6 5", false}}, 4, "7 6 5 4", false},
        {"log begins with a duplicate",
         {{"4 3 3 2 1", false}, {"5 4 3 3", true}},
         100,
         "5 4 3 3",
         true},
        {"one copy of a duplicate left", {{"4 3 3 2", false}, {"5 4 3", true}}, 100, "5 4 3", true},
        {"gap after it", {{"5 4 3 2 1", true}, {"9 8 7", false}}, 100, "9 8 7", false},
        {"lock emptied", {{"5 4 3 2 1", true}, {"", true}}, 100, "5 4 3 2 1", false},
    };
}

// A downloaded lock audit of these records (newest first) for the lock with this serial.
inline std::unique_ptr<AuditStore> lockStore(const QString& serial,
                                             const ArchiveRecordList& records,
                                             const QString& name = QStringLiteral("SAFE01"))
{
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = true;
    int offset = 0;
    for (const ArchiveRecord& record : records) {
        if (offset + 12 > int(store->eventRecordBuffer.size()))
            break;
        std::copy(record.bytes.cbegin(), record.bytes.cend(),
                  store->eventRecordBuffer.begin() + offset);
        offset += 12;
    }
    const QByteArray identity = QByteArray(6, '\x01') + serial.toUtf8() + "\r\n" +
                                name.toUtf8().leftJustified(6, ' ', true) + "xx" + "1.07";
    std::copy_n(identity.cbegin(), std::min<int>(identity.size(), AuditStore::lockIdentitySize),
                store->lockIdentityBlock.begin());
    store->lockInfo.downloadPcTime = QDateTime(QDate(2024, 3, 2), QTime(9, 30), Qt::LocalTime);
    return store;
}

// Three locks' events for the searches over every lock: day of March 2024 (later days run into
// April), minute of the day, event id, user. No lock has an event id twice, so "serial/id" names
// an event.
struct FleetRecord
{
    const char* serial;
    int day;
    int minute;
    int code;
    int user;
};

inline QVector<FleetRecord> fleetRecords()
{
    return {
        {"F100", 1, 8 * 60, 5, 1},      {"F100", 1, 9 * 60, 12, 3}, {"F100", 3, 10 * 60, 245, 2},
        {"F200", 2, 8 * 60 + 30, 5, 3}, {"F200", 2, 23 * 60, 7, 2}, {"F200", 5, 12 * 60, 96, 1},
        {"F300", 4, 7 * 60, 13, 4},     {"F300", 31, 8 * 60, 5, 1}, {"F300", 33, 9 * 60, 160, 1},
    };
}

// Imports fleetRecords(), one audit per lock; false when an import fails.
template <typename ArchiveType> bool importFleet(ArchiveType& archive)
{
    for (const char* serial : {"F100", "F200", "F300"}) {
        ArchiveRecordList newestFirst;
        for (const FleetRecord& r : fleetRecords()) {
            if (QLatin1String(r.serial) != QLatin1String(serial))
                continue;
            const QDateTime when(QDate(2024, 3, 1).addDays(r.day - 1),
                                 QTime(r.minute / 60, r.minute % 60), Qt::UTC);
            const QByteArray bytes = lockRecord(when, r.code, r.user);
            newestFirst.prepend(
                ArchiveRecord{bytes, recordTime(ArchiveStream::LockRecords, bytes)});
        }
        const auto store = lockStore(QLatin1String(serial), newestFirst,
                                     QStringLiteral("BANK") + QLatin1String(serial).right(1));
        if (!archive.importAudit(*store, QStringLiteral("fleet"), ArchiveType::File).ok)
            return false;
    }
    return true;
}

// Arguments after "archive events --all", and the events found, newest first, as "serial/id".
struct FleetCase
{
    const char* name;
    QStringList arguments;
    QString found;
};

inline QVector<FleetCase> fleetCases()
{
    return {
        {"every event",
         {},
         "F300/160 F300/5 F200/96 F300/13 F100/245 F200/7 F200/5 F100/12 F100/5"},
        {"one kind", {"--event", "5"}, "F300/5 F200/5 F100/5"},
        {"two kinds", {"--event", "5,96"}, "F300/5 F200/96 F200/5 F100/5"},
        {"one user", {"--user", "1"}, "F300/160 F300/5 F200/96 F100/5"},
        {"alarms", {"--alarms"}, "F300/13 F100/245 F200/7 F100/12"},
        {"alarms of the kinds", {"--alarms", "--event", "5,7"}, "F200/7"},
        {"no alarm of the kind", {"--alarms", "--event", "5"}, ""},
        {"days", {"--from", "2024-03-02", "--to", "2024-03-04"}, "F300/13 F100/245 F200/7 F200/5"},
        {"a month of one kind and user",
         {"--event", "5", "--user", "1", "--from", "2024-03-01", "--to", "2024-03-31"},
         "F300/5 F100/5"},
        {"from a day on", {"--from", "2024-03-31"}, "F300/160 F300/5"},
    };
}

// The CSV of "archive events --all" as "serial/id" (first and last column), checking that the
// rows are numbered 1, 2, ...; "?" marks a malformed row.
inline QString fleetFound(const QString& csv)
{
    QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return QStringLiteral("?");
    lines.removeFirst();
    QStringList found;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).trimmed().split(QLatin1Char(','));
        if (cells.size() != 8 || cells.at(1) != QString::number(i + 1))
            found << QStringLiteral("?");
        else
            found << cells.first() + QLatin1Char('/') + cells.last();
    }
    return found.join(QLatin1Char(' '));
}

// A lock with 50 600 events: ten audits of 5600 that overlap by 600, as ten visits would
// leave them. False (and the archive's message) when an import fails.
template <typename ArchiveType> bool importLongHistory(ArchiveType& archive, const QString& serial)
{
    constexpr int step = 5000;
    for (int k = 0; k < 10; ++k) {
        const auto store = lockStore(serial, audit(tokens(step * k + 5599, step * k)));
        if (!archive.importAudit(*store, QStringLiteral("part %1").arg(k), ArchiveType::File).ok)
            return false;
    }
    return true;
}

// A key audit: lock information with this serial (none when empty), then the events.
inline std::unique_ptr<AuditStore>
keyStore(const QString& serial, const QVector<QPair<qint64, int>>& newestFirst, bool keypad)
{
    QByteArray payload(32, 0);
    payload.replace(0, 4, "AUDT");
    if (!serial.isEmpty()) {
        QByteArray data;
        data += char(1);
        data += QByteArray("KEYLCK");
        data += char(1);
        data += char(7);
        data += char(2);
        data += char(3);
        data += serial.toUtf8().leftJustified(8, ' ', true);
        data += QByteArray(64, 0);
        data += QByteArray(4, 0);
        payload += char(0);
        payload += 'B';
        payload += char(data.size() >> 8);
        payload += char(data.size() & 0xFF);
        payload += data;
    }
    QByteArray events;
    events += keypad ? char(0x7E) : char(1);
    for (const auto& event : newestFirst) {
        const quint32 time = quint32(event.first);
        events += char(time >> 24);
        events += char(time >> 16);
        events += char(time >> 8);
        events += char(time);
        events += char(event.second);
        events += char(1);
    }
    payload += char(0);
    payload += 'A';
    payload += char(events.size() >> 8);
    payload += char(events.size() & 0xFF);
    payload += events;
    payload += QByteArray(2, 0);
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = false;
    DallasImageBytes image{};
    buildDallasImage(payload, image);
    store->dallasImage = image;
    return store;
}

// The drops that take an archive back before the user names and each lock's hours.
inline QStringList namesDrops()
{
    return {QStringLiteral("DROP TABLE archive_user_name"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN hours_own"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN hours_enabled"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN hours_weekdays"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN hours_start"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN hours_end")};
}

// The drops that take an archive back before the search columns, the lock counts and their
// indexes.
inline QStringList searchDrops()
{
    return {QStringLiteral("DROP INDEX archive_event_time"),
            QStringLiteral("DROP INDEX archive_event_code_time"),
            QStringLiteral("DROP INDEX archive_event_user_time"),
            QStringLiteral("ALTER TABLE archive_event DROP COLUMN event_code"),
            QStringLiteral("ALTER TABLE archive_event DROP COLUMN user_number"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN event_count"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN first_event"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN last_event"),
            QStringLiteral("ALTER TABLE archive_lock DROP COLUMN alarm_count")};
}

inline QString setVersion(int version)
{
    return QStringLiteral("UPDATE corvatex_archive_schema SET version = %1").arg(version);
}

// Takes an archive of this version back to the one before the user names.
inline QStringList namelessVersionStatements()
{
    return namesDrops() << setVersion(Archive::namesVersion - 1);
}

// Takes an archive of this version back to the one before the search columns and lock counts.
inline QStringList previousVersionStatements()
{
    return namesDrops() + searchDrops() << setVersion(Archive::searchVersion - 1);
}

// Takes an archive of this version back to the first one, which had no log start.
inline QStringList firstVersionStatements()
{
    return namesDrops() + searchDrops() +
           QStringList{QStringLiteral("ALTER TABLE archive_lock DROP COLUMN log_start"),
                       QStringLiteral("ALTER TABLE archive_lock DROP COLUMN log_start_copies"),
                       QStringLiteral("ALTER TABLE archive_lock DROP COLUMN chain_digest"),
                       QStringLiteral("ALTER TABLE archive_audit DROP COLUMN chain_digest"),
                       setVersion(1)};
}

// Overwrites one page in the middle of an SQLite archive's events table with garbage, as a disk
// fault would. The table's pages are those holding some of these records' bytes (its index
// holds none). False when there are too few such pages to choose from.
inline bool damageEventPage(const QString& path, const ArchiveRecordList& records)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100)
        return false;
    const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
    if (pageSize < 512 || bytes.size() % pageSize != 0)
        return false;
    QVector<int> eventPages;
    for (int page = 1; page < bytes.size() / pageSize; ++page) {
        const QByteArray content = bytes.mid(page * pageSize, pageSize);
        if (std::any_of(records.cbegin(), records.cend(),
                        [&](const ArchiveRecord& r) { return content.contains(r.bytes); }))
            eventPages.append(page);
    }
    if (eventPages.size() < 10)
        return false;
    QByteArray garbage(pageSize, 0);
    for (int i = 0; i < pageSize; ++i)
        garbage[i] = char((i * 7919 + 13) & 0xFF);
    return file.seek(qint64(eventPages.at(eventPages.size() / 2)) * pageSize) &&
           file.write(garbage) == pageSize;
}

} // namespace ArchiveTestData
