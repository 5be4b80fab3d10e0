// The events table of the real window on a 5600-event audit: header sorts, the search, the
// filter's Set and the daylight-saving Set on a sorted view, and the exports, which keep the
// audit's order whatever the view shows.

#include "app/EventColumns.h"
#include "app/MainWindow.h"
#include "audit/AuditStore.h"
#include "audit/Settings.h"
#include "export/AuditReport.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "support/FullAudit.h"
#include "support/TestHome.h"
#include "widgets/FilterBar.h"
#include "widgets/QCheckList.h"
#include "widgets/SearchBar.h"

#include "../export/ToolOutput.h"
#include "audit/IniSettings.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <numeric>

namespace {

constexpr int eventCount = 5600;
constexpr int dateColumn = FilterBar::DateColumn;
constexpr int userColumn = FilterBar::UserColumn;
constexpr int eventColumn = FilterBar::EventColumn;
constexpr int eventIdColumn = FilterBar::EventIdColumn;

// One header click: the column and the order the click should leave.
struct Click
{
    int column;
    Qt::SortOrder order;
};
using Clicks = QVector<Click>;

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QStringList rowTexts(const QTableWidget& table, int row)
{
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column)
        cells << (table.item(row, column) ? table.item(row, column)->text() : QString());
    return cells;
}

// The rows on show, top to bottom.
QVector<QStringList> shownRows(const QTableWidget& table)
{
    QVector<QStringList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (!table.isRowHidden(row))
            rows.append(rowTexts(table, row));
    }
    return rows;
}

void clickHeader(QTableWidget* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QVERIFY(header->viewport()->rect().contains(centre));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
}

// What the window should show, worked out from the audit itself, never from the table.
class Expected
{
public:
    // The audit's rows as the command-line tool derives them, in the audit's order.
    explicit Expected(const AuditStore& audit)
        : m_audit(audit), m_rows(reportDataFromAudit(audit, 0, 0).eventRows)
    {
    }

    int size() const { return m_rows.size(); }
    const QVector<QStringList>& rows() const { return m_rows; }

    // The audit's places in the order a sort on column leaves them; equal cells in the audit's
    // order either way.
    QVector<int> sorted(int column, Qt::SortOrder order) const
    {
        QVector<int> places(m_rows.size());
        std::iota(places.begin(), places.end(), 0);
        const std::function<bool(int, int)> less = [this, column](int a, int b) {
            const AuditEvent& x = m_audit.displayedEvents.at(a);
            const AuditEvent& y = m_audit.displayedEvents.at(b);
            switch (column) {
            case dateColumn:
                return x.time < y.time;
            case EventColumns::dstDate:
                return x.dstTime < y.dstTime;
            case eventIdColumn:
                return x.code < y.code;
            case 0:
                return a < b;
            default:
                return m_rows.at(a).at(column).compare(m_rows.at(b).at(column),
                                                       Qt::CaseInsensitive) < 0;
            }
        };
        std::stable_sort(places.begin(), places.end(), [&less, order](int a, int b) {
            return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
        });
        return places;
    }

    // Those of places whose row passes keep.
    QVector<QStringList> rowsAt(const QVector<int>& places,
                                const std::function<bool(const QStringList&)>& keep) const
    {
        QVector<QStringList> rows;
        for (const int place : places) {
            if (keep(m_rows.at(place)))
                rows.append(m_rows.at(place));
        }
        return rows;
    }

private:
    const AuditStore& m_audit;
    QVector<QStringList> m_rows;
};

