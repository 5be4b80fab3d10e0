/*
 * Drives the archive window and the main window's archive features against real archives built in
 * a temporary directory. Before each slot, init recreates a SQLite archive and fills it with two
 * downloads of lock A with a gap between them, plus one download of lock B. cleanup clears the
 * archive setting and the message-box and file-dialog hooks, so a failed slot cannot affect the
 * next one. Message boxes answer themselves and record what they showed, and file dialogs return a
 * name set in advance, so no slot waits for a user. The PostgreSQL case uses a cluster started
 * once in initTestCase and is skipped when the server binaries are missing.
 */
#include "ArchiveTestData.h"
#include "PgCluster.h"
#include "ToolOutput.h"
#include "app/MainWindow.h"
#include "archive/Archive.h"
#include "audit/AuditFile.h"
#include "audit/EventDecoding.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "gui/FileDialog.h"
#include "gui/MessageBox.h"
#include "history/ArchiveWindow.h"
#include "history/EventsChart.h"
#include "history/HistoryModel.h"
#include "history/UserNamesTab.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"
#include "widgets/QCheckList.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ArchiveTestData;

namespace {

const QString lockA = QStringLiteral("11112222");
const QString lockB = QStringLiteral("33334444");

// A UTC time at the given day and hour of one fixed month, so the events never depend on the local
// time zone.
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::UTC);
}

// Encodes each (time, event) pair as a lock record and keeps the time recordTime reads back from
// the bytes, in the given newest-first order.
ArchiveRecordList records(const QVector<QPair<QDateTime, int>>& newestFirst)
{
    ArchiveRecordList list;
    for (const auto& entry : newestFirst) {
        const QByteArray bytes = lockRecord(entry.first, entry.second, 3);
        list.append(ArchiveRecord{bytes, recordTime(ArchiveStream::LockRecords, bytes)});
    }
    return list;
}

// Lock A: an opening and another event on 1 March, then a download that shares nothing with the
// first (a gap) with an alarm and an opening on 3 March. Lock B: one event.
const QVector<QPair<QDateTime, int>> firstVisit = {{at(1, 8), 17}, {at(1, 7), 5}};
const QVector<QPair<QDateTime, int>> secondVisit = {{at(3, 10), 5}, {at(3, 9), 245}};

// Imports lock A's two visits in order as downloads under one lock name, then lock B with no name.
// A QVERIFY here returns only from this helper, but the failure still marks the slot as failed.
void fill(Archive& archive)
{
    for (const auto& visit : {firstVisit, secondVisit}) {
        const auto store = lockStore(lockA, records(visit), QStringLiteral("BANK01"));
        QVERIFY2(archive.importAudit(*store, QString(), Archive::Download).ok,
                 qPrintable(archive.errorString()));
    }
    const auto other = lockStore(lockB, records({{at(5, 12), 18}}));
    QVERIFY(archive.importAudit(*other, QString(), Archive::Download).ok);
}

// The events-table row the main window shows for this record.
QStringList shownRow(const QPair<QDateTime, int>& record, int number)
{
    // Decodes the record through the same path as the main window, so the expected row follows any
    // change in decoding. The record number replaces the event's text.
    AuditStore store;
    const QByteArray bytes = lockRecord(record.first, record.second, 3);
    // Copied to the start of the buffer, the record becomes the first decoded event, which
    // value(0) takes.
    std::copy(bytes.cbegin(), bytes.cend(), store.eventRecordBuffer.begin());
    decodeLockRecords(store);
    AuditEvent event = store.lockEvents.value(0);
    event.text = QString::number(number);
    return eventRowTexts(event, 0, 0);
}

// These helpers read the model, so hidden rows are still counted and read.
QString cell(const QTableView* table, int row, int column)
{
    return table->model()->index(row, column).data().toString();
}

int rowCount(const QTableView* table)
{
    return table->model()->rowCount();
}

QStringList tableRow(const QTableView* table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        cells << cell(table, row, column);
    return cells;
}

// Tests set the key as the file holds it.
void setArchiveUrl(const QString& url)
{
    IniSettings(settingsFilePath()).setValue(QStringLiteral("ArchiveUrl"), url);
}

