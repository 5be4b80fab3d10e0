/*
 * Checks the event-log filter through three entry points. dateFilterValue reduces a date cell to
 * the part that is filtered on. collectFilterValues gathers each column's distinct values in order
 * of first appearance. matchFilter returns one shown flag per row for a FilterSelection. The
 * expectations show that any checked value in a column matches, that every column with checked
 * values must match, and that a column with nothing checked lets every row through.
 */
#include "audit/EventFilter.h"

#include <QtTest>

namespace {

// Date, User, Event, Event ID cells of a small table, top row first.
QVector<FilterRow> fixture()
{
    // Rows 0 and 1 share a date but not a time, so they give one date value. Row 4 has an empty
    // date cell, which becomes a value of its own: the empty string.
    return {
        filterRowFromCells("21/03/2021 10.00.00", "User 01", "Valid code", "10"),
        filterRowFromCells("21/03/2021 09.00.00", "User 02", "Valid code", "10"),
        filterRowFromCells("22/03/2021 08.00.00", "User 01", "Opening", "20"),
        filterRowFromCells("23/03/2021 07.00.00", "User 01", "Valid code", "10"),
        filterRowFromCells("", "User 02", "Time changed", "226"),
    };
}

// Joins the indexes of the shown rows, so flags {true, false, true} give "02". With the five-row
// fixture every index is one digit, so the string reads unambiguously.
QString shownRows(const QVector<bool>& shown)
{
    QString text;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i))
            text += QString::number(i);
    }
    return text;
}

} // namespace

class TestEventFilter : public QObject
{
    Q_OBJECT

private slots:
    void dateValue_data();
    void dateValue();
    void collectKeepsFirstAppearance();
    void conjunction_data();
    void conjunction();
    void largeLog();
};

void TestEventFilter::dateValue_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("value");
    QTest::newRow("day first") << "21/03/2021 10.00.00"
                               << "21/03/2021";
    QTest::newRow("12-hour") << "03/21/2021 10.00.00 AM"
                             << "03/21/2021";
    QTest::newRow("empty") << ""
                           << "";
    // A cell of blanks alone comes back unchanged, not trimmed to empty, whereas a leading blank
    // before a date is skipped.
    QTest::newRow("blanks only") << "  "
                                 << "  ";
    QTest::newRow("leading blank") << " 21/03/2021 10.00.00"
                                   << "21/03/2021";
}

void TestEventFilter::dateValue()
{
    QFETCH(QString, cell);
    QFETCH(QString, value);
    QCOMPARE(dateFilterValue(cell), value);
}

void TestEventFilter::collectKeepsFirstAppearance()
{
    const FilterValues values = collectFilterValues(fixture());
    // "21/03/2021" is listed once although rows 0 and 1 both carry it. The empty date from row 4
    // comes last, in the order the rows were met rather than sorted.
    QCOMPARE(values.dates, (QStringList{"21/03/2021", "22/03/2021", "23/03/2021", ""}));
    QCOMPARE(values.users, (QStringList{"User 01", "User 02"}));
    QCOMPARE(values.events, (QStringList{"Valid code", "Opening", "Time changed"}));
    QCOMPARE(values.eventIds, (QStringList{"10", "20", "226"}));
}

void TestEventFilter::conjunction_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing checked")
        << QStringList() << QStringList() << QStringList() << QStringList() << "01234";
    QTest::newRow("two dates") << QStringList{"21/03/2021", "22/03/2021"} << QStringList()
                               << QStringList() << QStringList() << "012";
    QTest::newRow("two dates and a user")
        << QStringList{"21/03/2021", "22/03/2021"} << QStringList{"User 01"} << QStringList()
        << QStringList() << "02";
    QTest::newRow("empty date") << QStringList{""} << QStringList() << QStringList()
                                << QStringList() << "4";
    QTest::newRow("event and id") << QStringList() << QStringList() << QStringList{"Valid code"}
                                  << QStringList{"10"} << "013";
    // "user 01" differs from "User 01" only in case and matches no row.
    QTest::newRow("case-sensitive")
        << QStringList() << QStringList{"user 01"} << QStringList() << QStringList() << "";
    // Date keeps rows 0 and 1, User 02 keeps row 1, and row 1 has event "Valid code" and id "10",
    // one of the two checked ids.
    QTest::newRow("all four") << QStringList{"21/03/2021"} << QStringList{"User 02"}
                              << QStringList{"Valid code"} << QStringList{"10", "20"} << "1";
}

void TestEventFilter::conjunction()
{
    QFETCH(QStringList, dates);
    QFETCH(QStringList, users);
    QFETCH(QStringList, events);
    QFETCH(QStringList, ids);
    QFETCH(QString, shown);
    const FilterSelection selection = FilterSelection::fromLists(dates, users, events, ids);
    QCOMPARE(shownRows(matchFilter(fixture(), selection)), shown);
}

void TestEventFilter::largeLog()
{
    // A full log: every row a distinct date; values and matches stay one per row.
    QVector<FilterRow> rows;
    // Each date cell is "d<i> 10.00.00", whose date value "d<i>" differs on every row. Users
    // repeat every 60 rows.
    for (int i = 0; i < 5600; ++i)
        rows.append(filterRowFromCells(
            QStringLiteral("d%1 10.00.00").arg(i), QStringLiteral("User %1").arg(i % 60),
            QStringLiteral("Event %1").arg(i % 40), QString::number(i % 40)));
    const FilterValues values = collectFilterValues(rows);
    QCOMPARE(values.dates.size(), 5600);
    QCOMPARE(values.users.size(), 60);
    const QVector<bool> shown =
        matchFilter(rows, FilterSelection::fromLists({}, {QStringLiteral("User 7")}, {}, {}));
    // 5600 = 93 × 60 + 20, so the residues 0 to 19 occur 94 times each. User 7 is i % 60 == 7,
    // giving 5600 / 60 + 1 = 94 shown rows.
    QCOMPARE(int(std::count(shown.cbegin(), shown.cend(), true)), 5600 / 60 + 1);
}

QTEST_GUILESS_MAIN(TestEventFilter)
#include "tst_eventfilter.moc"
