/*
 * Tests SearchBar, the text and day-range search over the events table, alone and together with
 * FilterBar. The Window helper fills a seven-column table from five fixed events, then builds the
 * filter bar, attaches the search bar and fills the lists. Typing in the search or picking a day
 * hides rows at once, the count label shows how many events remain of all of them, and the
 * filter's Reset clears the search as well. A header sort is checked to keep the same events
 * shown.
 */
#include "widgets/SearchBar.h"

#include "audit/AuditTime.h"
#include "widgets/FilterBar.h"
#include "widgets/QCheckList.h"
#include "widgets/SortKeyItem.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

struct Row
{
    const char* device;
    QDateTime time; // invalid: no time
    const char* user;
    int userNumber;
    const char* event;
    int code;
};

// Five events as the window shows them: the date and user cells keyed by time and number.
const Row rows[] = {
    {"Lock", QDateTime(QDate(2021, 3, 21), QTime(10, 0), Qt::UTC), "User 01", 1, "Valid code", 10},
    {"Lock", QDateTime(QDate(2021, 3, 21), QTime(9, 0), Qt::UTC), "User 02", 2, "Valid code", 10},
    {"Lock", QDateTime(QDate(2021, 3, 22), QTime(8, 0), Qt::UTC), "User 01", 1, "Bolt open", 5},
    {"Keypad", QDateTime(QDate(2021, 3, 24), QTime(23, 59, 59), Qt::UTC), "User 12", 12,
     "Bolt open", 5},
    {"Lock", QDateTime(), "Master", 0, "Time changed", 226},
};

// The events table and the filter bar over it, with the search bar attached.
struct Window
{
    QWidget top;
    QWidget* container = new QWidget;
    QTableWidget* table = new QTableWidget(0, 7);
    SearchBar* search = new SearchBar;
    FilterBar bar{container, table};

    Window()
    {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(container);
        layout->addWidget(search);
        layout->addWidget(table);
        // Row r shows r+1 in column 0, which visibleRows reads, so these numbers stay tied to
        // their events after a sort.
        table->setRowCount(int(std::size(rows)));
        for (int r = 0; r < table->rowCount(); ++r) {
            const Row& row = rows[r];
            // Seconds from auditEpoch() to the event, 0 for the event without a time; the date
            // cell's text is dd/MM/yyyy HH.mm.ss, or empty when there is no time.
            const qint64 time = row.time.isValid() ? auditEpoch().secsTo(row.time) : 0;
            const QString date = row.time.isValid()
                                     ? row.time.toString(QStringLiteral("dd/MM/yyyy HH.mm.ss"))
                                     : QString();
            table->setItem(r, 0, new SortKeyItem(QString::number(r + 1), r, r));
            table->setItem(r, 1, new SortKeyItem(QString::fromLatin1(row.device), r));
            table->setItem(r, 2, new SortKeyItem(date, time, r));
            table->setItem(r, 3, new SortKeyItem(QString(), r));
            table->setItem(r, 4, new SortKeyItem(QString::fromLatin1(row.user), row.userNumber, r));
            table->setItem(r, 5, new SortKeyItem(QString::fromLatin1(row.event), r));
            table->setItem(r, 6, new SortKeyItem(QString::number(row.code), row.code, r));
        }
        // Runs only after every cell is set, so the lists and the search's day range cover all
        // five events.
        bar.build();
        bar.attachSearch(search);
        bar.rebuildLists();
    }

    // Concatenates the column 0 texts of shown rows in current table order, e.g. "21" once a sort
    // puts event 2 above event 1.
    QString visibleRows() const
    {
        QString shown;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (!table->isRowHidden(r))
                shown += table->item(r, 0)->text();
        }
        return shown;
    }

    // Empty while the label is hidden, so one string compare tells a hidden count from a shown
    // one.
    QString count() const { return search->countLabel()->isHidden() ? QString() : countText(); }
    QString countText() const { return search->countLabel()->text(); }
};