QStringList workbookTexts(const QString& path, QStringList& sheets)
{
    // Runs a Python script that dumps the workbook as JSON with a list of sheets, each with a name
    // and its cells. Sheet names are appended to sheets and every cell's value to the result,
    // sheet by sheet. Output that does not parse gives an empty object and so two empty lists.
    const QString json = toolOutput(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(EXPORT_TEST_DIR "/xlsx_dump.py"), path});
    const QJsonObject book = QJsonDocument::fromJson(json.toUtf8()).object();
    QStringList texts;
    for (const QJsonValue& sheet : book.value("sheets").toArray()) {
        sheets << sheet.toObject().value("name").toString();
        for (const QJsonValue& cell : sheet.toObject().value("cells").toObject())
            texts << cell.toObject().value("value").toString();
    }
    return texts;
}

// Runs action on the archive window once it is the modal window: the window first reads the
// archive (events are served meanwhile), so a single-shot timer would come too early.
void whenArchiveWindowShows(QObject* owner, const std::function<void(ArchiveWindow*)>& action)
{
    // Polls every 5 ms. The timer belongs to owner, so if no archive window ever shows, the timer
    // is destroyed with the main window.
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* shown = qobject_cast<ArchiveWindow*>(QApplication::activeModalWidget())) {
            // The timer stops before action runs, because action closes the dialog and the next
            // tick must not find another one. deleteLater is used because this code runs inside
            // the timer's own slot.
            timer->stop();
            timer->deleteLater();
            action(shown);
        }
    });
    timer->start(5);
}

} // namespace

// The archive window: the locks, a lock's history in the events table's texts with its gaps,
// the period, the chart, the filter bar and the exports; and the window's Archive button with
// the embedded and the PostgreSQL archive.
class TestArchiveWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void locksAndHistory();
    void periodNarrowsTableAndChart();
    void emptyArchive();
    void filterBarWorksOnHistory();
    void allLocksSearch_data();
    void allLocksSearch();
    void allLocksExport();
    void namesAndMarksOnHistory();
    void exports_data();
    void exports();
    void archiveButton_data();
    void archiveButton();
    void archiveButtonWithoutArchive();
    void mainWindowNames();
    void historyUnreadable();
    void damagedArchive();
    void verifyButton_data();
    void verifyButton();

private:
    QString windowArchive() const { return m_dir.filePath(QStringLiteral("window.sqlite")); }

    // Lives for the whole test case and holds every archive and exported file the slots write.
    QTemporaryDir m_dir;
    std::unique_ptr<Archive> m_archive;
    // Null when PostgreSQL is not available; archiveButton skips its PostgreSQL row then.
    std::unique_ptr<PgCluster> m_cluster;
};

void TestArchiveWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Test mode sends QStandardPaths to test locations, away from the user's real files.
    QStandardPaths::setTestModeEnabled(true);
    qunsetenv("CORVATEX_PORTS");
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    if (PgCluster::available()) {
        m_cluster = std::make_unique<PgCluster>();
        QString error;
        // On failure the cluster's log is added to the message.
        QVERIFY2(m_cluster->start(error), qPrintable(error + m_cluster->log()));
        QVERIFY2(m_cluster->createDatabase(QStringLiteral("corvatex"), error), qPrintable(error));
    }
}

void TestArchiveWindow::init()
{
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    FileDialog::clearHooks();
    // The file is removed before opening, so each slot sees exactly what fill adds.
    QFile::remove(windowArchive());
    m_archive = std::make_unique<Archive>(windowArchive());
    QVERIFY2(m_archive->isOpen(), qPrintable(m_archive->errorString()));
    fill(*m_archive);
}

void TestArchiveWindow::cleanup()
{
    // A failed check must not leave the next test on another archive.
    setArchiveUrl(QString());
    // The archive is closed here, before the next init removes its file.
    m_archive.reset();
    MessageBox::clearHooks();
    FileDialog::clearHooks();
}