// The search's rule: the text in any column on show, whatever its case.
std::function<bool(const QStringList&)> containing(const QString& needle, const QTableWidget& table)
{
    QVector<int> columns;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (!table.isColumnHidden(column))
            columns.append(column);
    }
    return [needle, columns](const QStringList& row) {
        for (const int column : columns) {
            if (row.at(column).contains(needle, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
}

const auto everyRow = [](const QStringList&) { return true; };

} // namespace

Q_DECLARE_METATYPE(Clicks)

class TestEventsTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void headerSorts_data();
    void headerSorts();
    void searchOnSortedView();
    void filterAndDaylightSavingOnSortedView();
    void exportsKeepAuditOrder_data();
    void exportsKeepAuditOrder();

private:
    void check(const QVector<QStringList>& expected, const QString& count);

    TestHome m_home;
    QString m_audit;
    std::unique_ptr<MainWindow> m_window;
    QTableWidget* m_table = nullptr;
    SearchBar* m_search = nullptr;
};

void TestEventsTable::initTestCase()
{
    QVERIFY(m_home.enter());
    qunsetenv("CORVATEX_PORTS");
    m_audit = m_home.filePath(QStringLiteral("full.caud"));
    QVERIFY(writeFullAudit(QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud"), m_audit,
                           eventCount));
    // The full audit type shows every event.
    IniSettings(settingsFilePath()).setValue(QStringLiteral("AuditType"), 0);
}

void TestEventsTable::init()
{
    MessageBox::clearHooks();
    FileDialog::clearHooks();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    FileDialog::setNextFileName(m_audit);
    m_window->on_buttonOpen_clicked();
    settle();
    m_table = m_window->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    m_search = m_window->findChild<SearchBar*>(QStringLiteral("searchBar"));
    QVERIFY(m_table && m_search);
    QCOMPARE(m_table->rowCount(), eventCount);
}

void TestEventsTable::cleanup()
{
    m_window.reset();
    MessageBox::clearHooks();
    FileDialog::clearHooks();
}

// The rows on show are expected, in that order, and the count beside the search reads count
// (empty: no count on show).
void TestEventsTable::check(const QVector<QStringList>& expected, const QString& count)
{
    const QVector<QStringList> shown = shownRows(*m_table);
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) != expected.at(i))
            QFAIL(qPrintable(QStringLiteral("row %1 on show: %2, expected %3")
                                 .arg(i)
                                 .arg(shown.at(i).join(QLatin1Char('|')),
                                      expected.at(i).join(QLatin1Char('|')))));
    }
    const QLabel* label = m_search->countLabel();
    QCOMPARE(label->isVisible() ? label->text() : QString(), count);
}

void TestEventsTable::headerSorts_data()
{
    QTest::addColumn<Clicks>("clicks");
    QTest::newRow("date: oldest first") << Clicks{{dateColumn, Qt::AscendingOrder}};
    QTest::newRow("date twice: newest first")
        << Clicks{{dateColumn, Qt::AscendingOrder}, {dateColumn, Qt::DescendingOrder}};
    QTest::newRow("event, as text") << Clicks{{eventColumn, Qt::AscendingOrder}};
    QTest::newRow("event, down, after the date") << Clicks{{dateColumn, Qt::AscendingOrder},
                                                           {eventColumn, Qt::AscendingOrder},
                                                           {eventColumn, Qt::DescendingOrder}};
    QTest::newRow("event ID, as numbers") << Clicks{{eventIdColumn, Qt::AscendingOrder}};
    QTest::newRow("#, down") << Clicks{{0, Qt::DescendingOrder}};
    QTest::newRow("back to #") << Clicks{{eventColumn, Qt::AscendingOrder},
                                         {0, Qt::AscendingOrder}};
}

void TestEventsTable::headerSorts()
{
    QFETCH(Clicks, clicks);
    const Expected expected(m_window->auditStore());
    QCOMPARE(expected.size(), eventCount);
    // As opened: the audit's order, nothing narrowed.
    check(expected.rows(), QString());
    for (const Click& click : clicks) {
        clickHeader(m_table, click.column);
        QCOMPARE(m_table->horizontalHeader()->sortIndicatorSection(), click.column);
        QCOMPARE(m_table->horizontalHeader()->sortIndicatorOrder(), click.order);
    }
    const Click last = clicks.constLast();
    check(expected.rowsAt(expected.sorted(last.column, last.order), everyRow), QString());
}

