#include "history/ArchiveWindow.h"
#include "audit/AuditTime.h"

#include "audit/AlarmTexts.h"
#include "audit/Settings.h"
#include "dialogs/ExportDialog.h"
#include "gui/MessageBox.h"
#include "history/EventsChart.h"
#include "history/UserNamesTab.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int dstColumn = ReportData::dstColumn;

QTableWidget* newTable(QWidget* parent, const char* name, int columns)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setColumnCount(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    return table;
}

void fillRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < table->columnCount() && column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

} // namespace

ArchiveWindow::ArchiveWindow(const QString& location, const QString& preferredLock, QWidget* parent)
    : QDialog(parent), m_location(location), m_preferred(preferredLock),
      m_display(DisplaySettings::read())
{
    setObjectName(QStringLiteral("ArchiveWindow"));
    buildUi();
    retranslate();
    chooseLock(-1);
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::buildUi()
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    m_locks = newTable(splitter, "locksTable", 7);
    m_locks->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_locks, &QTableWidget::currentCellChanged, this, [this](int row) { chooseLock(row); });

    // The chosen lock's history, and beside it its user names and hours.
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("lockTabs"));
    auto* historyPane = new QWidget(m_tabs);
    m_tabs->addTab(historyPane, QString());
    m_usersTab = new UserNamesTab(m_location, m_tabs);
    m_tabs->addTab(m_usersTab, QString());
    connect(m_usersTab, &UserNamesTab::saved, this, &ArchiveWindow::showPeriod);
    auto* historyLayout = new QVBoxLayout(historyPane);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    auto* periodRow = new QHBoxLayout;
    m_fromLabel = new QLabel(historyPane);
    m_toLabel = new QLabel(historyPane);
    m_from = new QDateEdit(historyPane);
    m_from->setObjectName(QStringLiteral("fromDate"));
    m_to = new QDateEdit(historyPane);
    m_to->setObjectName(QStringLiteral("toDate"));
    const QString dateFormat = datePattern(m_display.dateFormat);
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateFormat);
        connect(edit, &QDateEdit::dateChanged, this, &ArchiveWindow::periodChanged);
    }
    m_exportXlsx = new QPushButton(historyPane);
    m_exportXlsx->setObjectName(QStringLiteral("exportXlsx"));
    m_exportXlsx->setIcon(QIcon(QStringLiteral(":/Resources/if_excel_272703.png")));
    m_exportPdf = new QPushButton(historyPane);
    m_exportPdf->setObjectName(QStringLiteral("exportPdf"));
    m_exportPdf->setIcon(QIcon(QStringLiteral(":/Resources/if_pdf_272705.png")));
    connect(m_exportXlsx, &QPushButton::clicked, this, &ArchiveWindow::exportWorkbook);
    connect(m_exportPdf, &QPushButton::clicked, this, &ArchiveWindow::exportPdf);
    periodRow->addWidget(m_fromLabel);
    periodRow->addWidget(m_from);
    periodRow->addWidget(m_toLabel);
    periodRow->addWidget(m_to);
    periodRow->addStretch(1);
    periodRow->addWidget(m_exportXlsx);
    periodRow->addWidget(m_exportPdf);
    historyLayout->addLayout(periodRow);

    m_chart = new EventsChart(historyPane);
    historyLayout->addWidget(m_chart, 1);

    m_filterContainer = new QWidget(historyPane);
    m_filterContainer->setObjectName(QStringLiteral("filterContainer"));
    m_filterContainer->setMinimumHeight(30);
    historyLayout->addWidget(m_filterContainer);
    m_history = newTable(historyPane, "historyTable", ReportData::eventColumnCount);
    m_history->setColumnHidden(dstColumn, true);
    m_history->horizontalHeader()->setSectionResizeMode(FilterBar::EventColumn,
                                                        QHeaderView::Stretch);
    historyLayout->addWidget(m_history, 2);
    m_filterBar = new FilterBar(m_filterContainer, m_history, this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    resize(1100, 760);
}

void ArchiveWindow::retranslate()
{
    setWindowTitle(tr("Archive"));
    m_locks->setHorizontalHeaderLabels(lockColumnTitles());
    m_history->setHorizontalHeaderLabels(ExportTexts::eventColumnTitles());
    m_fromLabel->setText(tr("From:"));
    m_toLabel->setText(tr("To:"));
    m_exportXlsx->setText(QCoreApplication::translate("MainWindow", "Export to Excel"));
    m_exportPdf->setText(QCoreApplication::translate("MainWindow", "Export to Pdf"));
    m_close->setText(tr("Close"));
    m_tabs->setTabText(0, tr("History"));
    m_tabs->setTabText(1, tr("Users"));
    m_filterBar->build();
}

ArchiveOutcome ArchiveWindow::loadArchive()
{
    auto locks = std::make_shared<QVector<Archive::LockSummary>>();
    const ArchiveOutcome outcome =
        ArchiveWait::run(shownOver(), m_location, tr("Reading the archive..."),
                         [locks](Archive& archive) { return archive.locks(*locks); });
    if (!outcome.succeeded) {
        if (!outcome.cancelled)
            MessageBox::critical(shownOver(), outcome.errorString);
        return outcome;
    }
    m_lockList = *locks;
    int chosen = m_lockList.isEmpty() ? -1 : 0;
    {
        const QSignalBlocker blocker(m_locks);
        m_locks->setRowCount(m_lockList.size());
        for (int row = 0; row < m_lockList.size(); ++row) {
            const Archive::LockSummary& lock = m_lockList.at(row);
            fillRow(m_locks, row, lockRowTexts(lock, m_display.dateFormat, m_display.hourFormat));
            if (!m_preferred.isEmpty() && lock.identity == m_preferred)
                chosen = row;
        }
        m_locks->resizeColumnsToContents();
        m_locks->horizontalHeader()->setStretchLastSection(true);
    }
    if (chosen >= 0)
        m_locks->setCurrentCell(chosen, 0);
    else
        chooseLock(-1);
    return outcome;
}