void TestArchiveWindow::locksAndHistory()
{
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    const QTableWidget* locks = window.locksTable();
    QCOMPARE(locks->rowCount(), 2);
    QCOMPARE(window.chosenLock(), lockA);
    // The row of lock A is looked up rather than assumed, because the locks table's order is not
    // fixed.
    const int chosen = locks->currentRow();
    QCOMPARE(locks->item(chosen, 0)->text(), lockA);
    QCOMPARE(locks->item(chosen, 1)->text(), QStringLiteral("BANK01"));
    // Column 3 holds 4, lock A's events from the two visits of two events each.
    QCOMPARE(locks->item(chosen, 3)->text(), QStringLiteral("4"));

    // Newest first, numbered as the events table, the gap between the two visits marked.
    const QTableView* history = window.historyTable();
    // Five rows: four events and one gap row between the visits.
    QCOMPARE(rowCount(history), 5);
    QCOMPARE(tableRow(history, 0), shownRow(secondVisit.at(0), 1));
    QCOMPARE(tableRow(history, 1), shownRow(secondVisit.at(1), 2));
    QCOMPARE(cell(history, 2, 5), QStringLiteral("Events missing between these dates"));
    // The gap row has no number, so the numbering goes on at 3 after it.
    QVERIFY(cell(history, 2, 0).isEmpty());
    QCOMPARE(tableRow(history, 3), shownRow(firstVisit.at(0), 3));
    QCOMPARE(tableRow(history, 4), shownRow(firstVisit.at(1), 4));
    QVERIFY(history->isColumnHidden(ReportData::dstColumn));

    // Three days, the empty one included; openings, alarms and the rest apart.
    const QVector<DayCount>& days = window.chart()->days();
    // Three days, because the day without events between the visits is counted too.
    QCOMPARE(days.size(), 3);
    QCOMPARE(days.at(0).day, QDate(2024, 3, 1));
    QCOMPARE((QVector<int>{days[0].openings, days[0].alarms, days[0].others}),
             (QVector<int>{1, 0, 1}));
    QCOMPARE(days.at(1).total(), 0);
    QCOMPARE((QVector<int>{days[2].openings, days[2].alarms, days[2].others}),
             (QVector<int>{1, 1, 0}));

    // Choosing the other lock shows its history alone.
    window.locksTable()->setCurrentCell(chosen == 0 ? 1 : 0, 0);
    QCOMPARE(window.chosenLock(), lockB);
    QCOMPARE(rowCount(history), 1);
    QCOMPARE(window.chart()->days().size(), 1);
}

void TestArchiveWindow::periodNarrowsTableAndChart()
{
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    // The period starts out spanning lock A's first and last event days.
    QCOMPARE(window.fromEdit()->date(), QDate(2024, 3, 1));
    QCOMPARE(window.toEdit()->date(), QDate(2024, 3, 3));
    // Moving the start to the second day drops the first visit, leaving two events and the gap
    // row, and two days in the chart.
    window.fromEdit()->setDate(QDate(2024, 3, 2));
    // The second visit and the gap that leads to it.
    const QTableView* history = window.historyTable();
    QCOMPARE(rowCount(history), 3);
    QCOMPARE(cell(history, 2, 5), QStringLiteral("Events missing between these dates"));
    QCOMPARE(window.chart()->days().size(), 2);
    window.toEdit()->setDate(QDate(2024, 3, 2));
    QCOMPARE(rowCount(history), 1); // only the gap spans that day
    window.fromEdit()->setDate(QDate(2024, 3, 1));
    window.toEdit()->setDate(QDate(2024, 3, 3));
    // Restoring the full period brings back all five rows.
    QCOMPARE(rowCount(history), 5);
}

void TestArchiveWindow::emptyArchive()
{
    // Creates an empty archive file for the window to open.
    Archive empty(m_dir.filePath(QStringLiteral("empty.sqlite")));
    QVERIFY(empty.isOpen());
    ArchiveWindow window(m_dir.filePath(QStringLiteral("empty.sqlite")), lockA);
    QVERIFY(window.loadArchive().succeeded);
    QCOMPARE(window.locksTable()->rowCount(), 0);
    QCOMPARE(rowCount(window.historyTable()), 0);
    QVERIFY(window.chart()->days().isEmpty());
    // With nothing to show, the period and the exports are disabled, and no message box appears.
    QVERIFY(!window.fromEdit()->isEnabled());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("exportPdf"))->isEnabled());
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestArchiveWindow::filterBarWorksOnHistory()
{
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    QCheckList* events = window.filterBar()->eventNameFilter();
    const int boltOpen = events->findText(eventNameText(5, 3));
    QVERIFY(boltOpen >= 0);
    // Checks one event kind, so only the two rows of that kind remain: numbers 1 and 4, one from
    // each visit.
    events->setItemData(boltOpen, Qt::Checked, Qt::CheckStateRole);
    window.filterBar()->setFilter();
    const QTableView* history = window.historyTable();
    QStringList shown;
    for (int row = 0; row < rowCount(history); ++row) {
        if (!history->isRowHidden(row))
            shown << cell(history, row, 0);
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("1"), QStringLiteral("4")}));
    window.filterBar()->resetFilter();
    // Resetting shows the gap row, row 2, again.
    QVERIFY(!history->isRowHidden(2));
}