void setEnd(QDateEdit* edit, const QDate& day)
{
    // An invalid day sets the edit's minimum date, which these tests use to leave that end open.
    edit->setDate(day.isValid() ? day : edit->minimumDate());
}

} // namespace

class TestSearchBar : public QObject
{
    Q_OBJECT

private slots:
    void clearedState();
    void choicesAndSignal();
    void daysOfTheAudit();
    void count_data();
    void count();
    void narrows_data();
    void narrows();
    void withFilterSetAndReset();
    void sortKeepsTheNarrowing();
};

void TestSearchBar::clearedState()
{
    SearchBar bar;
    // A new bar is inactive, with no text and no days, a hidden count and "any" in both date
    // edits.
    QVERIFY(!bar.isActive());
    QVERIFY(bar.text().isEmpty());
    QVERIFY(!bar.from().isValid());
    QVERIFY(!bar.to().isValid());
    QVERIFY(bar.countLabel()->isHidden());
    QCOMPARE(bar.fromEdit()->text(), QStringLiteral("any"));
    QCOMPARE(bar.toEdit()->text(), QStringLiteral("any"));

    // With text and both ends set the bar is active.
    bar.setDays(QDate(2021, 3, 20), QDate(2021, 3, 24));
    bar.searchEdit()->setText(QStringLiteral("bolt"));
    bar.fromEdit()->setDate(QDate(2021, 3, 21));
    bar.toEdit()->setDate(QDate(2021, 3, 23));
    QVERIFY(bar.isActive());
    QSignalSpy changed(&bar, &SearchBar::changed);
    bar.clear();
    QCOMPARE(changed.count(), 0); // the caller applies the cleared state itself
    QVERIFY(!bar.isActive());
    QVERIFY(bar.searchEdit()->text().isEmpty());
    QVERIFY(!bar.from().isValid());
    QVERIFY(!bar.to().isValid());
    QCOMPARE(bar.fromEdit()->text(), QStringLiteral("any"));
    QCOMPARE(bar.toEdit()->text(), QStringLiteral("any"));
}

void TestSearchBar::choicesAndSignal()
{
    SearchBar bar;
    bar.setDays(QDate(2021, 3, 20), QDate(2021, 3, 24));
    QSignalSpy changed(&bar, &SearchBar::changed);
    QTest::keyClicks(bar.searchEdit(), QStringLiteral(" ab "));
    QCOMPARE(changed.count(), 4); // every keystroke
    // text() returns the trimmed input: the spaces count as keystrokes but not as search text.
    QCOMPARE(bar.text(), QStringLiteral("ab"));
    QVERIFY(bar.isActive());
    bar.searchEdit()->setText(QStringLiteral("   "));
    QVERIFY(bar.text().isEmpty());
    QVERIFY(!bar.isActive()); // blanks search nothing

    // One step up of the day from "any" reaches the audit's first day.
    changed.clear();
    bar.fromEdit()->setCurrentSection(QDateTimeEdit::DaySection);
    bar.fromEdit()->stepUp();
    QCOMPARE(bar.from(), QDate(2021, 3, 20));
    QCOMPARE(changed.count(), 1);
    QVERIFY(bar.isActive());
    bar.fromEdit()->setCurrentSection(QDateTimeEdit::DaySection);
    // Stepping back down from the first day returns to "any", an invalid from(); a to end alone
    // still makes the bar active.
    bar.fromEdit()->stepDown();
    QVERIFY(!bar.from().isValid());
    bar.toEdit()->setDate(QDate(2021, 3, 22));
    QCOMPARE(bar.to(), QDate(2021, 3, 22));
    QVERIFY(!bar.from().isValid());
    QVERIFY(bar.isActive());
}

