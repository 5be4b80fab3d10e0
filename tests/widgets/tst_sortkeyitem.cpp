#include "widgets/SortKeyItem.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace {

// One cell of the sorted column: its text and, where it has one, its key. The row's place in
// the audit is its place in the table's rows.
struct Cell
{
    QString text;
    qint64 key = -1; // -1: sorted by text
};

using Cells = QVector<Cell>;

// A table of the cells in one column, in the audit's order, with the audit's place beside
// each in a second column.
void fill(QTableWidget& table, const Cells& cells)
{
    table.setColumnCount(2);
    table.setRowCount(cells.size());
    for (int row = 0; row < cells.size(); ++row) {
        const Cell& cell = cells.at(row);
        table.setItem(row, 0, new SortKeyItem(QString::number(row), row, row));
        table.setItem(row, 1,
                      cell.key < 0 ? new SortKeyItem(cell.text, row)
                                   : new SortKeyItem(cell.text, cell.key, row));
    }
}

// The audit places of the rows, top to bottom.
QVector<int> placesShown(const QTableWidget& table)
{
    QVector<int> places;
    for (int row = 0; row < table.rowCount(); ++row)
        places.append(table.item(row, 0)->text().toInt());
    return places;
}

} // namespace

Q_DECLARE_METATYPE(Cells)

class TestSortKeyItem : public QObject
{
    Q_OBJECT

private slots:
    void headerSort_data();
    void headerSort();
    void clickTogglesAndKeepsTies();
    void pauseSortsOnceByTheHeader();
    void cloneKeepsKeys();
};

void TestSortKeyItem::headerSort_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QVector<int>>("ascending");
    QTest::addColumn<QVector<int>>("descending");

    // The text would put 01/12 before 15/11 and 02/01/2025 before both.
    QTest::newRow("dates as dates") << Cells{{"15/11/2024 17.42.10", 1000},
                                             {"01/12/2024 08.00.00", 2000},
                                             {"02/01/2025 09.30.00", 3000},
                                             {"14/11/2024 23.59.59", 999}}
                                    << QVector<int>{3, 0, 1, 2} << QVector<int>{2, 1, 0, 3};
    QTest::newRow("numbers as numbers")
        << Cells{{"10", 10}, {"9", 9}, {"100", 100}, {"245", 245}, {"1", 1}}
        << QVector<int>{4, 1, 0, 2, 3} << QVector<int>{3, 2, 0, 1, 4};
    QTest::newRow("equal keys keep the audit's order")
        << Cells{{"Bolt open", 5},
                 {"Valid code", 1},
                 {"Bolt open", 5},
                 {"Valid code", 1},
                 {"Bolt open", 5}}
        << QVector<int>{1, 3, 0, 2, 4} << QVector<int>{0, 2, 4, 1, 3};
    QTest::newRow("text without regard to case")
        << Cells{{"bolt open", -1}, {"Alarm", -1}, {"alarm", -1}, {"Bolt open", -1}, {"BOLT", -1}}
        << QVector<int>{1, 2, 4, 0, 3} << QVector<int>{0, 3, 4, 1, 2};
    QTest::newRow("empty texts first, in the audit's order")
        << Cells{{"User 02", -1}, {"", -1}, {"User 01", -1}, {"", -1}} << QVector<int>{1, 3, 2, 0}
        << QVector<int>{0, 2, 1, 3};
    QTest::newRow("all equal") << Cells{{"x", 7}, {"x", 7}, {"x", 7}} << QVector<int>{0, 1, 2}
                               << QVector<int>{0, 1, 2};
}

void TestSortKeyItem::headerSort()
{
    QFETCH(Cells, cells);
    QFETCH(QVector<int>, ascending);
    QFETCH(QVector<int>, descending);
    QTableWidget table;
    fill(table, cells);
    enableHeaderSorting(&table);
    QCOMPARE(placesShown(table), QVector<int>({0, 1, 2, 3, 4}).mid(0, cells.size()));
    table.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(placesShown(table), ascending);
    table.sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(placesShown(table), descending);
    // Back to the first column: the audit's order again.
    table.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(placesShown(table), QVector<int>({0, 1, 2, 3, 4}).mid(0, cells.size()));
}

// As a user does it: clicks on the header, which flip the order; ties stay in the audit's order
// whatever sort came before.
void TestSortKeyItem::clickTogglesAndKeepsTies()
{
    QTableWidget table;
    fill(table, Cells{{"b", 2}, {"a", 1}, {"b", 2}, {"a", 1}, {"c", 3}});
    enableHeaderSorting(&table);
    table.resize(400, 300);
    table.show();
    QHeaderView* header = table.horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    const QPoint second(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(header->sortIndicatorSection(), 1);
    QCOMPARE(placesShown(table), QVector<int>({1, 3, 0, 2, 4}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(placesShown(table), QVector<int>({4, 0, 2, 1, 3}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(placesShown(table), QVector<int>({1, 3, 0, 2, 4}));
}

// A refill under the pause stays in the fill order until the pause ends, then takes the
// header's sort at once.
void TestSortKeyItem::pauseSortsOnceByTheHeader()
{
    QTableWidget table;
    fill(table, Cells{{"b", 2}, {"a", 1}, {"c", 3}});
    enableHeaderSorting(&table);
    table.sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(placesShown(table), QVector<int>({2, 0, 1}));
    {
        const SortingPause pause(&table);
        QVERIFY(!table.isSortingEnabled());
        fill(table, Cells{{"b", 2}, {"a", 1}, {"c", 3}, {"d", 4}});
        QCOMPARE(placesShown(table), QVector<int>({0, 1, 2, 3}));
    }
    QVERIFY(table.isSortingEnabled());
    QCOMPARE(placesShown(table), QVector<int>({3, 2, 0, 1}));

    // A table that never sorted stays as it was filled.
    QTableWidget plain;
    {
        const SortingPause pause(&plain);
        fill(plain, Cells{{"b", 2}, {"a", 1}});
    }
    QVERIFY(!plain.isSortingEnabled());
    QCOMPARE(placesShown(plain), QVector<int>({0, 1}));
}

void TestSortKeyItem::cloneKeepsKeys()
{
    const SortKeyItem keyed(QStringLiteral("9"), 9, 4);
    std::unique_ptr<QTableWidgetItem> copy(keyed.clone());
    QCOMPARE(copy->type(), SortKeyItem::itemType);
    const auto* item = static_cast<const SortKeyItem*>(copy.get());
    QVERIFY(item->hasKey());
    QCOMPARE(item->key(), qint64(9));
    QCOMPARE(item->tie(), qint64(4));
    QCOMPARE(item->text(), QStringLiteral("9"));
    const SortKeyItem byText(QStringLiteral("x"), 3);
    QVERIFY(!byText.hasKey());
    // Beside a plain cell it sorts as a plain cell does, by text.
    const QTableWidgetItem plain(QStringLiteral("10"));
    QVERIFY(!(keyed < plain));
}

QTEST_MAIN(TestSortKeyItem)
#include "tst_sortkeyitem.moc"