namespace {

// Checks the rows of a check list whose value is one of values.
void checkValues(QCheckList* list, const QVariantList& values)
{
    // Values sit at Qt::UserRole + 1 of each item and are matched by QVariant equality, so serials
    // must be given as strings and event kinds as ints.
    QStandardItemModel* model = list->checkModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (values.contains(model->item(row)->data(Qt::UserRole + 1)))
            model->item(row)->setCheckState(Qt::Checked);
    }
}

} // namespace

void TestArchiveWindow::allLocksSearch_data()
{
    QTest::addColumn<QVariantList>("locks");
    QTest::addColumn<QVariantList>("kinds");
    QTest::addColumn<int>("user");
    QTest::addColumn<bool>("alarms");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QStringList>("found"); // serial/event id, newest first
    const QString a = lockA;
    const QString b = lockB;
    // An empty list of locks or kinds, user -1, no alarms-only and no start date put no limit on
    // the search; results come newest first across all locks.
    QTest::newRow("everything") << QVariantList{} << QVariantList{} << -1 << false << QDate()
                                << QStringList{b + "/18", a + "/5", a + "/245", a + "/17",
                                               a + "/5"};
    QTest::newRow("openings") << QVariantList{} << QVariantList{5} << -1 << false << QDate()
                              << QStringList{a + "/5", a + "/5"};
    QTest::newRow("alarms") << QVariantList{} << QVariantList{} << -1 << true << QDate()
                            << QStringList{a + "/245"};
    QTest::newRow("one lock") << QVariantList{b} << QVariantList{} << -1 << false << QDate()
                              << QStringList{b + "/18"};
    // No sample event has user 4, so nothing is found.
    QTest::newRow("another user") << QVariantList{} << QVariantList{} << 4 << false << QDate()
                                  << QStringList{};
    // Starting on the third day drops lock A's first visit.
    QTest::newRow("from a day") << QVariantList{} << QVariantList{} << -1 << false
                                << QDate(2024, 3, 3)
                                << QStringList{b + "/18", a + "/5", a + "/245"};
}

// "All locks": the events of every lock found by the controls, with the serial number and the
// lock's name before the history's columns and texts.
void TestArchiveWindow::allLocksSearch()
{
    QFETCH(QVariantList, locks);
    QFETCH(QVariantList, kinds);
    QFETCH(int, user);
    QFETCH(bool, alarms);
    QFETCH(QDate, from);
    QFETCH(QStringList, found);
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    checkValues(window.fleetLocks(), locks);
    checkValues(window.fleetKinds(), kinds);
    window.fleetUser()->setValue(user);
    window.fleetAlarms()->setChecked(alarms);
    if (from.isValid())
        window.fleetFrom()->setDate(from);
    QVERIFY(window.searchFleet());
    const HistoryModel* model = window.fleetModel();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data().toString() + QLatin1Char('/') +
                     model->index(row, 8).data().toString();
    QCOMPARE(shown, found);
    QCOMPARE(window.fleetCount()->text(), QStringLiteral("Events found: %1").arg(found.size()));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Serial number"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Lock name"));
    // The DST column is hidden, shifted two places by the lock columns.
    QVERIFY(window.fleetTable()->isColumnHidden(2 + ReportData::dstColumn));
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