// Another audit's days: open ends stay open, a kept end outside moves to the nearest day, and
// days that cannot be an audit's are ignored.
void TestSearchBar::daysOfTheAudit()
{
    SearchBar bar;
    bar.setDays(QDate(2021, 3, 20), QDate(2021, 3, 24));
    bar.fromEdit()->setDate(QDate(2021, 3, 21));
    QSignalSpy changed(&bar, &SearchBar::changed);
    // New days emit nothing; the kept from day 21/03/2021 lies before the new range and moves to
    // its first day, while the open to end stays open under the new maximum.
    bar.setDays(QDate(2022, 1, 10), QDate(2022, 1, 12));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(bar.from(), QDate(2022, 1, 10));
    QVERIFY(!bar.to().isValid());
    QCOMPARE(bar.toEdit()->maximumDate(), QDate(2022, 1, 12));
    // An invalid first day, a first day after the last, and the 1999 to 2023 range all leave
    // from() and the maximum as they were.
    bar.setDays(QDate(), QDate(2022, 1, 12));
    bar.setDays(QDate(2023, 1, 12), QDate(2023, 1, 10));
    bar.setDays(QDate(1999, 1, 12), QDate(2023, 1, 10));
    QCOMPARE(bar.from(), QDate(2022, 1, 10));
    QCOMPARE(bar.toEdit()->maximumDate(), QDate(2022, 1, 12));
}

void TestSearchBar::count_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("narrowed");
    QTest::addColumn<QString>("text");
    QTest::newRow("narrowed") << 12 << 5600 << true << "12 of 5600 events shown";
    QTest::newRow("none left") << 0 << 40 << true << "0 of 40 events shown";
    QTest::newRow("narrowed to all") << 40 << 40 << true << "40 of 40 events shown";
    QTest::newRow("nothing narrows") << 40 << 40 << false << "";
}

void TestSearchBar::count()
{
    QFETCH(int, shown);
    QFETCH(int, total);
    QFETCH(bool, narrowed);
    QFETCH(QString, text);
    SearchBar bar;
    // A narrowed count is shown first, so each row checks that the next call rewrites it, or hides
    // it when nothing narrows; 40 of 40 still shows when narrowed.
    bar.showCount(3, 4, true);
    bar.showCount(shown, total, narrowed);
    QCOMPARE(!bar.countLabel()->isHidden(), narrowed);
    if (narrowed)
        QCOMPARE(bar.countLabel()->text(), text);
}

void TestSearchBar::narrows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("count");

    const QDate any;
    // Text is trimmed and matched without regard to case against the device, user and event
    // columns: "  user 0 " finds events 1 to 3. Both day ends include their day, the to day up to
    // 23:59:59 (event 4); the event without a time never passes a set end, and a from after the to
    // leaves nothing.
    QTest::newRow("nothing") << "" << any << any << "12345"
                             << "";
    QTest::newRow("event text") << "valid" << any << any << "12"
                                << "2 of 5 events shown";
    QTest::newRow("any case") << "VALID CODE" << any << any << "12"
                              << "2 of 5 events shown";
    QTest::newRow("trimmed") << "  user 0 " << any << any << "123"
                             << "3 of 5 events shown";
    QTest::newRow("device column") << "keypad" << any << any << "4"
                                   << "1 of 5 events shown";
    QTest::newRow("no match") << "zzz" << any << any << ""
                              << "0 of 5 events shown";
    QTest::newRow("from a day") << "" << QDate(2021, 3, 22) << any << "34"
                                << "2 of 5 events shown";
    QTest::newRow("to a day") << "" << any << QDate(2021, 3, 21) << "12"
                              << "2 of 5 events shown";
    QTest::newRow("one day") << "" << QDate(2021, 3, 22) << QDate(2021, 3, 22) << "3"
                             << "1 of 5 events shown";
    QTest::newRow("to includes the whole day")
        << "" << QDate(2021, 3, 24) << QDate(2021, 3, 24) << "4"
        << "1 of 5 events shown";
    QTest::newRow("range and text") << "bolt" << QDate(2021, 3, 23) << any << "4"
                                    << "1 of 5 events shown";
    QTest::newRow("empty range") << "" << QDate(2021, 3, 23) << QDate(2021, 3, 22) << ""
                                 << "0 of 5 events shown";
}

