/*
 * Tests the filter widgets over an event table: QCheckList, a combo of check boxes whose read-only
 * face sums up the checks; ColumnAlignedLayout, which places one widget over each header section;
 * and FilterBar, which builds filters aligned to the columns, fills them from the table's cells
 * and hides rows when Set is clicked. Checks are written straight into the check model as
 * Qt::CheckState integers (0 unchecked, 1 partial, 2 checked), so most tests drive a list without
 * opening its popup. The layout and bar tests share a window whose table sits to the right of the
 * filter container, so header and widget positions differ by a nonzero offset.
 */
#include "widgets/ColumnAlignedLayout.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"
#include "widgets/QCheckList.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Writes a check state straight into the item's Qt::CheckStateRole, as a click would; the list
// must react to this model change alone, as faceTexts shows through the face and the signal.
void setState(QCheckList& list, int row, int state)
{
    list.checkModel()->item(row)->setData(state, Qt::CheckStateRole);
}

// Reads the raw check-state role back as an int, so a value that is not a number reads as 0.
int stateOf(const QCheckList& list, int row)
{
    return list.checkModel()->item(row)->data(Qt::CheckStateRole).toInt();
}

// A window with a filter container above a seven-column table, indented so that the header
// does not start where the container does.
struct Window
{
    QWidget top;
    QWidget* container = new QWidget;
    QTableWidget* table = new QTableWidget(0, 7);

    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(container);
        auto* indent = new QHBoxLayout;
        // The 23-pixel spacing shifts the table and its header right of the container, which makes
        // delta() nonzero, so a layout that ignored the offset would fail sectionSpan.
        indent->addSpacing(23);
        indent->addWidget(table);
        layout->addLayout(indent);
        // Per-pixel scrolling makes the scroll bar value a pixel offset, so setting it to 60 moves
        // the sections exactly 60 pixels in barFollowsResizeAndScroll.
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        top.resize(900, 400);
    }

    // Horizontal distance in global coordinates from the container's left edge to the header's:
    // the shift a widget placed in container coordinates needs to sit over a section.
    int delta() const
    {
        return table->horizontalHeader()->mapToGlobal(QPoint(0, 0)).x() -
               container->mapToGlobal(QPoint(0, 0)).x();
    }

    // Appends a row and fills one item per given cell from column 0; columns beyond the list get
    // no item.
    void addRow(const QStringList& cells)
    {
        const int row = table->rowCount();
        table->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            table->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
};

// Joins the indices of the rows that are not hidden, e.g. rows 0 and 2 give "02"; these tables
// have at most four rows, so each index is one digit.
QString visibleRows(const QTableWidget* table)
{
    QString rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (!table->isRowHidden(r))
            rows += QString::number(r);
    }
    return rows;
}

} // namespace

class TestFilterWidgets : public QObject
{
    Q_OBJECT

private slots:
    void emptyListIsUndetermined();
    void faceTexts_data();
    void faceTexts();
    void rowsAsAppended();
    void pressToggles_data();
    void pressToggles();
    void clickOnCheckBoxTogglesOnce();
    void faceOpensPopupAndStaysUnselected();
    void clearEmptiesAndRefreshes();
    void sectionSpan();
    void countMismatchKeepsPlainLayout();
    void barFollowsResizeAndScroll();
    void barSetAndReset();
    void rebuildTwice();
    void alarmsOnlyAndNames_data();
    void alarmsOnlyAndNames();
};

void TestFilterWidgets::emptyListIsUndetermined()
{
    QCheckList list;
    // An empty list reports overall 3, the same value the mixed cases give, and its face stays
    // empty until an undetermined text is set, which then shows at once.
    QCOMPARE(list.overallState(), 3);
    QCOMPARE(list.lineEdit()->text(), QString());
    list.setTextWhenUndetermined(QStringLiteral("?"));
    QCOMPARE(list.lineEdit()->text(), QStringLiteral("?"));
    QVERIFY(list.checkedTexts().isEmpty());
}

void TestFilterWidgets::faceTexts_data()
{
    QTest::addColumn<QVector<int>>("states");
    QTest::addColumn<int>("overall");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("checked");

    // Per row: the three states, the overall state, the face and the checked texts. None checked
    // shows the none text, all checked the all text, some checked joins their texts with ", ", and
    // one partial item makes the whole 3 while checkedTexts still lists only fully checked items.
    QTest::newRow("none") << QVector<int>{0, 0, 0} << 0 << "none" << QStringList();
    QTest::newRow("first and third")
        << QVector<int>{2, 0, 2} << 1 << "a, c" << QStringList{"a", "c"};
    QTest::newRow("all") << QVector<int>{2, 2, 2} << 2 << "all" << QStringList{"a", "b", "c"};
    QTest::newRow("partial row") << QVector<int>{2, 1, 0} << 3 << "mixed" << QStringList{"a"};
}

