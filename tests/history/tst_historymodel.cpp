/*
 * Tests HistoryModel against a fixed history built here: eight records from 1 to 6 March 2024 with
 * one gap, an undated record and two key events, fed to the model either raw or decoded. Its cells
 * must match what historyRows writes for the same entries and period. A names column comes and
 * goes with setUserNames, and rows stand out by code alone or, with business hours on, also by
 * time of day. Fleet events get their own nine-column layout, and two filter bars, one on the
 * model and one on an identity proxy, must build the same check lists.
 */
#include "ArchiveTestData.h"
#include "archive/AuditRecords.h"
#include "archive/HistoryRows.h"
#include "audit/AuditTime.h"
#include "history/HistoryModel.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"
#include "widgets/QCheckList.h"

#include <QIdentityProxyModel>
#include <QTableView>
#include <QtTest>

using namespace ArchiveTestData;

namespace {

// Wraps a lockRecord in an undecoded, non-gap entry whose time is read back from the bytes with
// recordTime, so the entry's time matches what the record holds.
Archive::HistoryEntry lockEntry(const QDateTime& when, int code, int user)
{
    const QByteArray bytes = lockRecord(when, code, user);
    return Archive::HistoryEntry{false, ArchiveStream::LockRecords,
                                 bytes, recordTime(ArchiveStream::LockRecords, bytes),
                                 0,     false,
                                 0,     0};
}

// Builds a six-byte key record by hand: the audit time as four bytes, most significant first, then
// code and user as one byte each. The time is cut to 32 bits, and code and user to 8.
Archive::HistoryEntry keyEntry(ArchiveStream stream, const QDateTime& when, int code, int user)
{
    const quint32 time = quint32(auditTimeFromDateTime(when));
    QByteArray bytes(6, 0);
    bytes[0] = char(time >> 24);
    bytes[1] = char(time >> 16);
    bytes[2] = char(time >> 8);
    bytes[3] = char(time);
    bytes[4] = char(code);
    bytes[5] = char(user);
    return Archive::HistoryEntry{false, stream, bytes, recordTime(stream, bytes), 0, false, 0, 0};
}

// Whole hours in UTC in March 2024, so day 1 is a Friday and day 6 a Wednesday, which the
// standing-out rows rely on.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::UTC); // 4 March 2024: a Monday
}

// Oldest first per stream, as Archive::historyEntries gives them: two runs of lock records with
// a gap, an undated record, then a key's lock and keypad events. Decoded: as the window reads
// them, the code and user without the record.
QVector<Archive::HistoryEntry> entries(bool decoded = false)
{
    // The decoded list is the raw list run through eventFromRecord, so both hold the same events
    // in the same order. Gaps have no record and stay as they are, and each decoded entry drops
    // its bytes so the model can only use code and user.
    if (decoded) {
        QVector<Archive::HistoryEntry> list = entries(false);
        for (Archive::HistoryEntry& entry : list) {
            if (entry.gap)
                continue;
            const AuditEvent event = eventFromRecord(entry.stream, entry.bytes);
            entry.decoded = true;
            entry.code = event.code;
            entry.user = event.user;
            entry.bytes.clear();
        }
        return list;
    }
    QVector<Archive::HistoryEntry> list{lockEntry(at(1, 7), 5, 3), lockEntry(at(1, 8), 17, 3),
                                        lockEntry(at(2, 9), 1, 12)};
    // The gap runs from the last record before it (2 March 09:00) to its own time, which is that
    // of the first record after it (4 March 22:00).
    Archive::HistoryEntry gap;
    gap.gap = true;
    gap.previousTime = list.last().time;
    gap.time = auditTimeFromDateTime(at(4, 22));
    list << gap << lockEntry(at(4, 22), 5, 12) << lockEntry(at(5, 9), 245, 0);
    // Made as a lock entry, then given twelve zero bytes with only index 8 set and a time of zero,
    // which makes it the undated record; the user passed to lockEntry goes with the old bytes.
    Archive::HistoryEntry undated = lockEntry(at(5, 10), 8, 1);
    undated.bytes = QByteArray(12, 0);
    undated.bytes[8] = char(8);
    undated.time = 0;
    list << undated;
    list << keyEntry(ArchiveStream::KeyLockEvents, at(6, 10), 5, 4)
         << keyEntry(ArchiveStream::KeyKeypadEvents, at(6, 11), 2, 4);
    return list;
}

} // namespace

// The archive window's events model: the texts of the table it replaced, the name column, and
// the rows that stand out.
class TestHistoryModel : public QObject
{
    Q_OBJECT

private slots:
    void sameTextsAsTheTable_data();
    void sameTextsAsTheTable();
    void namesColumn();
    void standingOut_data();
    void standingOut();
    void fleetColumns();
    void filterListsAsFromTheCells_data();
    void filterListsAsFromTheCells();
};