void TestEventsTable::searchOnSortedView()
{
    const Expected expected(m_window->auditStore());
    clickHeader(m_table, eventColumn);
    const QVector<int> byEvent = expected.sorted(eventColumn, Qt::AscendingOrder);

    // Typed as a user types it; every keystroke narrows further.
    QTest::keyClicks(m_search->searchEdit(), QStringLiteral("user 0"));
    QVector<QStringList> rows =
        expected.rowsAt(byEvent, containing(QStringLiteral("user 0"), *m_table));
    QVERIFY(rows.size() > 100 && rows.size() < eventCount);
    check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));
    QTest::keyClicks(m_search->searchEdit(), QStringLiteral("5"));
    rows = expected.rowsAt(byEvent, containing(QStringLiteral("user 05"), *m_table));
    QVERIFY(rows.size() > 10);
    check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));

    // Sorting again keeps the same rows narrowed, in the new order.
    clickHeader(m_table, dateColumn);
    rows = expected.rowsAt(expected.sorted(dateColumn, Qt::AscendingOrder),
                           containing(QStringLiteral("user 05"), *m_table));
    check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));

    // A range of days as well: ten days in the middle of the audit.
    const auto dayOf = [](const QStringList& row) {
        return QDate::fromString(row.at(dateColumn).left(10), QStringLiteral("dd/MM/yyyy"));
    };
    const QDate first = dayOf(expected.rows().at(eventCount / 2));
    const QDate last = first.addDays(9);
    QVERIFY(first.isValid());
    m_search->fromEdit()->setDate(first);
    m_search->toEdit()->setDate(last);
    const auto inRange = [&](const QStringList& row) {
        return dayOf(row) >= first && dayOf(row) <= last;
    };
    const auto search = containing(QStringLiteral("user 05"), *m_table);
    rows = expected.rowsAt(expected.sorted(dateColumn, Qt::AscendingOrder),
                           [&](const QStringList& row) { return inRange(row) && search(row); });
    QVERIFY(!rows.isEmpty());
    check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));

    // The line edit's clear button and "any" at both ends: every row, no count.
    m_search->searchEdit()->clear();
    m_search->fromEdit()->setDate(m_search->fromEdit()->minimumDate());
    m_search->toEdit()->setDate(m_search->toEdit()->minimumDate());
    check(expected.rowsAt(expected.sorted(dateColumn, Qt::AscendingOrder), everyRow), QString());
}

void TestEventsTable::filterAndDaylightSavingOnSortedView()
{
    AuditStore& audit = m_window->auditStore();
    clickHeader(m_table, eventColumn);

    // The filter's Set on the sorted view: two users.
    auto* users = m_window->findChild<QCheckList*>(QStringLiteral("userFilter"));
    QVERIFY(users);
    QStringList listed;
    for (int i = 0; i < users->checkModel()->rowCount(); ++i)
        listed << users->checkModel()->item(i)->text();
    // In the order of the user numbers.
    QVERIFY(listed.indexOf(QStringLiteral("User 03")) >= 0);
    QVERIFY(listed.indexOf(QStringLiteral("User 03")) < listed.indexOf(QStringLiteral("User 10")));
    QVERIFY(listed.indexOf(QStringLiteral("User 10")) < listed.indexOf(QStringLiteral("User 12")));
    for (const char* user : {"User 03", "User 10"})
        users->checkModel()
            ->findItems(QString::fromLatin1(user))
            .first()
            ->setCheckState(Qt::Checked);
    m_window->findChild<QPushButton*>(QStringLiteral("setFilterButton"))->click();
    const auto chosen = [](const QStringList& row) {
        return row.at(userColumn) == QLatin1String("User 03") ||
               row.at(userColumn) == QLatin1String("User 10");
    };
    {
        const Expected expected(audit);
        const QVector<QStringList> rows =
            expected.rowsAt(expected.sorted(eventColumn, Qt::AscendingOrder), chosen);
        QVERIFY(rows.size() > 100);
        check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));
        // A sort with the filter set moves the rows, not the filter.
        clickHeader(m_table, dateColumn);
        check(expected.rowsAt(expected.sorted(dateColumn, Qt::AscendingOrder), chosen),
              QStringLiteral("%1 of 5600 events shown").arg(rows.size()));
    }

    // The daylight-saving Set on the sorted view, with a search typed: last Sunday of March to
    // last Sunday of October, one hour on. The refilled table keeps the sort and the search;
    // the filter lists are made again from the corrected rows, as after every refill.
    QTest::keyClicks(m_search->searchEdit(), QStringLiteral("bolt"));
    const struct
    {
        const char* name;
        int index;
    } panel[] = {{"comboBoxFrom", 4},   {"comboBoxFromDay", 0}, {"comboBoxFromMonth", 2},
                 {"comboBoxTo", 4},     {"comboBoxToDay", 0},   {"comboBoxToMonth", 9},
                 {"comboBoxAddSub", 0}, {"comboBoxHours", 2}};
    for (const auto& entry : panel)
        m_window->findChild<QComboBox*>(QString::fromLatin1(entry.name))
            ->setCurrentIndex(entry.index);
    m_window->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
    settle();
    QVERIFY(audit.dstApplied);
    QVERIFY(!m_table->isColumnHidden(EventColumns::dstDate));
    QCOMPARE(m_table->horizontalHeader()->sortIndicatorSection(), dateColumn);
    const Expected corrected(audit);
    const ReportData derived = reportDataFromAudit(audit, 0, 0);
    // The correction moved some times by the hour and left others.
    int moved = 0;
    for (const AuditEvent& event : qAsConst(audit.displayedEvents))
        moved += event.dstTime != event.time ? 1 : 0;
    QVERIFY(moved > 100 && moved < eventCount);
    QVector<QStringList> rows = corrected.rowsAt(corrected.sorted(dateColumn, Qt::AscendingOrder),
                                                 containing(QStringLiteral("bolt"), *m_table));
    QVERIFY(rows.size() > 100);
    check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));
    // Each row carries its own event's mark.
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const int place = m_table->item(row, 0)->text().toInt() - 1;
        const bool yellow = m_table->item(row, EventColumns::dstDate)->background() ==
                            QBrush(Qt::yellow, Qt::SolidPattern);
        if (yellow != derived.dstMarked.at(place))
            QFAIL(qPrintable(QStringLiteral("row %1 (#%2): wrong mark").arg(row).arg(place + 1)));
    }

    // Sorted by the corrected date, then the filter set again on it.
    clickHeader(m_table, EventColumns::dstDate);
    const QVector<int> byCorrected = corrected.sorted(EventColumns::dstDate, Qt::AscendingOrder);
    check(corrected.rowsAt(byCorrected, containing(QStringLiteral("bolt"), *m_table)),
          QStringLiteral("%1 of 5600 events shown").arg(rows.size()));
    m_search->searchEdit()->clear();
    users->checkModel()->findItems(QStringLiteral("User 10")).first()->setCheckState(Qt::Checked);
    m_window->findChild<QPushButton*>(QStringLiteral("setFilterButton"))->click();
    const auto user10 = [](const QStringList& row) {
        return row.at(userColumn) == QLatin1String("User 10");
    };
    rows = corrected.rowsAt(byCorrected, user10);
    check(rows, QStringLiteral("%1 of 5600 events shown").arg(rows.size()));
    m_window->findChild<QPushButton*>(QStringLiteral("resetFilterButton"))->click();
    check(corrected.rowsAt(byCorrected, everyRow), QString());
}