void TestFilterWidgets::faceTexts()
{
    QFETCH(QVector<int>, states);
    QFETCH(int, overall);
    QFETCH(QString, face);
    QFETCH(QStringList, checked);

    QCheckList list;
    list.setTextWhenNone(QStringLiteral("none"));
    list.setTextWhenAll(QStringLiteral("all"));
    list.setTextWhenUndetermined(QStringLiteral("mixed"));
    // All three items start partially checked, so every data row changes item 0 and the spy,
    // created after this, must see at least one signal.
    list.appendValues({"a", "b", "c"}, false, Qt::PartiallyChecked);
    QSignalSpy spy(&list, &QCheckList::globalCheckStateChanged);
    for (int row = 0; row < states.size(); ++row)
        setState(list, row, states.at(row));

    QCOMPARE(list.overallState(), overall);
    QCOMPARE(list.lineEdit()->text(), face);
    QCOMPARE(list.checkedTexts(), checked);
    QVERIFY(!spy.isEmpty());
    // The last signal must carry the final overall state, not an intermediate one from an earlier
    // setState.
    QCOMPARE(spy.last().at(0).toInt(), overall);
}

void TestFilterWidgets::rowsAsAppended()
{
    QCheckList list;
    // The second argument is stored in Qt::UserRole + 1, checked below as false, and the third is
    // the starting check state.
    list.appendValue(QStringLiteral("21/03/2021"), false, Qt::Unchecked);
    list.appendValue(QStringLiteral("22/03/2021"), false, Qt::Checked);
    const QStandardItem* item = list.checkModel()->item(0);
    QCOMPARE(list.count(), 2);
    QCOMPARE(int(item->flags()), 48);
    QCOMPARE(item->data(Qt::UserRole + 1), QVariant(false));
    QCOMPARE(item->data(Qt::CheckStateRole).toInt(), 0);
    // Only the one checked value appears on the face.
    QCOMPARE(list.lineEdit()->text(), QStringLiteral("22/03/2021"));

    // A state that is not a number counts as not checked and makes the whole undetermined.
    list.checkModel()->item(1)->setData(QStringLiteral("yes"), Qt::CheckStateRole);
    QVERIFY(list.checkedTexts().isEmpty());
    QCOMPARE(list.overallState(), 3);
}

void TestFilterWidgets::pressToggles_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // A press unchecks a checked item and checks any other, partial included; row 0 must stay
    // untouched.
    QTest::newRow("checked") << 2 << 0;
    QTest::newRow("unchecked") << 0 << 2;
    QTest::newRow("partial") << 1 << 2;
}

void TestFilterWidgets::pressToggles()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QCheckList list;
    list.appendValues({"a", "b"}, false, Qt::Unchecked);
    setState(list, 1, before);
    // on_itemPressed takes a model index directly, so no view or popup is needed.
    list.on_itemPressed(list.checkModel()->index(1, 0));
    QCOMPARE(stateOf(list, 1), after);
    QCOMPARE(stateOf(list, 0), 0);
}

void TestFilterWidgets::clickOnCheckBoxTogglesOnce()
{
    QWidget top;
    auto* list = new QCheckList(&top);
    list->appendValues({"alpha", "beta"}, false, Qt::Unchecked);
    top.resize(300, 100);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    list->showPopup();
    QAbstractItemView* view = list->view();
    QTRY_VERIFY(view->isVisible());

    // Wherever the style draws the box in the row, one click is one toggle.
    const QRect row = view->visualRect(list->checkModel()->index(0, 0));
    QVERIFY(row.isValid());
    int expected = 0;
    // Clicks every 3 pixels over the first 40 pixels of row 0, or up to its right edge, so that
    // both the box and the text after it are hit; each click must flip the state between 0 and 2.
    for (int x = row.left() + 2; x < row.left() + 40 && x < row.right(); x += 3) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(x, row.center().y()));
        expected = expected == 2 ? 0 : 2;
        QCOMPARE(stateOf(*list, 0), expected);
        QVERIFY(view->isVisible()); // the popup stays open for more picks
    }
    // The second row was never clicked and stays unchecked.
    QCOMPARE(stateOf(*list, 1), 0);
}

