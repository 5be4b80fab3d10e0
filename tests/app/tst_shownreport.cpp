/*
 * Tests ShownReport::read, which turns the main window's tables and labels into a ReportData for a
 * report. Before each test, init builds a new main window from the Ui::MainWindow form with seven
 * event columns and three user columns, and cleanup deletes it afterwards. The tests fill the
 * event table directly. They then check that read returns the rows in the audit's order, with
 * empty text for missing cells, along with the per-row DST marks, the user rows, the lock's labels
 * and the dstApplied flag.
 */
#include "app/ShownReport.h"

#include "app/MainWindowForm.h"
#include "widgets/SortKeyItem.h"

#include <QBrush>
#include <QLabel>
#include <QMainWindow>
#include <QTableWidget>
#include <QtTest>

namespace {

// Sets items only for the cells given, so any column past the list is left without an item.
void fillRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

} // namespace

class TestShownReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void whatIsShown_data();
    void whatIsShown();
    void yellowMark_data();
    void yellowMark();
    void auditOrderWhateverTheSort_data();
    void auditOrderWhateverTheSort();

private:
    QMainWindow* m_window = nullptr;
    Ui::MainWindow m_form;
};

void TestShownReport::init()
{
    m_window = new QMainWindow;
    // A default-built form replaces the previous test's form, whose widgets were deleted along
    // with that test's window.
    m_form = Ui::MainWindow();
    m_form.setupUi(m_window);
    m_form.tableWidget->setColumnCount(7);
    m_form.tableWidget_2->setColumnCount(3);
}

void TestShownReport::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestShownReport::whatIsShown_data()
{
    QTest::addColumn<bool>("dstApplied");
    QTest::newRow("as downloaded") << false;
    QTest::newRow("corrected") << true;
}

void TestShownReport::whatIsShown()
{
    QFETCH(bool, dstApplied);
    QTableWidget* events = m_form.tableWidget;
    events->setRowCount(2);
    fillRow(events, 0, {"1", "Lock", "21/03/2021 10.30.00", "", "User 07", "Bolt open", "5"});
    // A cell never filled reads as an empty text.
    fillRow(events, 1, {"2", "Keypad", "20/03/2021 09.00.15"});
    events->setRowHidden(1, true); // filtered rows are reported too
    m_form.tableWidget_2->setRowCount(1);
    fillRow(m_form.tableWidget_2, 0, {"Master", "Installed", "Code only"});
    m_window->findChild<QLabel*>(QStringLiteral("labelLockName"))->setText("SAFE01");
    m_window->findChild<QLabel*>(QStringLiteral("labelLockSN"))->setText("12345678");
    m_window->findChild<QLabel*>(QStringLiteral("labelTD"))->setText("10 s");
    m_form.labelDlDate->setText(QStringLiteral("21/03/2021 10.30.00"));

    const ReportData data =
        ShownReport::read(*m_window, *events, *m_form.tableWidget_2, dstApplied);
    QCOMPARE(data.eventRows.size(), 2);
    QCOMPARE(data.eventRows.at(0),
             QStringList({"1", "Lock", "21/03/2021 10.30.00", "", "User 07", "Bolt open", "5"}));
    QCOMPARE(data.eventRows.at(1),
             QStringList({"2", "Keypad", "20/03/2021 09.00.15", "", "", "", ""}));
    QCOMPARE(data.userRows, QVector<QStringList>({{"Master", "Installed", "Code only"}}));
    QCOMPARE(data.lockName, QStringLiteral("SAFE01"));
    QCOMPARE(data.serialNumber, QStringLiteral("12345678"));
    QCOMPARE(data.downloadDate, QStringLiteral("21/03/2021 10.30.00"));
    // configurationIndex maps a label's object name to its slot in the configuration arrays;
    // values and captions share that slot.
    const int td = ReportData::configurationIndex(QStringLiteral("labelTD"));
    QVERIFY(td >= 0);
    QCOMPARE(data.configurationValues[std::size_t(td)], QStringLiteral("10 s"));
    // The caption is checked against the form's own caption label rather than a fixed text.
    QCOMPARE(data.configurationCaptions[std::size_t(td)],
             m_window->findChild<QLabel*>(QStringLiteral("labelTDCaption"))->text());
    // The lock's identity as the panel shows it, caption and value.
    const auto name = std::find_if(
        data.information.begin(), data.information.end(),
        [](const QPair<QString, QString>& pair) { return pair.second == QLatin1String("SAFE01"); });
    QVERIFY(name != data.information.end());
    QCOMPARE(name->first,
             m_window->findChild<QLabel*>(QStringLiteral("labelLockNameCaption"))->text());
    // read copies the flag it is given into the result.
    QCOMPARE(data.dstApplied, dstApplied);
}

