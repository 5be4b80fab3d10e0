#pragma once

// QtTest checks over the archive test data, shared by the SQLite and PostgreSQL tests.

#include "ArchiveTestData.h"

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

} // namespace ArchiveTestData