void TestFilterWidgets::faceOpensPopupAndStaysUnselected()
{
    QWidget top;
    auto* list = new QCheckList(&top);
    list->appendValues({"a", "b", "c"}, false, Qt::Unchecked);
    setState(*list, 0, 2);
    top.resize(300, 100);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));

    // The face refuses both selection and typing: selectAll selects nothing and the key leaves the
    // checked text "a" as it is.
    QVERIFY(list->lineEdit()->isReadOnly());
    list->lineEdit()->selectAll();
    QVERIFY(!list->lineEdit()->hasSelectedText());
    QTest::keyClicks(list->lineEdit(), QStringLiteral("x"));
    QCOMPARE(list->lineEdit()->text(), QStringLiteral("a"));

    // The list opens when the click ends, so that the release cannot close it again.
    QVERIFY(!list->view()->isVisible());
    QTest::mousePress(list->lineEdit(), Qt::LeftButton);
    QVERIFY(!list->view()->isVisible());
    QTest::mouseRelease(list->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(list->view()->isVisible());
}

void TestFilterWidgets::clearEmptiesAndRefreshes()
{
    QCheckList list;
    list.appendValues({"a", "b", "c"}, false, Qt::Unchecked);
    setState(list, 1, 2);
    QCOMPARE(list.lineEdit()->text(), QStringLiteral("b"));
    // clear() removes every item and refreshes the face at once, back to the empty-list state of
    // overall 3 and no text.
    list.clear();
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.overallState(), 3);
    QCOMPARE(list.lineEdit()->text(), QString());

    list.appendValues({"x", "y"}, false, Qt::Checked);
    // setAllCheckStates overrides the Checked state given on append, giving overall 0.
    list.setAllCheckStates(Qt::Unchecked);
    QVERIFY(list.checkedTexts().isEmpty());
    QCOMPARE(list.overallState(), 0);
}

void TestFilterWidgets::sectionSpan()
{
    Window w;
    auto* layout = new ColumnAlignedLayout(w.container);
    QVector<QWidget*> items;
    for (int i = 0; i < 7; ++i) {
        items.append(new QWidget);
        layout->addWidget(items.last());
    }
    // Seven widgets for seven sections, so each widget is aligned to its section.
    layout->setHeader(w.table->horizontalHeader());
    w.top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));

    QHeaderView* header = w.table->horizontalHeader();
    // Section 0 is 40 wide and section 1 is 100 wide, so section 1 starts at viewport x 40.
    header->resizeSection(0, 40);
    header->resizeSection(1, 100);
    QCOMPARE(header->sectionViewportPosition(1), 40);

    // invalidate then setGeometry makes the layout recompute now, without waiting for the event
    // loop after the section resizes.
    layout->invalidate();
    layout->setGeometry(w.container->rect());
    const int delta = w.delta();
    QVERIFY(delta != 0);
    // Each widget is inset 15 pixels on both sides of its section: section 1 spans 40..139, so its
    // widget runs from 55 to 139-15 = 124, and section 0 gives left 15 and width 40-30 = 10, all
    // shifted by delta.
    QCOMPARE(items.at(1)->geometry().left(), delta + 55);
    QCOMPARE(items.at(1)->geometry().right(), delta + 124);
    QCOMPARE(items.at(0)->geometry().left(), delta + 15);
    QCOMPARE(items.at(0)->geometry().width(), 10);
}

void TestFilterWidgets::countMismatchKeepsPlainLayout()
{
    Window w;
    auto* aligned = new ColumnAlignedLayout(w.container);
    auto* twin = new QWidget(&w.top); // a child, so it gets the same style margins
    auto* plain = new QHBoxLayout(twin);
    for (int i = 0; i < 6; ++i) {
        aligned->addWidget(new QWidget);
        plain->addWidget(new QWidget);
    }
    aligned->setHeader(w.table->horizontalHeader()); // seven sections
    w.top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));

    // One fixed rectangle for both layouts, so their item geometries are compared on the same
    // input.
    const QRect rect(0, 0, 700, 40);
    aligned->invalidate();
    aligned->setGeometry(rect);
    plain->setGeometry(rect);
    // Six widgets against seven sections: the aligned layout must place each item exactly where a
    // plain QHBoxLayout would.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(aligned->itemAt(i)->geometry(), plain->itemAt(i)->geometry());
}

