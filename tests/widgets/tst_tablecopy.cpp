/*
 * Checks two things: TableCopy::selectedText, which turns a table's selected rows into
 * tab-separated text with a header line first, and the TableCopy action, which puts that text on
 * the clipboard. Each data row builds the same three-row events table. It then may sort it, move a
 * column, hide rows or a column, and select rows by their "#" number before comparing the text.
 * The copy case drives the action directly and then through the Copy key sequence, comparing the
 * clipboard after each.
 */
#include "widgets/TableCopy.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {

// Three events; tabs and line breaks inside cells are a user's or a lock name's doing.
std::unique_ptr<QTableWidget> eventsTable()
{
    auto table = std::make_unique<QTableWidget>(3, 4);
    table->setObjectName(QStringLiteral("events"));
    table->setHorizontalHeaderLabels({"#", "Date", "User", "Event"});
    // A tab and a CR LF sit inside two cells so the expected strings can show how they are
    // flattened. Whole-row, extended selection lets several rows be selected at once.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const QStringList rows[] = {{"1", "21/03/2021 10.30.00", "User 07", "Bolt open"},
                                {"2", "21/03/2021 10.29.00", "User 07", "Valid\tcode"},
                                {"3", "20/03/2021 09.00.15", "User 02", "User\r\ninstalled"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r].at(c)));
    }
    return table;
}

// The row whose "#" cell reads number, wherever a sort put it.
int rowOf(const QTableWidget& table, int number)
{
    // Searches by the "#" text rather than by index because sortItems reorders the rows. Returns
    // -1 when no row carries the number.
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.item(r, 0)->text() == QString::number(number))
            return r;
    }
    return -1;
}

void select(QTableWidget& table, const QVector<int>& numbers)
{
    // Each number adds its whole row to the selection through the selection model. The order of
    // the numbers therefore has no bearing on the order of the copied lines.
    for (const int number : numbers) {
        table.selectionModel()->select(table.model()->index(rowOf(table, number), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// In the expected lines a tab inside a cell comes out as one space and the CR LF as two spaces, so
// neither can split a field or a line of the copied text.
const QString header = QStringLiteral("#\tDate\tUser\tEvent\n");
const QString one = QStringLiteral("1\t21/03/2021 10.30.00\tUser 07\tBolt open\n");
const QString two = QStringLiteral("2\t21/03/2021 10.29.00\tUser 07\tValid code\n");
const QString three = QStringLiteral("3\t20/03/2021 09.00.15\tUser 02\tUser  installed\n");

} // namespace

class TestTableCopy : public QObject
{
    Q_OBJECT

private slots:
    void selectedText_data();
    void selectedText();
    void copyKeysAndMenu();
};

void TestTableCopy::selectedText_data()
{
    QTest::addColumn<QVector<int>>("selected"); // by "#"
    QTest::addColumn<QVector<int>>("hiddenRows");
    QTest::addColumn<int>("hiddenColumn"); // -1: none
    QTest::addColumn<bool>("sortedDown");  // by "#", descending
    QTest::addColumn<bool>("eventMovedLeft");
    QTest::addColumn<QString>("text");

    const QVector<int> none;
    QTest::newRow("one row, header first")
        << QVector<int>{2} << none << -1 << false << false << header + two;
    QTest::newRow("rows in the view's order, not the selection's")
        << QVector<int>{3, 1, 2} << none << -1 << false << false << header + one + two + three;
    // Sorting "#" descending shows 3, 2, 1, so selected rows 1 and 3 come out as three, then one.
    QTest::newRow("sorted view: its order")
        << QVector<int>{1, 3} << none << -1 << true << false << header + three + one;
    QTest::newRow("hidden row left out")
        << QVector<int>{1, 2, 3} << QVector<int>{2} << -1 << false << false << header + one + three;
    QTest::newRow("hidden column left out")
        << QVector<int>{1} << none << 1 << false << false
        << QStringLiteral("#\tUser\tEvent\n1\tUser 07\tBolt open\n");
    // moveSection(3, 1) shows Event second while it stays logical column 3; the copied fields
    // follow the visual order.
    QTest::newRow("moved column where it shows")
        << QVector<int>{2} << none << -1 << false << true
        << QStringLiteral("#\tEvent\tDate\tUser\n2\tValid code\t21/03/2021 10.29.00\tUser 07\n");
    QTest::newRow("nothing selected") << none << none << -1 << false << false << QString();
    // A selected row that is hidden counts as nothing, giving the same empty text as no selection
    // at all.
    QTest::newRow("only hidden rows selected")
        << QVector<int>{3} << QVector<int>{3} << -1 << false << false << QString();
}

void TestTableCopy::selectedText()
{
    QFETCH(QVector<int>, selected);
    QFETCH(QVector<int>, hiddenRows);
    QFETCH(int, hiddenColumn);
    QFETCH(bool, sortedDown);
    QFETCH(bool, eventMovedLeft);
    QFETCH(QString, text);
    auto table = eventsTable();
    // Sorting comes before hiding and selecting because rowOf finds rows by their place after the
    // sort.
    if (sortedDown)
        table->sortItems(0, Qt::DescendingOrder);
    if (eventMovedLeft)
        table->horizontalHeader()->moveSection(3, 1);
    if (hiddenColumn >= 0)
        table->setColumnHidden(hiddenColumn, true);
    for (const int number : hiddenRows)
        table->setRowHidden(rowOf(*table, number), true);
    select(*table, selected);
    QCOMPARE(TableCopy::selectedText(table.get()), text);
}

// Ctrl+C on the table and Copy in its context menu put the same text on the clipboard.
void TestTableCopy::copyKeysAndMenu()
{
    auto table = eventsTable();
    auto* copy = new TableCopy(table.get());
    QAction* action = copy->action();
    QCOMPARE(action->text(), QStringLiteral("&Copy"));
    QCOMPARE(action->shortcut(), QKeySequence(QKeySequence::Copy));
    QVERIFY(table->actions().contains(action));
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);

    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    action->trigger(); // nothing selected: the clipboard keeps what it had
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    select(*table, {1, 3});
    action->trigger();
    QCOMPARE(clipboard->text(), header + one + three);

    // The clipboard is reset first so the comparison proves this second copy. The window must be
    // active and the table focused before the key sequence reaches the action's shortcut.
    clipboard->setText(QStringLiteral("before"));
    table->show();
    table->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(table.get()));
    table->setFocus();
    QTest::keySequence(table.get(), QKeySequence::Copy);
    QCOMPARE(clipboard->text(), header + one + three);
}

QTEST_MAIN(TestTableCopy)
#include "tst_tablecopy.moc"