void TestShownReport::yellowMark_data()
{
    QTest::addColumn<QBrush>("background");
    QTest::addColumn<bool>("marked");
    QTest::newRow("yellow") << QBrush(Qt::yellow) << true;
    QTest::newRow("none") << QBrush() << false;
    QTest::newRow("another colour") << QBrush(Qt::red) << false;
    // Only solid yellow counts: the same colour with a hatch pattern is no mark, and neither is a
    // default brush or red.
    QTest::newRow("yellow, hatched") << QBrush(Qt::yellow, Qt::Dense4Pattern) << false;
}

// Only the correction's mark on "Date with DST" counts.
void TestShownReport::yellowMark()
{
    QFETCH(QBrush, background);
    QFETCH(bool, marked);
    QTableWidget* events = m_form.tableWidget;
    events->setRowCount(2);
    fillRow(events, 0, {"1", "Lock", "a", "b", "c", "d", "e"});
    fillRow(events, 1, {"2", "Lock", "a", "b", "c", "d", "e"});
    // Column 3 of row 0 is the only cell a mark can come from.
    events->item(0, 3)->setBackground(background);
    // The same brush elsewhere in the row is no mark.
    events->item(1, 2)->setBackground(background);
    const ReportData data = ShownReport::read(*m_window, *events, *m_form.tableWidget_2, false);
    // There is one flag per row, in row order; row 1 stays false because its brush sits in column
    // 2.
    QCOMPARE(data.dstMarked, QVector<bool>({marked, false}));
}

void TestShownReport::auditOrderWhateverTheSort_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("shown"); // the "#" cells top to bottom
    QTest::newRow("as filled") << 0 << int(Qt::AscendingOrder) << "1234";
    QTest::newRow("by number, down") << 0 << int(Qt::DescendingOrder) << "4321";
    QTest::newRow("by date, up") << 2 << int(Qt::AscendingOrder) << "4312";
    QTest::newRow("by user") << 4 << int(Qt::AscendingOrder) << "2413";
    QTest::newRow("by event, down") << 5 << int(Qt::DescendingOrder) << "2413";
}

// A header click sorts the view; the report still reads the audit's rows in the audit's order,
// each with its own mark, filtered ones included.
void TestShownReport::auditOrderWhateverTheSort()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QString, shown);
    const QStringList rows[] = {
        {"1", "Lock", "21/03/2021 10.30.00", "21/03/2021 11.30.00", "User 07", "Bolt open", "5"},
        {"2", "Lock", "21/03/2021 10.31.00", "21/03/2021 11.31.00", "User 02", "Valid code", "1"},
        {"3", "Lock", "20/03/2021 09.00.15", "20/03/2021 09.00.15", "User 07", "Bolt open", "5"},
        {"4", "Keypad", "19/03/2021 08.00.00", "19/03/2021 08.00.00", "User 02", "Valid code",
         "1"}};
    // Sort keys for the date columns, chosen so that date order runs 4, 3, 1, 2 while the audit
    // order is 1, 2, 3, 4.
    const qint64 times[] = {300, 400, 200, 100};
    QTableWidget* events = m_form.tableWidget;
    events->setRowCount(4);
    for (int row = 0; row < 4; ++row) {
        const QStringList& cells = rows[row];
        // Each item takes its text, a sort key where one is given, and, as its last argument, the
        // audit row 0 to 3 it is written into.
        events->setItem(row, 0, new SortKeyItem(cells.at(0), row, row));
        events->setItem(row, 1, new SortKeyItem(cells.at(1), row));
        events->setItem(row, 2, new SortKeyItem(cells.at(2), times[row], row));
        events->setItem(row, 3, new SortKeyItem(cells.at(3), times[row] + 1, row));
        // The user key comes from the last two digits: 7, 2, 7, 2. Ascending order gives 2, 4, 1,
        // 3, with each tie keeping its order.
        events->setItem(row, 4, new SortKeyItem(cells.at(4), cells.at(4).right(2).toInt(), row));
        // No key is given here; the "by event, down" row expects 2, 4, 1, 3, so the Valid code
        // rows come before the Bolt open rows, each pair in audit order.
        events->setItem(row, 5, new SortKeyItem(cells.at(5), row));
        events->setItem(row, 6, new SortKeyItem(cells.at(6), cells.at(6).toInt(), row));
    }
    events->item(1, 3)->setBackground(QBrush(Qt::yellow));
    events->setRowHidden(2, true);
    enableHeaderSorting(events);
    events->sortByColumn(column, Qt::SortOrder(order));
    QString seen;
    for (int row = 0; row < 4; ++row)
        seen += events->item(row, 0)->text();
    // The view really is reordered before read is called, so the report check below can't pass
    // just because nothing moved.
    QCOMPARE(seen, shown);

    const ReportData data = ShownReport::read(*m_window, *events, *m_form.tableWidget_2, true);
    QCOMPARE(data.eventRows, QVector<QStringList>(std::begin(rows), std::end(rows)));
    // The yellow mark set on audit row 1, and the hidden audit row 2, come back in their audit
    // places whatever the view order.
    QCOMPARE(data.dstMarked, QVector<bool>({false, true, false, false}));
}

QTEST_MAIN(TestShownReport)
#include "tst_shownreport.moc"