void TestSearchBar::narrows()
{
    QFETCH(QString, text);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, shown);
    QFETCH(QString, count);
    Window w;
    // The edits run over the audit's days.
    QCOMPARE(w.search->fromEdit()->minimumDate(), QDate(2021, 3, 20));
    QCOMPARE(w.search->toEdit()->maximumDate(), QDate(2021, 3, 24));
    // keyClicks types key by key, so the rows update as they would for a user; an empty text types
    // nothing.
    QTest::keyClicks(w.search->searchEdit(), text);
    setEnd(w.search->fromEdit(), from);
    setEnd(w.search->toEdit(), to);
    QCOMPARE(w.visibleRows(), shown);
    QCOMPARE(w.count(), count);

    // Cleared through the filter's Reset: every row and no count.
    w.bar.resetFilter();
    QCOMPARE(w.visibleRows(), QStringLiteral("12345"));
    QCOMPARE(w.count(), QString());
    QVERIFY(!w.search->isActive());
}

// The filter's last Set and the search narrow together; the count counts what both leave.
void TestSearchBar::withFilterSetAndReset()
{
    Window w;
    QStandardItemModel* users = w.bar.userFilter()->checkModel();
    QCOMPARE(users->rowCount(), 4);
    // In the order of the user numbers.
    QCOMPARE(users->item(0)->text(), QStringLiteral("Master"));
    QCOMPARE(users->item(1)->text(), QStringLiteral("User 01"));
    QCOMPARE(users->item(3)->text(), QStringLiteral("User 12"));
    // User 01 keeps events 1 and 3; "bolt" narrows that to event 3, and clearing the search
    // returns to the filter's result alone.
    users->item(1)->setCheckState(Qt::Checked);
    w.bar.setFilter();
    QCOMPARE(w.visibleRows(), QStringLiteral("13"));
    QCOMPARE(w.count(), QStringLiteral("2 of 5 events shown"));
    QTest::keyClicks(w.search->searchEdit(), QStringLiteral("bolt"));
    QCOMPARE(w.visibleRows(), QStringLiteral("3"));
    QCOMPARE(w.count(), QStringLiteral("1 of 5 events shown"));
    w.search->searchEdit()->clear();
    QCOMPARE(w.visibleRows(), QStringLiteral("13"));
    w.bar.resetFilter();
    QCOMPARE(w.visibleRows(), QStringLiteral("12345"));
    QCOMPARE(w.count(), QString());
}

// A header sort moves the rows; the same events stay shown.
void TestSearchBar::sortKeepsTheNarrowing()
{
    Window w;
    enableHeaderSorting(w.table);
    // Items 1 and 2 are User 01 and User 02, so with the to end at 21/03 events 1 and 2 stay
    // shown.
    w.bar.userFilter()->checkModel()->item(1)->setCheckState(Qt::Checked);
    w.bar.userFilter()->checkModel()->item(2)->setCheckState(Qt::Checked);
    w.bar.setFilter();
    setEnd(w.search->toEdit(), QDate(2021, 3, 21));
    QCOMPARE(w.visibleRows(), QStringLiteral("12"));
    // By time, event 2 at 09:00 comes above event 1 at 10:00; by user number descending, User 02
    // comes above User 01, so the order stays "21" and no hidden row shows.
    w.table->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(w.visibleRows(), QStringLiteral("21"));
    w.table->sortByColumn(4, Qt::DescendingOrder);
    QCOMPARE(w.visibleRows(), QStringLiteral("21"));
    QCOMPARE(w.count(), QStringLiteral("2 of 5 events shown"));
    setEnd(w.search->toEdit(), QDate());
    // Opening the to end brings back event 3, the other User 01 event, shown after event 1.
    QCOMPARE(w.visibleRows(), QStringLiteral("213"));
}

QTEST_MAIN(TestSearchBar)
#include "tst_searchbar.moc"
