#include "app/EventColumns.h"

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
int othersWidth(const QTableWidget& table)
{
    int others = 80;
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
    const int widths[] = {40, 110, date, 0, 150, 470};
    for (int c = 0; c < 6; ++c)
        QCOMPARE(table.columnWidth(c), widths[c]);
    QVERIFY(table.isColumnHidden(EventColumns::dstDate));
    table.setColumnHidden(EventColumns::dstDate, false);
    QCOMPARE(table.columnWidth(EventColumns::dstDate), date);
    QVERIFY(table.horizontalHeader()->stretchLastSection());

    // At least 150, and wide enough for the widest texts of the formats.
    QVERIFY(date >= 150);
    const QFontMetrics metrics(table.font());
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
    QTest::addColumn<int>("eventWidth");
    QTest::newRow("after a correction") << true << 320;
    QTest::newRow("without") << false << 470;
}

// In a table too narrow to give it more, the Event column has its own width.
void TestEventColumns::showDstDate()
{
    QFETCH(bool, shown);
    QFETCH(int, eventWidth);
    QTableWidget table;
    auto audit = std::make_unique<AuditStore>();
    EventColumns columns(&table, *audit);
    columns.setUp(0, 0);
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
    table.resize(1700, 400);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QTRY_VERIFY(table.columnWidth(EventColumns::eventName) > 470 + 300);
    QCOMPARE(table.columnWidth(EventColumns::eventName),
             table.viewport()->width() - othersWidth(table));
    QCOMPARE(table.columnWidth(1), 110);

    audit->dstApplied = true;
    columns.showDstDate(true);
    QCOMPARE(table.columnWidth(EventColumns::eventName),
             std::max(320, table.viewport()->width() - othersWidth(table)));

    table.resize(2200, 400);
    QTRY_COMPARE(table.columnWidth(EventColumns::eventName),
                 table.viewport()->width() - othersWidth(table));
}

QTEST_MAIN(TestEventColumns)
#include "tst_eventcolumns.moc"