void TestArchiveWindow::allLocksExport()
{
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    // Exporting is disabled until a search has filled the table.
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("fleetExportXlsx"))->isEnabled());
    checkValues(window.fleetKinds(), {5});
    QVERIFY(window.searchFleet());
    // The rows as the history shows them, behind the lock's serial number and name.
    const QStringList newest = window.fleetModel()->rowTexts(0);
    QCOMPARE(newest,
             QStringList({lockA, QStringLiteral("BANK01")}) + shownRow(secondVisit.at(0), 1));
    const QString path = m_dir.filePath(QStringLiteral("fleet.xlsx"));
    QFile::remove(path);
    FileDialog::setNextFileName(path);
    window.exportFleetWorkbook();
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("information: Audit successfully exported")});
    QStringList sheets;
    const QStringList texts = workbookTexts(path, sheets);
    QVERIFY(texts.contains(QStringLiteral("Serial number")));
    // The kind filter keeps lock A's two events of that kind, each with the serial and the name,
    // and leaves the alarm out.
    QCOMPARE(texts.count(lockA), 2);
    QCOMPARE(texts.count(QStringLiteral("BANK01")), 2);
    QCOMPARE(texts.count(eventNameText(5, 3)), 2);
    QVERIFY(!texts.contains(eventNameText(245, 3)));
}

// A lock with names gets the Name column, the others not; the alarm stands out and "Alarms
// only" keeps it; the Users tab saves names and hours, and the history follows at once.
void TestArchiveWindow::namesAndMarksOnHistory()
{
    UserNames names;
    // Gives user 3 a name and a role for lock A only.
    names.set(3, UserName{QStringLiteral("Anna Rossi"), QStringLiteral("Cashier")});
    QVERIFY(m_archive->setUserNames(lockA, names));
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    QTableView* history = window.historyTable();
    QAbstractItemModel* model = history->model();
    // A lock with names gets one more column, at index 7, after the history's own columns.
    QCOMPARE(model->columnCount(), ReportData::eventColumnCount + 1);
    QCOMPARE(model->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(tableRow(history, 0), shownRow(secondVisit.at(0), 1) << QStringLiteral("Anna Rossi"));
    QCOMPARE(window.usersTab()->table()->rowCount(), 1);
    QCOMPARE(window.tabs()->tabText(1), QStringLiteral("Users"));
    QCOMPARE(window.tabs()->tabText(2), QStringLiteral("All locks"));

    // The wrong try stands out, in colour and words; the opening does not (no hours set).
    QVERIFY(EventMarks::standsOut(model, 1));
    QCOMPARE(model->index(1, 5).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Alarm: wrong codes"));
    QVERIFY(!model->index(1, 5).data(Qt::DecorationRole).isNull());
    QVERIFY(!EventMarks::standsOut(model, 0));
    window.filterBar()->alarmsOnlyButton()->click();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!history->isRowHidden(row))
            shown << cell(history, row, 0);
    }
    // Alarms only leaves the marked row, numbered 2.
    QCOMPARE(shown, QStringList{QStringLiteral("2")});
    // The report data carries the names and the marks row by row, for the exports.
    const ReportData report = window.reportData();
    QCOMPARE(report.eventNames.value(0), QStringLiteral("Anna Rossi"));
    QCOMPARE(report.standOut.value(1), QStringLiteral("Alarm: wrong codes"));
    window.filterBar()->resetFilter();

    // Edited on the Users tab: a new name, and hours that leave the 10:00 opening outside.
    UserNamesTab* tab = window.usersTab();
    tab->table()->item(0, 1)->setText(QStringLiteral("Anna Bianchi"));
    tab->ownHoursBox()->setChecked(true);
    tab->hoursEnabledBox()->setChecked(true);
    // Every day is checked and the hours run from 11:00 to 18:00, which puts the 10:00 opening
    // outside them.
    for (int day = 0; day < 7; ++day)
        tab->dayBox(day)->setChecked(true);
    tab->fromEdit()->setTime(QTime(11, 0));
    tab->toEdit()->setTime(QTime(18, 0));
    QVERIFY(tab->save());
    UserNames stored;
    QVERIFY(m_archive->userNames(lockA, stored));
    QCOMPARE(stored.nameOf(3), QStringLiteral("Anna Bianchi"));
    Archive::LockHours hours;
    QVERIFY(m_archive->lockHours(lockA, hours));
    QVERIFY(hours.own && hours.hours.enabled);
    QCOMPARE(hours.hours.startMinute, 11 * 60);
    // The history shows the new name at once, without reloading the window.
    QCOMPARE(cell(history, 0, 7), QStringLiteral("Anna Bianchi"));
    QCOMPARE(EventMarks::reason(model, 0), QStringLiteral("Opening outside business hours"));

    // A bad row is named and nothing is written.
    tab->table()->item(0, 0)->setText(QStringLiteral("300"));
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    QVERIFY(!tab->save());
    QVERIFY2(MessageBox::answeredBoxes().join(' ').contains(QStringLiteral("not saved")),
             qPrintable(MessageBox::answeredBoxes().join(' ')));
    QVERIFY(m_archive->userNames(lockA, stored));
    // The earlier saved name is still there, so the failed save wrote nothing.
    QCOMPARE(stored.nameOf(3), QStringLiteral("Anna Bianchi"));

    // Lock B has no names: the table is as it always was.
    window.locksTable()->setCurrentCell(window.locksTable()->currentRow() == 0 ? 1 : 0, 0);
    QCOMPARE(window.chosenLock(), lockB);
    // Lock B has no names, so the extra column goes and the Users tab is empty.
    QCOMPARE(model->columnCount(), ReportData::eventColumnCount);
    QCOMPARE(tab->table()->rowCount(), 0);
    QVERIFY(window.reportData().eventNames.isEmpty());
}

