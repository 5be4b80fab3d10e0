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
    QVERIFY(!archive.newestStretch(serial, 100).reachesLogStart);
    const auto store = lockStore(serial, audit(QStringLiteral("7 6 5 4 3")));
    QVERIFY(archive.importAudit(*store, QString(), ArchiveType::Download, true).ok);
    const auto stretch = archive.newestStretch(serial, 100);
    QCOMPARE(stretch.newestFirst, audit(QStringLiteral("7 6 5 4 3")));
    QVERIFY(stretch.reachesLogStart);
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