void TestFilterWidgets::barFollowsResizeAndScroll()
{
    Window w;
    FilterBar bar(w.container, w.table);
    bar.build();
    w.top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));

    QHeaderView* header = w.table->horizontalHeader();
    // The left of a filter over a section: container-to-header offset plus the section's viewport
    // position plus the 15-pixel inset.
    const auto expectedLeft = [&](int section) {
        return w.delta() + header->sectionViewportPosition(section) + 15;
    };
    // QTRY waits for the layout, which follows the header through the event loop after show and
    // after each change.
    QTRY_COMPARE(bar.dateFilter()->geometry().left(), expectedLeft(2));

    header->resizeSection(2, 200);
    // A 200-wide section less 15 on each side gives 170, and the widening also pushes the user
    // filter over section 4 to the right.
    QTRY_COMPARE(bar.dateFilter()->geometry().width(), 170);
    QTRY_COMPARE(bar.userFilter()->geometry().left(), expectedLeft(4));

    // Make the columns wider than the view, then scroll sideways.
    for (int c = 0; c < 7; ++c)
        header->resizeSection(c, 250);
    // Seven 250-pixel sections exceed the 900-pixel window, so the scroll range must grow past the
    // 60 pixels used next.
    QTRY_VERIFY(w.table->horizontalScrollBar()->maximum() > 60);
    const int before = bar.eventIdFilter()->geometry().left();
    w.table->horizontalScrollBar()->setValue(60);
    // The filter moves left by the same 60 pixels as the section and still matches expectedLeft.
    QTRY_COMPARE(bar.eventIdFilter()->geometry().left(), before - 60);
    QCOMPARE(bar.eventIdFilter()->geometry().left(), expectedLeft(6));
}

void TestFilterWidgets::barSetAndReset()
{
    Window w;
    w.addRow({"1", "Lock", "21/03/2021 10.00.00", "", "User 01", "Valid code", "10"});
    w.addRow({"2", "Lock", "21/03/2021 09.00.00", "", "User 02", "Valid code", "10"});
    w.addRow({"3", "Lock", "22/03/2021 08.00.00", "", "User 01", "Opening", "20"});
    w.addRow({"4", "Lock", "", "", "User 02", "Time changed", "226"});
    FilterBar bar(w.container, w.table);
    bar.build();
    bar.rebuildLists();

    // The two times on 21/03 fall into one date item, and the row without a date adds an empty
    // item of its own, last: three dates; users, event names and ids hold their distinct values.
    QCOMPARE(bar.dateFilter()->count(), 3);
    QCOMPARE(bar.userFilter()->count(), 2);
    QCOMPARE(bar.eventNameFilter()->count(), 3);
    QCOMPARE(bar.eventIdFilter()->count(), 3);
    QCOMPARE(bar.dateFilter()->itemText(2), QString());

    // Checking alone changes nothing; Set applies.
    setState(*bar.dateFilter(), 0, 2);
    setState(*bar.dateFilter(), 1, 2);
    QCOMPARE(visibleRows(w.table), QStringLiteral("0123"));
    // Set hides every row whose date is not checked, here row 3 with no date.
    bar.setFilterButton()->click();
    QCOMPARE(visibleRows(w.table), QStringLiteral("012"));
    setState(*bar.userFilter(), 0, 2);
    bar.setFilterButton()->click();
    // Checks in different lists must all hold: the first user keeps only rows 0 and 2 of the rows
    // the dates left.
    QCOMPARE(visibleRows(w.table), QStringLiteral("02"));

    // Reset shows every row and unchecks the lists.
    bar.resetFilterButton()->click();
    QCOMPARE(visibleRows(w.table), QStringLiteral("0123"));
    QVERIFY(bar.dateFilter()->checkedTexts().isEmpty());
    QVERIFY(bar.userFilter()->checkedTexts().isEmpty());

    // A refill clears the filter.
    setState(*bar.eventIdFilter(), 2, 2);
    bar.setFilterButton()->click();
    QCOMPARE(visibleRows(w.table), QStringLiteral("3"));
    // rebuildLists refills the lists from the table and drops the applied filter.
    bar.rebuildLists();
    QCOMPARE(visibleRows(w.table), QStringLiteral("0123"));
    QVERIFY(bar.eventIdFilter()->checkedTexts().isEmpty());
}