void TestArchiveWindow::exports_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("workbook") << false;
    QTest::newRow("pdf") << true;
}

void TestArchiveWindow::exports()
{
    QFETCH(bool, pdf);
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    const QString path =
        m_dir.filePath(pdf ? QStringLiteral("history.pdf") : QStringLiteral("history.xlsx"));
    QFile::remove(path);
    FileDialog::setNextFileName(path);
    if (pdf)
        window.exportPdf();
    else
        window.exportWorkbook();
    QCOMPARE(MessageBox::answeredBoxes(),
             QStringList{QStringLiteral("information: Audit successfully exported")});
    const QString bolt = eventNameText(5, 3);
    const QString gap = QStringLiteral("Events missing between these dates");
    if (pdf) {
        const QString text = pdfText(path);
        QVERIFY(text.contains(gap));
        // The two events of that kind appear once each, one per visit.
        QCOMPARE(text.count(bolt), 2);
        QVERIFY(text.contains(QStringLiteral("BANK01")));
        // The history PDF has no configuration section.
        QVERIFY(!text.contains(QStringLiteral("Configuration")));
    } else {
        QStringList sheets;
        const QStringList texts = workbookTexts(path, sheets);
        // The workbook has an Audit sheet and an Information sheet, in that order.
        QCOMPARE(sheets, (QStringList{QStringLiteral("Audit"), QStringLiteral("Information")}));
        QCOMPARE(texts.count(bolt), 2);
        QCOMPARE(texts.count(gap), 1);
        QVERIFY(texts.contains(lockA));
    }
    // A cancelled file dialog writes nothing and says nothing.
    MessageBox::clearHooks();
    MessageBox::setAutoAnswer(QMessageBox::Ok);
    QFile::remove(path);
    // An empty name from the file dialog counts as cancelled.
    FileDialog::setNextFileName(QString());
    window.exportWorkbook();
    QVERIFY(!QFile::exists(path));
    QVERIFY(MessageBox::answeredBoxes().isEmpty());
}