void TestHistoryModel::sameTextsAsTheTable_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("decoded");
    for (const bool decoded : {false, true}) {
        const char* how = decoded ? "read decoded" : "read as records";
        // Nine rows in all: the eight records and the gap row.
        QTest::addRow("whole history, %s", how) << QDate() << QDate() << 0 << 9 << decoded;
        QTest::addRow("month first, %s", how) << QDate() << QDate() << 1 << 9 << decoded;
        // 3 March holds no record but lies inside the gap, yet still gives one row; from 4 March
        // on, five rows remain.
        QTest::addRow("a day inside the gap, %s", how)
            << QDate(2024, 3, 3) << QDate(2024, 3, 3) << 0 << 1 << decoded;
        QTest::addRow("from the gap's end, %s", how)
            << QDate(2024, 3, 4) << QDate() << 0 << 5 << decoded;
    }
}

// Every cell as historyRows() writes it, which is what the table held.
void TestHistoryModel::sameTextsAsTheTable()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, dateFormat);
    QFETCH(int, rows);
    QFETCH(bool, decoded);
    const HistoryPeriod period{from, to};
    // The table's texts, from the records.
    const QVector<HistoryRow> expected = historyRows(entries(), period, dateFormat, 0);
    HistoryModel model;
    model.setDisplay(dateFormat, 0);
    // The expected texts always come from the raw records, while the model gets either form, so
    // decoded input must give the very same cells. Row counts are checked on both sides before any
    // cell is read.
    model.setHistory(entries(decoded), period);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(expected.size(), rows);
    QCOMPARE(model.columnCount(), 7);
    for (int row = 0; row < rows; ++row) {
        QCOMPARE(model.rowTexts(row), expected.at(row).cells);
        QCOMPARE(model.isGap(row), expected.at(row).gap);
        // Each cell is also read through data(), so the view's path and rowTexts must agree.
        for (int column = 0; column < 7; ++column)
            QCOMPARE(model.index(row, column).data().toString(), expected.at(row).cells.at(column));
    }
}

void TestHistoryModel::namesColumn()
{
    HistoryModel model;
    model.setHistory(entries(), HistoryPeriod{});
    // Only user 12 gets a name; setting any names adds the eighth column, and an empty set removes
    // it again.
    UserNames names;
    names.set(12, UserName{QStringLiteral("Ada Rossi"), QStringLiteral("cashier")});
    model.setUserNames(names);
    QCOMPARE(model.columnCount(), 8);
    QCOMPARE(model.headerData(7, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // User 12 owns rows 4 and 6 (4 March 22:00 and 2 March 09:00), so only those show the name.
    // Users 4, 0 and 3, the undated record and the gap all show empty text.
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.index(row, 7).data().toString();
    // Newest first: the key's two, the undated one, then the lock's, the gap between.
    QCOMPARE(shown,
             (QStringList{QString(), QString(), QString(), QString(), QStringLiteral("Ada Rossi"),
                          QString(), QStringLiteral("Ada Rossi"), QString(), QString()}));
    model.setUserNames(UserNames());
    QCOMPARE(model.columnCount(), 7);
}

void TestHistoryModel::standingOut_data()
{
    QTest::addColumn<bool>("hoursEnabled");
    QTest::addColumn<QVector<int>>("marked"); // rows, newest first
    // Rows: 0 key keypad 2, 1 key lock 5 (Wed 10:00), 2 undated 8, 3 wrong try 245, 4 opening
    // Mon 22:00, 5 gap, 6 valid code, 7 code 17, 8 opening Fri 07:00.
    QTest::newRow("no hours: alarms only") << false << QVector<int>{3};
    // With hours on, row 4 (Monday 22:00) and row 8 (Friday 07:00) join row 3, while row 7 (Friday
    // 08:00) does not. So in a default BusinessHours with only enabled changed, those two times
    // fall outside the hours.
    QTest::newRow("office hours: night and early openings too") << true << QVector<int>{3, 4, 8};
}

void TestHistoryModel::standingOut()
{
    QFETCH(bool, hoursEnabled);
    QFETCH(QVector<int>, marked);
    HistoryModel model;
    model.setHistory(entries(), HistoryPeriod{});
    BusinessHours hours;
    hours.enabled = hoursEnabled;
    model.setBusinessHours(hours);
    QVector<int> found;
    // A row counts as marked when it has a background and is not a gap, since gaps carry a
    // background of their own; standsOut and EventMarks::reason must agree with that.
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool mark =
            model.index(row, 0).data(Qt::BackgroundRole).isValid() && !model.isGap(row);
        QCOMPARE(mark, model.standsOut(row));
        // The icon sits in the Event cell, the reason on the row's first cell, as elsewhere.
        QCOMPARE(model.index(row, 5).data(Qt::DecorationRole).isValid(), mark);
        QCOMPARE(!EventMarks::reason(&model, row).isEmpty(), mark);
        if (mark)
            found << row;
    }
    QCOMPARE(found, marked);
    // A gap keeps its own shade.
    QVERIFY(model.index(5, 2).data(Qt::BackgroundRole).isValid());
    QVERIFY(!model.standsOut(5));
}

void TestHistoryModel::fleetColumns()
{
    // One wrong try, code 245 (the code that marks row 3 above), from a lock listed as S1 and
    // BANK01.
    const QByteArray bytes = lockRecord(at(2, 9), 245, 7);
    const QVector<Archive::FleetEvent> events{
        {QStringLiteral("S1"), QStringLiteral("BANK01"), ArchiveStream::LockRecords, bytes,
         recordTime(ArchiveStream::LockRecords, bytes)},
    };
    HistoryModel model;
    model.setFleetEvents(events);
    // Fleet rows have nine columns: serial number and lock name first, then the event's cells with
    // "#" at column 2.
    QCOMPARE(model.columnCount(), 9);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Serial number"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Lock name"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("#"));
    Archive::FleetEvent event = events.first();
    // The row must be the two fleet fields followed by exactly what fleetEventCells gives for this
    // event with arguments 1, 0 and 0.
    QCOMPARE(model.rowTexts(0), QStringList({QStringLiteral("S1"), QStringLiteral("BANK01")}) +
                                    fleetEventCells(event, 1, 0, 0));
    // No business hours are set here, so the row stands out from its code alone.
    QVERIFY(model.standsOut(0));
}