void ArchiveWindow::chooseLock(int row)
{
    m_entries.clear();
    m_chosen.clear();
    m_historyRead = false;
    if (row >= 0 && row < m_lockList.size()) {
        m_chosen = m_lockList.at(row).identity;
        auto entries = std::make_shared<QVector<Archive::HistoryEntry>>();
        const ArchiveOutcome outcome =
            ArchiveWait::run(shownOver(), m_location, tr("Reading the archive..."),
                             [entries, identity = m_chosen](Archive& archive) {
                                 return archive.historyEntries(identity, *entries);
                             });
        // A history read in part would pass for the whole one: nothing of it is shown.
        m_historyRead = outcome.succeeded;
        if (m_historyRead)
            m_entries = *entries;
        else if (!outcome.cancelled)
            MessageBox::critical(this, outcome.errorString);
    }
    m_usersTab->setLock(m_historyRead ? m_chosen : QString());
    m_span = historySpan(m_entries);
    {
        // The period starts as the whole history; dates out of it stay reachable.
        m_filling = true;
        const bool dated = m_span.from.isValid();
        m_from->setEnabled(dated);
        m_to->setEnabled(dated);
        m_from->setDate(dated ? m_span.from : QDate::currentDate());
        m_to->setDate(dated ? m_span.to : QDate::currentDate());
        m_filling = false;
    }
    m_exportPdf->setEnabled(m_historyRead);
    m_exportXlsx->setEnabled(m_historyRead);
    showPeriod();
}

QWidget* ArchiveWindow::shownOver()
{
    // Before it is shown, its progress and boxes belong over the window that opens it.
    return isVisible() ? this : parentWidget();
}

HistoryPeriod ArchiveWindow::period() const
{
    // The whole history is an open period, so events without a date are shown too.
    if (!m_span.from.isValid() || (m_from->date() <= m_span.from && m_to->date() >= m_span.to))
        return HistoryPeriod{};
    return HistoryPeriod{m_from->date(), m_to->date()};
}

void ArchiveWindow::periodChanged()
{
    if (m_filling)
        return;
    showPeriod();
}

void ArchiveWindow::showPeriod()
{
    const HistoryPeriod shown = period();
    const QVector<HistoryRow> rows =
        historyRows(m_entries, shown, m_display.dateFormat, m_display.hourFormat);
    m_history->setUpdatesEnabled(false);
    m_history->setRowCount(0);
    m_history->setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        fillRow(m_history, row, rows.at(row).cells);
        if (rows.at(row).gap) {
            // A hole in the history must not pass for an event.
            for (int column = 0; column < m_history->columnCount(); ++column) {
                if (QTableWidgetItem* item = m_history->item(row, column))
                    item->setBackground(QColor(0xff, 0xe0, 0xb2));
            }
        }
    }
    const int columns = m_history->columnCount();
    showNamesAndMarks(m_history, rows, m_usersTab->names(),
                      m_usersTab->hours().effective(readDefaultBusinessHours()));
    if (m_history->columnCount() != columns)
        m_filterBar->build(); // the Name list comes and goes with the column
    m_history->resizeColumnsToContents();
    m_filterBar->fitButtons();
    m_history->setUpdatesEnabled(true);
    m_filterBar->rebuildLists();
    // The chart covers the chosen days, empty ones at either end included.
    const HistoryPeriod chartPeriod =
        m_span.from.isValid() ? HistoryPeriod{m_from->date(), m_to->date()} : HistoryPeriod{};
    m_chart->setDays(eventsPerDay(m_entries, chartPeriod), m_display.dateFormat);
}

ReportData ArchiveWindow::reportData() const
{
    ReportData report;
    report.eventsOnly = true;
    const int rows = m_history->rowCount();
    report.eventRows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column = 0; column < ReportData::eventColumnCount; ++column) {
            const QTableWidgetItem* item = m_history->item(row, column);
            cells.append(item ? item->text() : QString());
        }
        report.eventRows.append(cells);
        report.dstMarked.append(false);
        report.standOut.append(EventMarks::reason(m_history, row));
        if (m_history->columnCount() > ReportData::eventColumnCount) {
            const QTableWidgetItem* name = m_history->item(row, ReportData::eventColumnCount);
            report.eventNames.append(name ? name->text() : QString());
        }
    }
    const QStringList titles = lockColumnTitles();
    for (const Archive::LockSummary& lock : m_lockList) {
        if (lock.identity != m_chosen)
            continue;
        const QStringList texts = lockRowTexts(lock, m_display.dateFormat, m_display.hourFormat);
        for (int i = 0; i < titles.size() && i < texts.size(); ++i)
            report.addInformation(titles.at(i) + QLatin1Char(':'), texts.at(i));
        report.downloadDate = texts.value(6);
        report.serialNumber = texts.value(0);
        report.lockName = texts.value(1);
    }
    if (m_span.from.isValid())
        report.addInformation(tr("Period:"), m_from->text() + QStringLiteral(" - ") + m_to->text());
    return report;
}

void ArchiveWindow::exportPdf()
{
    if (!m_historyRead)
        return;
    exportWithDialog(this, ExportKind::Pdf, [this] { return reportData(); });
}

void ArchiveWindow::exportWorkbook()
{
    if (!m_historyRead)
        return;
    exportWithDialog(this, ExportKind::Workbook, [this] { return reportData(); });
}