// The main window: no Name column for a lock without names; once the archive has names for it,
// the next time the audit is shown they are in the last column, and "User names..." edits them.
void TestArchiveWindow::mainWindowNames()
{
    const QString path = m_dir.filePath(QStringLiteral("main.sqlite"));
    // The main window takes its archive from the settings, pointed here at a separate file.
    setArchiveUrl(path);
    const QString example = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
    MainWindow window;
    window.openAuditFile(example);
    auto* table = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    QVERIFY(table && table->rowCount() > 0);
    // Seven columns: no Name column while the archive has no names for this lock.
    QCOMPARE(table->columnCount(), 7);
    QVERIFY(window.reportData().eventNames.isEmpty());

    UserNames names;
    // Every user number from 1 to 255 gets a name, so each row whose user reads "User N" can be
    // matched.
    for (int user = 1; user <= 255; ++user)
        names.set(user, UserName{QStringLiteral("Person %1").arg(user), QString()});
    {
        // The archive is closed at the end of this scope, before the main window reads it again.
        Archive archive(path);
        QVERIFY(archive.setUserNames(QStringLiteral("SN1234"), names));
    }
    window.openAuditFile(example);
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->horizontalHeaderItem(7)->text(), QStringLiteral("Name"));
    int named = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString user = table->item(row, 4)->text();
        const QString name = table->item(row, 7)->text();
        if (user.startsWith(QStringLiteral("User "))) {
            // "User N" maps to "Person N", with N taken from the fifth character on.
            QCOMPARE(name, QStringLiteral("Person %1").arg(user.mid(5).toInt()));
            ++named;
        }
    }
    QVERIFY(named > 0);
    // One name per table row goes to the report, empty or not.
    QCOMPARE(window.reportData().eventNames.size(), table->rowCount());
    QCOMPARE(window.findChild<FilterBar*>()->filterLayout()->count(), 8);

    // "User names..." on the lock on show: cleared there, the column goes.
    auto* action = window.findChild<QAction*>(QStringLiteral("actionUserNames"));
    QVERIFY(action);
    bool edited = false;
    // Once the dialog has read the names and waits for the user.
    QTimer poll;
    // The action opens a modal dialog, so the edit runs from this poll once the dialog is the
    // active modal window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<UserNamesDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        // Emptying the table and saving clears every name for the lock.
        dialog->tab()->table()->setRowCount(0);
        edited = dialog->tab()->save();
        // After the save the dialog is closed, so the blocking trigger call returns.
        dialog->reject();
    });
    poll.start(10);
    action->trigger();
    QVERIFY(edited);
    // With the names cleared the Name column goes again.
    QCOMPARE(table->columnCount(), 7);
    QVERIFY2(MessageBox::answeredBoxes().isEmpty(),
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char('\n'))));
}

void TestArchiveWindow::archiveButton_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

// As a technician: open an audit file, press Archive, find that lock chosen with its history.
void TestArchiveWindow::archiveButton()
{
    QFETCH(bool, postgres);
    if (postgres && !m_cluster)
        QSKIP("PostgreSQL server binaries are missing");
    setArchiveUrl(postgres ? m_cluster->url(QStringLiteral("corvatex"), PgCluster::password())
                           : m_dir.filePath(QStringLiteral("button.sqlite")));
    MainWindow window;
    FileDialog::setNextFileName(QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud"));
    // The file dialog hook hands the example audit to the Open button.
    window.on_buttonOpen_clicked();

    QString chosen;
    int rows = -1;
    // The hook is set before the click, because the click does not return until the modal archive
    // window closes.
    whenArchiveWindowShows(&window, [&](ArchiveWindow* shown) {
        chosen = shown->chosenLock();
        rows = rowCount(shown->historyTable());
        shown->accept();
    });
    window.findChild<QToolButton*>(QStringLiteral("buttonArchive"))->click();
    // The lock of the opened audit is the one chosen in the archive window.
    QCOMPARE(chosen, QStringLiteral("SN1234"));
    QCOMPARE(rows, 3);
    QVERIFY2(MessageBox::answeredBoxes().isEmpty(),
             qPrintable(MessageBox::answeredBoxes().join(QLatin1Char('\n'))));
}

// An archive that cannot be opened: the button says why, every time, and opens nothing.
void TestArchiveWindow::archiveButtonWithoutArchive()
{
    const QString junk = m_dir.filePath(QStringLiteral("junk.sqlite"));
    {
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a database the archive can open.
        file.write(QByteArray(4096, 'x'));
    }
    setArchiveUrl(junk);
    MainWindow window;
    bool opened = false;
    // Pressed twice, so the error is shown on each press, not only the first.
    for (int press = 0; press < 2; ++press) {
        whenArchiveWindowShows(&window, [&](ArchiveWindow* shown) {
            opened = true;
            shown->reject();
        });
        window.findChild<QToolButton*>(QStringLiteral("buttonArchive"))->click();
    }
    QVERIFY(!opened);
    const QStringList boxes = MessageBox::answeredBoxes();
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.at(0).startsWith(QStringLiteral("critical: ")));
    // The unreadable file is left at its size, not overwritten.
    QCOMPARE(QFile(junk).size(), 4096);
}

