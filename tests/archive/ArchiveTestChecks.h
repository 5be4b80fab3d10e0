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

} // namespace ArchiveTestData
