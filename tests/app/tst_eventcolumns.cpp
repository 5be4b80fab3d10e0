/*
 * Tests EventColumns on a QTableWidget with an empty AuditStore. After setUp() there are seven
 * headed columns. Each column is wider than its widest possible text and its header, both date
 * columns share dateWidth(), the DST date column is hidden, and the last section stretches.
 * showDstDate() shows or hides that column without changing the Event column's width. In a wide
 * table, the Event column takes whatever the viewport leaves after the other visible columns,
 * counted by othersWidth().
 */
#include "app/EventColumns.h"
#include "audit/EventDecoding.h"

#include "audit/AuditStore.h"
#include "audit/AuditTime.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QStringList headerTexts(const QTableWidget& table)
{
    QStringList texts;
    for (int c = 0; c < table.columnCount(); ++c)
        texts << table.horizontalHeaderItem(c)->text();
    return texts;
}

// What the columns other than Event take, as the fit counts them.
// The Event ID column's own width, before the table stretches it.
int idWidth = 0;

int othersWidth(const QTableWidget& table)
{
    int others = idWidth;
    // The loop stops before the last column, whose width comes from idWidth, and skips Event and
    // any hidden column, such as the DST date column while it is hidden.
    for (int c = 0; c < EventColumns::count - 1; ++c) {
        if (c != EventColumns::eventName && !table.isColumnHidden(c))
            others += table.columnWidth(c);
    }
    return others;
}

} // namespace

class TestEventColumns : public QObject
{
    Q_OBJECT

private slots:
    void setUp_data();
    void setUp();
    void showDstDate_data();
    void showDstDate();
    void eventColumnTakesTheRest();
};

void TestEventColumns::setUp_data()
{
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("hourFormat");
    QTest::newRow("day first, 24-hour") << 0 << 0;
    QTest::newRow("month first, 12-hour") << 1 << 1;
    QTest::newRow("day first, 12-hour") << 0 << 1;
}

void TestEventColumns::setUp()
{
    QFETCH(int, dateFormat);
    QFETCH(int, hourFormat);
    QTableWidget table;
    auto audit = std::make_unique<AuditStore>();
    EventColumns columns(&table, *audit);
    columns.setUp(dateFormat, hourFormat);

    QCOMPARE(headerTexts(table),
             QStringList({"#", "Device", "Date", "Date with DST", "User", "Event", "Event ID"}));
    const int date = columns.dateWidth(dateFormat, hourFormat);
    // Each column holds the widest text it can show, and its header.
    const QFontMetrics cells(table.font());
    QStringList users, events;
    // Users 0 to 99 and event codes 0 to 255 are the texts these columns can show.
    for (int user = 0; user < 100; ++user)
        users << eventUserText(0, user);
    for (int code = 0; code < 256; ++code)
        events << eventNameText(code, 1);
    const auto widest = [&cells](const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts)
            width = std::max(width, cells.horizontalAdvance(text));
        return width;
    };
    QVERIFY(table.columnWidth(0) > cells.horizontalAdvance(QStringLiteral("5666")));
    QVERIFY(table.columnWidth(4) > widest(users));
    QVERIFY(table.columnWidth(5) > widest(events));
    // Column 3, the DST date, is hidden at this point, so it is left out of the header check.
    for (int c : {0, 1, 2, 4, 5, 6})
        QVERIFY(table.columnWidth(c) > table.horizontalHeader()->fontMetrics().horizontalAdvance(
                                           table.horizontalHeaderItem(c)->text()));
    QCOMPARE(table.columnWidth(2), date);
    QVERIFY(table.isColumnHidden(EventColumns::dstDate));
    table.setColumnHidden(EventColumns::dstDate, false);
    QCOMPARE(table.columnWidth(EventColumns::dstDate), date);
    QVERIFY(table.horizontalHeader()->stretchLastSection());

    // At least 150, and wide enough for the widest texts of the formats.
    QVERIFY(date >= 150);
    const QFontMetrics metrics(table.font());
    // Three sample times, taken as seconds since the audit epoch, must each fit the date width
    // with more than 4 pixels to spare.
    for (const QDateTime& when : {QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58), Qt::UTC),
                                  QDateTime(QDate(2088, 8, 8), QTime(20, 8, 8), Qt::UTC),
                                  QDateTime(QDate(2000, 10, 20), QTime(0, 0, 0), Qt::UTC)}) {
        const QString text = formatEventTime(auditEpoch().secsTo(when), dateFormat, hourFormat);
        QVERIFY2(date > metrics.horizontalAdvance(text) + 4, qPrintable(text));
    }
}

void TestEventColumns::showDstDate_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("after a correction") << true;
    QTest::newRow("without") << false;
}

// In a table too narrow to give it more, the Event column has its own width.
void TestEventColumns::showDstDate()
{
    QFETCH(bool, shown);
    QTableWidget table;
    auto audit = std::make_unique<AuditStore>();
    EventColumns columns(&table, *audit);
    columns.setUp(0, 0);
    // Width before the DST column changes; the table is still too narrow to give the Event column
    // more.
    const int eventWidth = table.columnWidth(EventColumns::eventName);
    audit->dstApplied = shown;
    columns.showDstDate(shown);
    QCOMPARE(table.isColumnHidden(EventColumns::dstDate), !shown);
    QCOMPARE(table.columnWidth(EventColumns::eventName), eventWidth);
}

// A wider table gives its extra width to the Event column, at once when it is resized.
void TestEventColumns::eventColumnTakesTheRest()
{
    QTableWidget table;
    auto audit = std::make_unique<AuditStore>();
    EventColumns columns(&table, *audit);
    columns.setUp(0, 0);
    // Read before the table is shown and stretches its last section; count - 1 is the Event ID
    // column.
    idWidth = table.columnWidth(EventColumns::count - 1);
    const int device = table.columnWidth(1);
    const int eventWidth = table.columnWidth(EventColumns::eventName);
    // At 1700 wide there is room left over, and QTRY_VERIFY waits until the table has handled the
    // resize.
    table.resize(1700, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTRY_VERIFY(table.columnWidth(EventColumns::eventName) > eventWidth);
    QCOMPARE(table.columnWidth(EventColumns::eventName),
             table.viewport()->width() - othersWidth(table));
    // The extra width goes only to Event; the Device column keeps its width.
    QCOMPARE(table.columnWidth(1), device);

    audit->dstApplied = true;
    columns.showDstDate(true);
    // With the DST column shown, the remainder may fall below Event's own width, and then Event
    // keeps that width.
    QCOMPARE(table.columnWidth(EventColumns::eventName),
             std::max(eventWidth, table.viewport()->width() - othersWidth(table)));

    // A second resize gives Event the new remainder, once the table has handled it.
    table.resize(2200, 400);
    QTRY_COMPARE(table.columnWidth(EventColumns::eventName),
                 table.viewport()->width() - othersWidth(table));
}

QTEST_MAIN(TestEventColumns)
#include "tst_eventcolumns.moc"
