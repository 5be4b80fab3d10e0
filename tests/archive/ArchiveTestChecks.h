#pragma once

// QtTest checks over the archive test data, shared by the SQLite and PostgreSQL tests.

#include "ArchiveTestData.h"
#include "audit/AlarmEvents.h"
#include "audit/UserNames.h"

#include <QtTest>

namespace ArchiveTestData {

// The log-start table as QtTest rows: one "index" column into logStartCases().
inline void addLogStartRows()
{
    QTest::addColumn<int>("index");
    const QVector<LogStartCase> cases = logStartCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

// Imports the row's downloads into the archive and compares its newest stretch with the row's.
template <typename ArchiveType> void checkLogStartCase(ArchiveType& archive, const QString& serial)
{
    QFETCH(int, index);
    const LogStartCase c = logStartCases().at(index);
    for (const auto& download : c.downloads) {
        const auto store = lockStore(serial, audit(download.first));
        QVERIFY2(archive.importAudit(*store, QString(), ArchiveType::Download, download.second).ok,
                 qPrintable(archive.errorString()));
    }
    const auto newest = archive.newestStretch(serial, c.count);
    QStringList texts;
    for (const ArchiveRecord& record : newest.newestFirst)
        texts << recordToken(record);
    QCOMPARE(texts.join(QLatin1Char(' ')), c.stretch);
    QCOMPARE(newest.reachesLogStart, c.reachesLogStart);
}

// An archive brought forward from the first version, which held "5 4 3 2 1" of the lock: the log
// start is unknown until the next whole download, which sets it.
template <typename ArchiveType>
void checkFirstVersionMigrated(ArchiveType& archive, const QString& serial)
{
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    QCOMPARE(archive.newestRecords(serial, 100), audit(QStringLiteral("5 4 3 2 1")));
    // The audits stored before the chain existed were chained by the migration.
    typename ArchiveType::Verification verification;
    QVERIFY2(archive.verify(verification, serial), qPrintable(archive.errorString()));
    QCOMPARE(verification.audits, 1);
    QVERIFY(verification.mismatches.isEmpty());
    QVERIFY(!archive.newestStretch(serial, 100).reachesLogStart);
    const auto store = lockStore(serial, audit(QStringLiteral("7 6 5 4 3")));
    QVERIFY(archive.importAudit(*store, QString(), ArchiveType::Download, true).ok);
    const auto stretch = archive.newestStretch(serial, 100);
    QCOMPARE(stretch.newestFirst, audit(QStringLiteral("7 6 5 4 3")));
    QVERIFY(stretch.reachesLogStart);
}

// The archive's search as "serial/id", newest first.
template <typename ArchiveType>
QString fleetSearch(ArchiveType& archive, const typename ArchiveType::FleetFilter& filter)
{
    QStringList found;
    const bool ok = archive.fleetEvents(filter, [&](const typename ArchiveType::FleetEvent& e) {
        found << e.identity + QLatin1Char('/') +
                     QString::number(eventFromRecord(e.stream, e.bytes).code);
        return true;
    });
    return ok ? found.join(QLatin1Char(' ')) : QStringLiteral("error: ") + archive.errorString();
}

// An archive of importFleet() brought forward from the version before the lock counts and the
// search columns: both filled from the events stored, and kept by the next import.
template <typename ArchiveType> void checkFleetMigrated(ArchiveType& archive)
{
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    QVERIFY(!archive.isReadOnly());
    QVector<typename ArchiveType::LockSummary> locks;
    QVERIFY2(archive.locks(locks), qPrintable(archive.errorString()));
    QStringList counts;
    for (const auto& lock : std::as_const(locks))
        counts << QStringLiteral("%1 %2 events %3 alarms %4-%5")
                      .arg(lock.identity)
                      .arg(lock.events)
                      .arg(lock.alarms)
                      .arg(dateTimeFromAuditTime(lock.firstEvent).toString(Qt::ISODate),
                           dateTimeFromAuditTime(lock.lastEvent).toString(Qt::ISODate));
    QCOMPARE(counts,
             (QStringList{"F100 3 events 2 alarms 2024-03-01T08:00:00Z-2024-03-03T10:00:00Z",
                          "F200 3 events 1 alarms 2024-03-02T08:30:00Z-2024-03-05T12:00:00Z",
                          "F300 3 events 1 alarms 2024-03-04T07:00:00Z-2024-04-02T09:00:00Z"}));
    typename ArchiveType::FleetFilter byKind;
    byKind.eventCodes = {5};
    QCOMPARE(fleetSearch(archive, byKind), QStringLiteral("F300/5 F200/5 F100/5"));
    typename ArchiveType::FleetFilter byUser;
    byUser.user = 3;
    QCOMPARE(fleetSearch(archive, byUser), QStringLiteral("F200/5 F100/12"));

    // The next audit of a lock adds to its counts.
    const QByteArray bytes = lockRecord(QDateTime(QDate(2024, 4, 3), QTime(9, 0), Qt::UTC), 245, 3);
    const ArchiveRecord wrongTry{bytes, recordTime(ArchiveStream::LockRecords, bytes)};
    const auto store = lockStore(QStringLiteral("F300"), {wrongTry}, QStringLiteral("BANK3"));
    QVERIFY2(archive.importAudit(*store, QString(), ArchiveType::File).ok,
             qPrintable(archive.errorString()));
    QVERIFY(archive.locks(locks));
    QCOMPARE(locks.last().events, 4);
    QCOMPARE(locks.last().alarms, 2);
    QCOMPARE(locks.last().lastEvent, wrongTry.time);
    QCOMPARE(fleetSearch(archive, byUser), QStringLiteral("F300/245 F200/5 F100/12"));
}

// User names and business hours of one lock: none at first, a list replaced whole, hours of its
// own or the default, and an unknown serial refused by name.
template <typename ArchiveType> void checkNamesAndHours(ArchiveType& archive, const QString& serial)
{
    QVERIFY2(archive.isOpen(), qPrintable(archive.errorString()));
    UserNames names;
    QVERIFY2(archive.userNames(serial, names), qPrintable(archive.errorString()));
    QVERIFY(names.isEmpty());

    UserNames first;
    first.set(1, UserName{QStringLiteral("Anna Rossi"), QStringLiteral("Manager")});
    first.set(7, UserName{QStringLiteral("O'Brien; DROP TABLE archive_lock"), QString()});
    first.set(255, UserName{QString::fromUtf8("Jos\xC3\xA9"), QStringLiteral("night")});
    QVERIFY2(archive.setUserNames(serial, first), qPrintable(archive.errorString()));
    QVERIFY(archive.userNames(serial, names));
    QCOMPARE(names, first);

    UserNames second;
    second.set(2, UserName{QStringLiteral("Bob"), QString()});
    QVERIFY(archive.setUserNames(serial, second));
    QVERIFY(archive.userNames(serial, names));
    QCOMPARE(names, second);

    UserNames outOfRange;
    outOfRange.set(256, UserName{QStringLiteral("Nobody"), QString()});
    QVERIFY(!archive.setUserNames(serial, outOfRange));
    QVERIFY(archive.userNames(serial, names));
    QCOMPARE(names, second); // a refused list leaves the stored one

    typename ArchiveType::LockHours hours;
    QVERIFY2(archive.lockHours(serial, hours), qPrintable(archive.errorString()));
    QVERIFY(!hours.own);
    hours.own = true;
    hours.hours = BusinessHours{true, 0x1F, 22 * 60, 6 * 60};
    QVERIFY2(archive.setLockHours(serial, hours), qPrintable(archive.errorString()));
    typename ArchiveType::LockHours back;
    QVERIFY(archive.lockHours(serial, back));
    QVERIFY(back == hours);
    const BusinessHours defaults{true, 0x7F, 0, 0};
    QVERIFY(back.effective(defaults) == hours.hours);
    back.own = false;
    QVERIFY(back.effective(defaults) == defaults);

    const QString unknown = QStringLiteral("X%1").arg(serial);
    const QString message = QStringLiteral("Lock %1 is not in the archive.").arg(unknown);
    QVERIFY(!archive.userNames(unknown, names));
    QCOMPARE(archive.errorString(), message);
    QVERIFY(!archive.setUserNames(unknown, second));
    QCOMPARE(archive.errorString(), message);
    QVERIFY(!archive.lockHours(unknown, hours));
    QCOMPARE(archive.errorString(), message);
    QVERIFY(!archive.setLockHours(unknown, hours));
    QCOMPARE(archive.errorString(), message);
}

} // namespace ArchiveTestData