void TestEventsTable::exportsKeepAuditOrder_data()
{
    QTest::addColumn<Clicks>("clicks");
    QTest::newRow("by date") << Clicks{{dateColumn, Qt::AscendingOrder}};
    QTest::newRow("by event, down")
        << Clicks{{eventColumn, Qt::AscendingOrder}, {eventColumn, Qt::DescendingOrder}};
}

// The report is the lock's trail: a sorted view exports, prints and saves in the audit's order.
void TestEventsTable::exportsKeepAuditOrder()
{
    QFETCH(Clicks, clicks);
    for (const Click& click : clicks)
        clickHeader(m_table, click.column);
    QVERIFY(m_table->item(0, 0)->text() != QLatin1String("1"));
    QTest::keyClicks(m_search->searchEdit(), QStringLiteral("valid"));
    const ReportData derived = reportDataFromAudit(m_window->auditStore(), 0, 0);
    const ReportData shown = m_window->reportData();
    QCOMPARE(shown.eventRows.size(), eventCount);
    QVERIFY(shown.eventRows == derived.eventRows);
    QVERIFY(shown.dstMarked == derived.dstMarked);

    // The workbook as written: the "#" column (B) counts up from 1.
    const QString workbook = m_home.filePath(QStringLiteral("sorted.xlsx"));
    FileDialog::setNextFileName(workbook);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    m_window->onExportXlsx();
    QCOMPARE(MessageBox::answeredBoxes().last(),
             QStringLiteral("information: Audit successfully exported"));
    const QString numbers = toolOutput(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\n"
                        "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                        "for row in ws.iter_rows(min_col=2, max_col=2, values_only=True):\n"
                        "    print(row[0])\n"),
         workbook});
    QStringList counted;
    for (const QString& line : numbers.split(QLatin1Char('\n'))) {
        bool number = false;
        line.toInt(&number);
        if (number)
            counted << line;
    }
    QStringList upFromOne;
    for (int i = 1; i <= eventCount; ++i)
        upFromOne << QString::number(i);
    QCOMPARE(counted.size(), eventCount);
    QVERIFY(counted == upFromOne);
}

QTEST_MAIN(TestEventsTable)
#include "tst_eventstable.moc"