// The chosen lock's history cannot be read (another program holds the file): the window says
// why, shows nothing of that lock's history and exports none.
void TestArchiveWindow::historyUnreadable()
{
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    QCOMPARE(rowCount(window.historyTable()), 5);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        db.setDatabaseName(windowArchive());
        QVERIFY(db.open());
        QSqlQuery hold(db);
        // An exclusive transaction from another connection blocks reads while the window switches
        // to lock B.
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        window.locksTable()->setCurrentCell(window.locksTable()->currentRow() == 0 ? 1 : 0, 0);
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        db.close();
    }
    // The connection is removed only after its database object has gone out of scope.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    QCOMPARE(window.chosenLock(), lockB);
    const QStringList boxes = MessageBox::answeredBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(QStringLiteral("critical: ")) &&
                 boxes.first().contains(QLatin1String("is busy")),
             qPrintable(boxes.first()));
    QCOMPARE(rowCount(window.historyTable()), 0);
    QVERIFY(window.chart()->days().isEmpty());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("exportPdf"))->isEnabled());
    QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("exportXlsx"))->isEnabled());
    const QString path = m_dir.filePath(QStringLiteral("unreadable.pdf"));
    FileDialog::setNextFileName(path);
    // The export is refused, so the file dialog's name writes nothing.
    window.exportPdf();
    QVERIFY(!QFile::exists(path));

    // Free again, the history is there once more.
    window.locksTable()->setCurrentCell(window.locksTable()->currentRow() == 0 ? 1 : 0, 0);
    QCOMPARE(window.chosenLock(), lockA);
    QCOMPARE(rowCount(window.historyTable()), 5);
    QVERIFY(window.findChild<QPushButton*>(QStringLiteral("exportPdf"))->isEnabled());
}

// A page of the events overwritten: Archive says the archive could not be read to the end and
// opens no window, rather than one with a history cut short.
void TestArchiveWindow::damagedArchive()
{
    const QString path = m_dir.filePath(QStringLiteral("damaged.sqlite"));
    // An audit large enough to fill several pages of events in the archive file.
    const ArchiveRecordList events = audit(tokens(2999, 0));
    {
        Archive archive(path);
        QVERIFY(archive.isOpen());
        const auto store = lockStore(lockA, events);
        QVERIFY(archive.importAudit(*store, QString(), Archive::File).ok);
    }
    // Overwrites one page of the stored events in the closed archive file.
    QVERIFY(damageEventPage(path, events));
    setArchiveUrl(path);
    MainWindow window;
    bool opened = false;
    whenArchiveWindowShows(&window, [&](ArchiveWindow* shown) {
        opened = true;
        shown->reject();
    });
    window.findChild<QToolButton*>(QStringLiteral("buttonArchive"))->click();
    QVERIFY(!opened);
    const QStringList boxes = MessageBox::answeredBoxes();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(QLatin1String("could not be read to the end")),
             qPrintable(boxes.first()));
}

QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"

void TestArchiveWindow::verifyButton_data()
{
    QTest::addColumn<QString>("edit"); // SQL run on the archive behind its back; empty: none
    QTest::addColumn<QString>("shown");
    QTest::newRow("untouched") << QString()
                               << QStringLiteral("Verified, nothing changed. Audits checked: 2");
    // Moves one stored event by 60 seconds directly in SQL, so its row no longer matches what was
    // imported.
    QTest::newRow("event edited")
        << QStringLiteral(
               "UPDATE archive_event SET event_time = event_time + 60"
               " WHERE lock_id = (SELECT id FROM archive_lock WHERE identity = '11112222')"
               " AND pos = 0 AND run = 0")
        << QStringLiteral("Stored rows that no longer match: 1");
}

// The Verify button checks the chosen lock and says what it found, in the window.
void TestArchiveWindow::verifyButton()
{
    QFETCH(QString, edit);
    QFETCH(QString, shown);
    // The edit runs on a separate connection, which is closed and removed before the window opens
    // the archive.
    if (!edit.isEmpty()) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(windowArchive());
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(edit));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    }
    ArchiveWindow window(windowArchive(), lockA);
    QVERIFY(window.loadArchive().succeeded);
    QVERIFY(window.verifyResult()->text().isEmpty());
    window.verifyButton()->click();
    // The result can arrive after the click returns, so the text is polled until it matches.
    QTRY_COMPARE(window.verifyResult()->text(), shown);
    // The tooltip is filled only when something was found changed.
    QCOMPARE(window.verifyResult()->toolTip().isEmpty(), edit.isEmpty());
}