void TestHistoryModel::filterListsAsFromTheCells_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<bool>("named");
    for (const bool named : {false, true}) {
        const char* how = named ? "names" : "no names";
        QTest::addRow("whole history, %s", how) << QDate() << 0 << named;
        QTest::addRow("month first, %s", how) << QDate() << 1 << named;
        // From 4 March on, user 40 and both of user 3's openings drop out of every list.
        QTest::addRow("from the gap's end, %s", how) << QDate(2024, 3, 4) << 0 << named;
    }
}

// The lists the model makes from its keys are those the filter bar reads from the cells.
void TestHistoryModel::filterListsAsFromTheCells()
{
    QFETCH(QDate, from);
    QFETCH(int, dateFormat);
    QFETCH(bool, named);
    HistoryModel model;
    model.setDisplay(dateFormat, 0);
    QVector<Archive::HistoryEntry> list = entries(true);
    // Another user whose opening comes first, and a second opening of user 3 later.
    list.prepend(lockEntry(at(1, 6), 5, 40));
    // After the prepend, index 4 falls just before the gap, which keeps the list oldest first.
    // This entry is raw while the rest are decoded, so the model must take both kinds in one list.
    list.insert(4, lockEntry(at(2, 10), 5, 3));
    model.setHistory(list, HistoryPeriod{from, QDate()});
    if (named) {
        UserNames names;
        names.set(12, UserName{QStringLiteral("Ada Rossi"), QString()});
        names.set(3, UserName{QStringLiteral("bruno Neri"), QString()});
        model.setUserNames(names);
    }
    // The same rows behind a proxy, which the filter bar reads cell by cell.
    QIdentityProxyModel cells;
    cells.setSourceModel(&model);
    // Both views share one parent window. keyed sees the model itself and read sees only the
    // proxy, so the two bars reach the same rows by different routes.
    QWidget window;
    QTableView keyed(&window);
    QTableView read(&window);
    keyed.setModel(&model);
    read.setModel(&cells);
    FilterBar keyedBar(new QWidget(&window), &keyed);
    FilterBar readBar(new QWidget(&window), &read);
    // Each bar is built and then has its lists rebuilt, in that order, only after the model holds
    // its rows and names.
    for (FilterBar* bar : {&keyedBar, &readBar}) {
        bar->build();
        bar->rebuildLists();
    }
    // Collects every item's text in list order, so the comparisons below check order as well as
    // content.
    const auto texts = [](const QCheckList* checks) {
        QStringList all;
        for (int i = 0; i < checks->count(); ++i)
            all << checks->itemText(i);
        return all;
    };
    QCOMPARE(texts(keyedBar.dateFilter()), texts(readBar.dateFilter()));
    QCOMPARE(texts(keyedBar.userFilter()), texts(readBar.userFilter()));
    QCOMPARE(texts(keyedBar.eventNameFilter()), texts(readBar.eventNameFilter()));
    QCOMPARE(texts(keyedBar.eventIdFilter()), texts(readBar.eventIdFilter()));
    QCOMPARE(texts(keyedBar.nameFilter()), texts(readBar.nameFilter()));
    // Agreement alone would pass on empty lists, so at least three users must appear in every
    // period, and the name list reaches two entries only when names are set.
    QVERIFY(texts(keyedBar.userFilter()).size() >= 3);
    QCOMPARE(texts(keyedBar.nameFilter()).size() >= 2, named);
}

QTEST_MAIN(TestHistoryModel)
#include "tst_historymodel.moc"