void TestFilterWidgets::rebuildTwice()
{
    Window w;
    FilterBar bar(w.container, w.table);
    bar.build();
    // QPointer turns null once its object is deleted, so a second build() must delete the previous
    // button and layout.
    QPointer<QPushButton> oldSet = bar.setFilterButton();
    QPointer<ColumnAlignedLayout> oldLayout = bar.filterLayout();
    bar.build();
    QVERIFY(oldSet.isNull());
    QVERIFY(oldLayout.isNull());
    // The new layout is installed on the container, again with seven items aligned to the same
    // header, and the buttons carry their labels.
    QCOMPARE(w.container->layout(), bar.filterLayout());
    QCOMPARE(bar.filterLayout()->count(), 7);
    QCOMPARE(bar.filterLayout()->header(), w.table->horizontalHeader());
    QCOMPARE(bar.setFilterButton()->text(), QStringLiteral("Set"));
    QCOMPARE(bar.resetFilterButton()->text(), QStringLiteral("Reset"));
}

void TestFilterWidgets::alarmsOnlyAndNames_data()
{
    QTest::addColumn<bool>("alarmsOnly");
    QTest::addColumn<QStringList>("names"); // checked in the Name list
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("visible");
    // Rows 1 and 3 are alarms; Anna owns rows 0 and 1, Bob row 2, and row 3 has an empty name, its
    // own item in the list. "08.00" matches only row 2, which is no alarm, and "anna" finds rows 0
    // and 1, so the search covers the name column without regard to case.
    QTest::newRow("nothing chosen") << false << QStringList() << QString() << "0123";
    QTest::newRow("alarms only") << true << QStringList() << QString() << "13";
    QTest::newRow("alarms of Anna") << true << QStringList{"Anna"} << QString() << "1";
    QTest::newRow("names") << false << QStringList{"Anna", ""} << QString() << "013";
    QTest::newRow("one name") << false << QStringList{"Bob"} << QString() << "2";
    QTest::newRow("alarms and search") << true << QStringList() << "08.00"
                                       << "";
    QTest::newRow("name searched") << false << QStringList() << "anna"
                                   << "01";
}

// "Alarms only" keeps the marked rows, with the Name list and the search; Reset lets go of all.
void TestFilterWidgets::alarmsOnlyAndNames()
{
    QFETCH(bool, alarmsOnly);
    QFETCH(QStringList, names);
    QFETCH(QString, search);
    QFETCH(QString, visible);

    Window w;
    // The eighth column holds the name, and the bar built after this adds a filter for it (eight
    // layout items).
    w.table->setColumnCount(8);
    w.addRow({"1", "Lock", "21/03/2021 10.00.00", "", "User 01", "Valid code", "10", "Anna"});
    w.addRow({"2", "Lock", "21/03/2021 09.00.00", "", "User 01", "Wrong try", "245", "Anna"});
    w.addRow({"3", "Lock", "22/03/2021 08.00.00", "", "User 02", "Opening", "20", "Bob"});
    w.addRow({"4", "Lock", "", "", "User 09", "Factory reset", "255", ""});
    // The checks below show the alarm text as the tooltip of the column 3 item and an icon on the
    // column 5 item, and none on unmarked row 0.
    EventMarks::markRow(w.table, 1, QStringLiteral("Alarm: wrong codes"), 5);
    EventMarks::markRow(w.table, 3, QStringLiteral("Alarm: tampering"), 5);
    SearchBar searchBar;
    FilterBar bar(w.container, w.table);
    bar.build();
    bar.attachSearch(&searchBar);
    bar.rebuildLists();
    QCOMPARE(bar.filterLayout()->count(), 8);
    QCOMPARE(bar.nameFilter()->count(), 3); // "", Anna, Bob
    QCOMPARE(w.table->item(1, 3)->toolTip(), QStringLiteral("Alarm: wrong codes"));
    QVERIFY(!w.table->item(1, 5)->icon().isNull());
    QVERIFY(w.table->item(0, 5)->icon().isNull());

    for (int i = 0; i < bar.nameFilter()->count(); ++i) {
        if (names.contains(bar.nameFilter()->itemText(i)))
            setState(*bar.nameFilter(), i, 2);
    }
    // Set applies the Name checks; the search text and Alarms only then take effect without
    // another Set.
    bar.setFilterButton()->click();
    searchBar.searchEdit()->setText(search);
    if (alarmsOnly)
        bar.alarmsOnlyButton()->click();
    QCOMPARE(visibleRows(w.table), visible);

    // Reset also releases Alarms only and the search, so all four rows show again.
    bar.resetFilterButton()->click();
    QVERIFY(!bar.alarmsOnlyButton()->isChecked());
    QCOMPARE(visibleRows(w.table), QStringLiteral("0123"));
}

QTEST_MAIN(TestFilterWidgets)
#include "tst_filterwidgets.moc"
