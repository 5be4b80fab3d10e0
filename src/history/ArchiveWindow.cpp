/*
 * Shows an archive's locks in a table above three tabs: the chosen lock's history with a period, a
 * chart, a filter bar and exports; its user names and hours; and a search over every lock with its
 * own filters and exports. Each read goes through ArchiveWait on the one shared session, and
 * results come back through shared pointers that the work holds. loadArchive fills the lock list
 * and picks a row, and the table's current-cell signal then drives chooseLock, which reads the
 * history, names and hours and ends in showPeriod. m_historyRead and m_fleetRead decide whether
 * the exports may run, so nothing read only in part is shown or exported.
 */
#include "history/ArchiveWindow.h"
#include "audit/AuditTime.h"
#include "audit/EventDecoding.h"

#include "audit/AlarmTexts.h"
#include "audit/Settings.h"
#include "dialogs/ExportDialog.h"
#include "gui/MessageBox.h"
#include "history/EventsChart.h"
#include "history/HistoryModel.h"
#include "history/UserNamesTab.h"
#include "widgets/EventMarks.h"
#include "widgets/FilterBar.h"
#include "widgets/QCheckList.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// One alias for the column both tables hide: the history table hides it as is, and the search
// table hides it after its leading columns, at eventColumnOffset() + dstColumn.
constexpr int dstColumn = ReportData::dstColumn;

// Settings all three tables share: read-only cells, whole-row selection and no row numbers.
void setUpTable(QTableView* table, const char* name)
{
    table->setObjectName(QString::fromLatin1(name));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    // Every row one height: the view need not measure rows it does not show.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font's height plus 6 pixels, so a 16-pixel font gives 22-pixel rows.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
}

// A read-only table widget with a fixed column count; its rows are added later, as loadArchive
// does with setRowCount.
QTableWidget* newTable(QWidget* parent, const char* name, int columns)
{
    auto* table = new QTableWidget(parent);
    setUpTable(table, name);
    table->setColumnCount(columns);
    return table;
}

// Columns as wide as their texts, measured on the header and the first rows only: a long
// history is not measured row by row.
void fitColumns(QTableView* table, int sampleRows = 50)
{
    const QAbstractItemModel* model = table->model();
    const QFontMetrics metrics = table->fontMetrics();
    // Each column gets the largest of its header's size hint and each sampled cell's width. With
    // 10,000 rows only the first 50 are measured, and an empty model leaves each column at its
    // header's hint.
    const int rows = std::min(model->rowCount(), sampleRows);
    for (int column = 0; column < model->columnCount(); ++column) {
        int width = table->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < rows; ++row) {
            const QString text = model->index(row, column).data().toString();
            // A 100-pixel text makes a 112-pixel cell. A decoration adds the icon width plus 4, or
            // 20 when the view's icon size is 0, so a 16-pixel icon gives 132 either way.
            int cell = metrics.horizontalAdvance(text) + 12;
            // A marked row's icon shares its cell with the text.
            if (model->index(row, column).data(Qt::DecorationRole).isValid())
                cell += table->iconSize().width() > 0 ? table->iconSize().width() + 4 : 20;
            width = std::max(width, cell);
        }
        // The width is set outright, not as a minimum, so a later row longer than the sample is
        // cut off at the column's edge.
        table->horizontalHeader()->resizeSection(column, width);
    }
}

void fillRow(QTableWidget* table, int row, const QStringList& cells)
{
    // Fills at most as many cells as both the table and the list have: extra texts are dropped,
    // and a missing text leaves its cell empty; the table takes ownership of each new item.
    for (int column = 0; column < table->columnCount() && column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
}

// The first day a search's date fields offer; on it they read "Any day".
const QDate anyDay(2000, 1, 1);

// The hours an opening is expected in, where a lock has none of its own: weekdays, 08:00 to
// 18:00.
BusinessHours officeHours()
{
    // Only enabled is set here; the days and times are BusinessHours' own defaults.
    BusinessHours hours;
    hours.enabled = true;
    return hours;
}

// The event ids a search may ask for: those with a name of their own.
QVector<int> namedEventCodes()
{
    QVector<int> codes;
    // The text for code -1 is taken as the name of an unknown event. Of codes 0 to 255, in
    // ascending order, only those whose name differs from it are kept.
    const QString unknown = eventNameText(-1, 0);
    for (int code = 0; code < 256; ++code) {
        if (eventNameText(code, 0) != unknown)
            codes.append(code);
    }
    return codes;
}

} // namespace

// The session is passed to the users tab and to every wait, so all reads go over the one
// connection.
ArchiveWindow::ArchiveWindow(const QString& location, const QString& preferredLock, QWidget* parent)
    : QDialog(parent), m_session(std::make_shared<ArchiveSession>(location)),
      m_preferred(preferredLock), m_display(DisplaySettings::read())
{
    setObjectName(QStringLiteral("ArchiveWindow"));
    buildUi();
    // retranslate runs before chooseLock so that the filter bar is built before showPeriod fits
    // its buttons and rebuilds its lists.
    retranslate();
    // Row -1 reads nothing. It shows the empty state, with the dates disabled and the exports off,
    // until loadArchive chooses a lock.
    chooseLock(-1);
}

ArchiveWindow::~ArchiveWindow() = default;

void ArchiveWindow::buildUi()
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    m_locks = newTable(splitter, "locksTable", 8);
    m_locks->setSelectionMode(QAbstractItemView::SingleSelection);
    // currentCellChanged passes the new row first, so moving the selection reads that lock's
    // history at once; loadArchive blocks this signal while it refills the rows.
    connect(m_locks, &QTableWidget::currentCellChanged, this, [this](int row) { chooseLock(row); });

    // The chosen lock's history, its user names and hours, and the search over every lock.
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("archiveTabs"));
    auto* historyPane = new QWidget(m_tabs);
    m_tabs->addTab(historyPane, QString());
    m_usersTab = new UserNamesTab(m_session, m_tabs);
    m_tabs->addTab(m_usersTab, QString());
    // Saved names or hours reach the history through showPeriod, which reads them back from the
    // tab.
    connect(m_usersTab, &UserNamesTab::saved, this, &ArchiveWindow::showPeriod);
    // retranslate's setTabText indices 0 to 2 rely on this order: history, users, search.
    m_tabs->addTab(buildFleetPane(m_tabs), QString());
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
        // A date change redraws the period, except while chooseLock is setting the dates (see
        // periodChanged).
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
    // The chart takes one part of the pane's spare height and the table below it takes two.
    historyLayout->addWidget(m_chart, 1);

    m_filterContainer = new QWidget(historyPane);
    m_filterContainer->setObjectName(QStringLiteral("filterContainer"));
    m_filterContainer->setMinimumHeight(30);
    historyLayout->addWidget(m_filterContainer);
    m_history = new QTableView(historyPane);
    setUpTable(m_history, "historyTable");
    m_model = new HistoryModel(this);
    m_model->setDisplay(m_display.dateFormat, m_display.hourFormat);
    m_history->setModel(m_model);
    // The column is hidden again in showPeriod after each setHistory.
    m_history->setColumnHidden(dstColumn, true);
    // The event column takes whatever width the fitted columns leave.
    m_history->horizontalHeader()->setSectionResizeMode(FilterBar::EventColumn,
                                                        QHeaderView::Stretch);
    historyLayout->addWidget(m_history, 2);
    // The filter bar puts its controls in the container above the table and works on m_history;
    // retranslate builds it.
    m_filterBar = new FilterBar(m_filterContainer, m_history, this);

    auto* buttons = new QHBoxLayout;
    m_verify = new QPushButton(this);
    m_verify->setObjectName(QStringLiteral("verifyButton"));
    connect(m_verify, &QPushButton::clicked, this, &ArchiveWindow::verifyChosen);
    m_verifyResult = new QLabel(this);
    m_verifyResult->setObjectName(QStringLiteral("verifyResult"));
    m_verifyResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(m_verify);
    buttons->addWidget(m_verifyResult, 1);
    buttons->addStretch(1);
    m_close = new QPushButton(this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // Of the splitter's spare height, the lock list gets one part and the tabs get four.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 4);
    // Never larger than the screen it opens on (a laptop at 150 % offers 1280 x 720), with room
    // for the title bar.
    QSize size(1100, 760);
    // With 1280 x 720 available, the window opens at 1100 x 680; without a primary screen it keeps
    // 1100 x 760.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size);
}

// Lays out the search pane: filters on one row; the dates, Search, the count and the exports on
// the next; and the results table below.
QWidget* ArchiveWindow::buildFleetPane(QWidget* parent)
{
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    m_fleetLocks = new QCheckList(pane);
    m_fleetLocks->setObjectName(QStringLiteral("fleetLocks"));
    m_fleetKinds = new QCheckList(pane);
    m_fleetKinds->setObjectName(QStringLiteral("fleetEvents"));
    m_fleetUserLabel = new QLabel(pane);
    m_fleetUser = new QSpinBox(pane);
    m_fleetUser->setObjectName(QStringLiteral("fleetUser"));
    // -1 is both the lowest value and the starting one. retranslate shows it as Anyone, and
    // fleetReportData lists a user only from 0 up.
    m_fleetUser->setRange(-1, 255);
    m_fleetUser->setValue(-1);
    m_fleetName = new QLineEdit(pane);
    m_fleetName->setObjectName(QStringLiteral("fleetName"));
    m_fleetName->setClearButtonEnabled(true);
    // A name can't be typed longer than a stored user name may be, and the field is at least 14
    // average characters wide.
    m_fleetName->setMaxLength(UserNames::maxNameLength);
    m_fleetName->setMinimumWidth(m_fleetName->fontMetrics().averageCharWidth() * 14);
    // Enter in the name field runs the search, as the default Search button does.
    connect(m_fleetName, &QLineEdit::returnPressed, this, &ArchiveWindow::searchFleet);
    m_fleetAlarms = new QCheckBox(pane);
    m_fleetAlarms->setObjectName(QStringLiteral("fleetAlarms"));
    m_fleetOutside = new QCheckBox(pane);
    m_fleetOutside->setObjectName(QStringLiteral("fleetOutsideHours"));
    m_fleetFromLabel = new QLabel(pane);
    m_fleetToLabel = new QLabel(pane);
    m_fleetFrom = new QDateEdit(pane);
    m_fleetFrom->setObjectName(QStringLiteral("fleetFrom"));
    m_fleetTo = new QDateEdit(pane);
    m_fleetTo->setObjectName(QStringLiteral("fleetTo"));
    for (QDateEdit* edit : {m_fleetFrom, m_fleetTo}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(datePattern(m_display.dateFormat));
        // The minimum date is anyDay and both fields start on it, so they show their special text,
        // Any day; fleetFilter sets no bound for a field left there.
        edit->setMinimumDate(anyDay);
        edit->setDate(anyDay);
    }
    m_fleetSearch = new QPushButton(pane);
    m_fleetSearch->setObjectName(QStringLiteral("fleetSearch"));
    m_fleetSearch->setDefault(true);
    connect(m_fleetSearch, &QPushButton::clicked, this, &ArchiveWindow::searchFleet);
    m_fleetExportXlsx = new QPushButton(pane);
    m_fleetExportXlsx->setObjectName(QStringLiteral("fleetExportXlsx"));
    m_fleetExportXlsx->setIcon(QIcon(QStringLiteral(":/Resources/if_excel_272703.png")));
    m_fleetExportPdf = new QPushButton(pane);
    m_fleetExportPdf->setObjectName(QStringLiteral("fleetExportPdf"));
    m_fleetExportPdf->setIcon(QIcon(QStringLiteral(":/Resources/if_pdf_272705.png")));
    connect(m_fleetExportXlsx, &QPushButton::clicked, this, &ArchiveWindow::exportFleetWorkbook);
    connect(m_fleetExportPdf, &QPushButton::clicked, this, &ArchiveWindow::exportFleetPdf);
    // Long event names and many locks must not widen the window: the lists open wider.
    for (QCheckList* list : {m_fleetLocks, m_fleetKinds}) {
        // Each combo box keeps to 18 characters while its popup list is at least 360 pixels wide.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(18);
        list->view()->setMinimumWidth(360);
    }
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_fleetLocks, m_fleetKinds, m_fleetUserLabel, m_fleetUser,
                                         m_fleetName, m_fleetAlarms, m_fleetOutside})
        filters->addWidget(widget);
    filters->addStretch(1);
    layout->addLayout(filters);

    auto* results = new QHBoxLayout;
    m_fleetCount = new QLabel(pane);
    m_fleetCount->setObjectName(QStringLiteral("fleetCount"));
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_fleetFromLabel, m_fleetFrom, m_fleetToLabel, m_fleetTo, m_fleetSearch})
        results->addWidget(widget);
    results->addWidget(m_fleetCount, 1);
    results->addWidget(m_fleetExportXlsx);
    results->addWidget(m_fleetExportPdf);
    layout->addLayout(results);

    m_fleetTable = new QTableView(pane);
    setUpTable(m_fleetTable, "fleetTable");
    m_fleetModel = new HistoryModel(this);
    m_fleetModel->setDisplay(m_display.dateFormat, m_display.hourFormat);
    // The model starts as an empty search, the same layout that searchFleet later fills.
    m_fleetModel->setFleetEvents({});
    m_fleetTable->setModel(m_fleetModel);
    m_fleetTable->setColumnHidden(m_fleetModel->eventColumnOffset() + dstColumn, true);
    layout->addWidget(m_fleetTable, 1);
    // The exports stay off until a search succeeds; searchFleet switches them.
    m_fleetExportXlsx->setEnabled(false);
    m_fleetExportPdf->setEnabled(false);

    // One entry per named code, written as "code - name", with the code as its value and
    // unchecked; with none checked the list reads All events.
    const QVector<int> codes = namedEventCodes();
    for (const int code : codes)
        m_fleetKinds->appendValue(QStringLiteral("%1 - %2").arg(code).arg(eventNameText(code, 0)),
                                  code, Qt::Unchecked);
    return pane;
}

// The locks to choose from, as the lock list has them.
void ArchiveWindow::fillFleetLists()
{
    // Row i of the list matches m_lockList[i], because the list is cleared first and then filled
    // in the same order.
    m_fleetLocks->clear();
    QStringList texts;
    texts.reserve(m_lockList.size());
    for (const Archive::LockSummary& lock : std::as_const(m_lockList))
        texts << (lock.name.isEmpty() ? lock.identity
                                      : QStringLiteral("%1 - %2").arg(lock.identity, lock.name));
    // A thousand locks in one insertion, their serial numbers set without a refresh each.
    m_fleetLocks->appendValues(texts, QVariant(), Qt::Unchecked);
    QStandardItemModel* model = m_fleetLocks->checkModel();
    {
        // fleetFilter reads each checked lock's identity back from Qt::UserRole + 1, so the value
        // written here, not the display text, is what the search uses.
        const QSignalBlocker blocker(model);
        for (int row = 0; row < m_lockList.size(); ++row)
            model->item(row)->setData(m_lockList.at(row).identity, Qt::UserRole + 1);
    }
    // One refresh after the blocked writes brings the list's summary text up to date.
    m_fleetLocks->on_modelDataChanged();
}

Archive::FleetFilter ArchiveWindow::fleetFilter() const
{
    Archive::FleetFilter filter;
    const QStandardItemModel* locks = m_fleetLocks->checkModel();
    // Checked locks give their identities and checked kinds give their codes, both read from
    // Qt::UserRole + 1. With nothing checked, the list stays empty, which the controls show as
    // all.
    for (int row = 0; row < locks->rowCount(); ++row) {
        const QModelIndex index = locks->index(row, 0);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            filter.locks << index.data(Qt::UserRole + 1).toString();
    }
    const QStandardItemModel* kinds = m_fleetKinds->checkModel();
    for (int row = 0; row < kinds->rowCount(); ++row) {
        const QModelIndex index = kinds->index(row, 0);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            filter.eventCodes << index.data(Qt::UserRole + 1).toInt();
    }
    // The user is passed as shown, -1 for Anyone. The name is trimmed, so a field holding only
    // blanks searches no name.
    filter.user = m_fleetUser->value();
    filter.name = m_fleetName->text().trimmed();
    filter.people = m_fleetPeople;
    filter.alarmsOnly = m_fleetAlarms->isChecked();
    filter.outsideHours = m_fleetOutside->isChecked();
    // Each lock's own hours (the archive's), else the default ones, else office hours.
    const BusinessHours defaults = readDefaultBusinessHours();
    // The settings' default hours count only when they are enabled; otherwise officeHours is used.
    filter.hours = defaults.enabled ? defaults : officeHours();
    // A field left on anyDay sets no bound. From on Any day and To on a day D searches everything
    // up to D.
    if (m_fleetFrom->date() > anyDay)
        filter.from = m_fleetFrom->date();
    if (m_fleetTo->date() > anyDay)
        filter.to = m_fleetTo->date();
    return filter;
}

bool ArchiveWindow::searchFleet()
{
    // The results, the cut flag and each lock's hours sit in shared pointers that the work
    // captures by value, so they outlive this call if Cancel returns first; the filter is copied
    // in as well.
    auto found = std::make_shared<QVector<Archive::FleetEvent>>();
    auto cut = std::make_shared<bool>(false);
    auto hours = std::make_shared<QHash<QString, BusinessHours>>();
    const Archive::FleetFilter filter = fleetFilter();
    const ArchiveOutcome outcome = ArchiveWait::run(
        shownOver(), m_session, tr("Searching the archive..."),
        [found, cut, hours, filter](Archive& archive) {
            // The rows are marked as in each lock's history: its own hours, else the default.
            if (!archive.ownLockHours(*hours))
                return false;
            // The search takes the same hours rather than reading them again.
            Archive::FleetFilter search = filter;
            search.lockHours = *hours;
            return archive.fleetEvents(search, [&](const Archive::FleetEvent& event) {
                // The cap stops the search only when one more event arrives. Exactly maxFleetRows
                // events fill the list and leave cut false; one more sets cut and returns false to
                // end the search.
                if (found->size() == maxFleetRows) {
                    *cut = true;
                    return false;
                }
                found->append(event);
                return true;
            });
        });
    // As with a history: a search read in part is not shown, nor exported.
    m_fleetRead = outcome.succeeded;
    // The cut flag counts only for a search that succeeded.
    m_fleetCut = m_fleetRead && *cut;
    // The model marks each row with its lock's hours from the map, or with the settings' default
    // hours when the lock has none.
    m_fleetModel->setBusinessHours(readDefaultBusinessHours());
    m_fleetModel->setLockBusinessHours(*hours);
    // A failed or cancelled search empties the table instead of keeping the older results.
    m_fleetModel->setFleetEvents(m_fleetRead ? *found : QVector<Archive::FleetEvent>());
    // The column is hidden again after the model is refilled.
    m_fleetTable->setColumnHidden(m_fleetModel->eventColumnOffset() + dstColumn, true);
    fitColumns(m_fleetTable);
    m_fleetExportPdf->setEnabled(m_fleetRead);
    m_fleetExportXlsx->setEnabled(m_fleetRead);
    if (!m_fleetRead) {
        m_fleetCount->clear();
        // Cancel is the user's own choice and gets no message; any other failure shows its reason.
        if (!outcome.cancelled)
            MessageBox::critical(this, outcome.errorString);
        return false;
    }
    // A cut search says how many rows were kept; otherwise the count is the model's row count.
    m_fleetCount->setText(
        m_fleetCut
            ? tr("The first %1 events found; narrow the search to see the rest.").arg(maxFleetRows)
            : tr("Events found: %1").arg(m_fleetModel->rowCount()));
    return true;
}

ReportData ArchiveWindow::fleetReportData() const
{
    ReportData report;
    report.eventsOnly = true;
    // The columns before eventColumnOffset belong to the search and go to leadingTitles and
    // leadingCells. The next eventColumnCount columns go to eventRows, so every row splits at the
    // same place as the titles.
    const int offset = m_fleetModel->eventColumnOffset();
    report.leadingTitles = m_fleetModel->columnTitles().mid(0, offset);
    const int rows = m_fleetModel->rowCount();
    report.eventRows.reserve(rows);
    report.leadingCells.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        const QStringList texts = m_fleetModel->rowTexts(row);
        report.leadingCells.append(texts.mid(0, offset));
        report.eventRows.append(texts.mid(offset, ReportData::eventColumnCount));
        // Each row gets a false dstMarked, which keeps that list as long as eventRows.
        report.dstMarked.append(false);
    }
    // What was searched for, in the words of the controls.
    report.addInformation(tr("Locks:"), m_fleetLocks->currentText());
    report.addInformation(tr("Events:"), m_fleetKinds->currentText());
    if (m_fleetUser->value() >= 0)
        report.addInformation(m_fleetUserLabel->text(), m_fleetUser->text());
    if (!m_fleetName->text().trimmed().isEmpty())
        report.addInformation(tr("Name:"), m_fleetName->text().trimmed());
    if (m_fleetAlarms->isChecked())
        report.addInformation(m_fleetAlarms->text(), tr("Yes"));
    if (m_fleetOutside->isChecked())
        report.addInformation(m_fleetOutside->text(), tr("Yes"));
    // The period is always listed as the fields read, so Any day appears in the report when a
    // field is left there.
    report.addInformation(tr("Period:"),
                          m_fleetFrom->text() + QStringLiteral(" - ") + m_fleetTo->text());
    // A cut search adds the count label's text, so the report says it holds only part of the
    // events.
    if (m_fleetCut)
        report.addInformation(tr("Events:"), m_fleetCount->text());
    return report;
}

void ArchiveWindow::exportFleetPdf()
{
    // Nothing is exported unless the last search was read whole. The button is already off in that
    // case; this check also covers a call made by other means.
    if (!m_fleetRead)
        return;
    exportWithDialog(this, ExportKind::Pdf, [this] { return fleetReportData(); });
}

void ArchiveWindow::exportFleetWorkbook()
{
    if (!m_fleetRead)
        return;
    exportWithDialog(this, ExportKind::Workbook, [this] { return fleetReportData(); });
}

void ArchiveWindow::retranslate()
{
    setWindowTitle(tr("Archive"));
    m_locks->setHorizontalHeaderLabels(lockColumnTitles() << tr("Alarms"));
    // The signal makes the history view ask the model for its titles again, now in the new
    // language.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    m_fromLabel->setText(tr("From:"));
    m_toLabel->setText(tr("To:"));
    // These texts use MainWindow's translation context, so they match the main window's export
    // buttons.
    m_exportXlsx->setText(QCoreApplication::translate("MainWindow", "Export to Excel"));
    m_exportPdf->setText(QCoreApplication::translate("MainWindow", "Export to Pdf"));
    m_close->setText(tr("Close"));
    m_verify->setText(tr("Verify"));
    m_verify->setToolTip(tr("Check that the chosen lock's stored audits and events were not "
                            "changed since they were imported"));
    // The filter bar is rebuilt so that its texts follow the language.
    m_filterBar->build();
    m_tabs->setTabText(0, tr("History"));
    m_tabs->setTabText(1, tr("Users"));
    m_tabs->setTabText(2, tr("All locks"));
    // With none checked the list reads All locks, just as it does with all checked.
    m_fleetLocks->setTextWhenNone(tr("All locks"));
    m_fleetLocks->setTextWhenAll(tr("All locks"));
    m_fleetLocks->setTextWhenUndetermined(tr("Chosen locks"));
    m_fleetKinds->setTextWhenNone(tr("All events"));
    m_fleetKinds->setTextWhenAll(tr("All events"));
    m_fleetKinds->setTextWhenUndetermined(tr("Chosen events"));
    m_fleetUserLabel->setText(tr("User:"));
    m_fleetName->setPlaceholderText(tr("Name"));
    m_fleetName->setToolTip(tr("Only the users whose name contains this text"));
    // The user field shows its lowest value, -1, as Anyone.
    m_fleetUser->setSpecialValueText(tr("Anyone"));
    m_fleetAlarms->setText(tr("Alarms only"));
    m_fleetOutside->setText(tr("Outside hours"));
    m_fleetOutside->setToolTip(tr("Events outside each lock's business hours (else the default "
                                  "hours of the settings, else weekdays 08:00 to 18:00)"));
    m_fleetFromLabel->setText(tr("From:"));
    m_fleetToLabel->setText(tr("To:"));
    for (QDateEdit* edit : {m_fleetFrom, m_fleetTo})
        edit->setSpecialValueText(tr("Any day"));
    m_fleetSearch->setText(tr("Search"));
    m_fleetExportXlsx->setText(QCoreApplication::translate("MainWindow", "Export to Excel"));
    m_fleetExportPdf->setText(QCoreApplication::translate("MainWindow", "Export to Pdf"));
    // The titles changed with the language: an empty search still shows them whole.
    fitColumns(m_fleetTable);
}

ArchiveOutcome ArchiveWindow::loadArchive()
{
    // Reads the lock list. The wait and any message appear over shownOver(), because loadArchive
    // can run before the window is shown.
    auto locks = std::make_shared<QVector<Archive::LockSummary>>();
    const ArchiveOutcome outcome =
        ArchiveWait::run(shownOver(), m_session, tr("Reading the archive..."),
                         [locks](Archive& archive) { return archive.locks(*locks); });
    // On failure the outcome is returned so the caller can tell what happened; a cancel shows no
    // message.
    if (!outcome.succeeded) {
        if (!outcome.cancelled)
            MessageBox::critical(shownOver(), outcome.errorString);
        return outcome;
    }
    m_lockList = *locks;
    fillFleetLists();
    // The first lock is chosen, or the last one whose identity equals m_preferred; an empty list
    // chooses none.
    int chosen = m_lockList.isEmpty() ? -1 : 0;
    {
        // With the table's signals blocked, setRowCount and filling the rows don't call chooseLock
        // for each change.
        const QSignalBlocker blocker(m_locks);
        m_locks->setRowCount(m_lockList.size());
        for (int row = 0; row < m_lockList.size(); ++row) {
            const Archive::LockSummary& lock = m_lockList.at(row);
            fillRow(m_locks, row,
                    lockRowTexts(lock, m_display.dateFormat, m_display.hourFormat)
                        << lockAlarmsText(lock));
            if (!m_preferred.isEmpty() && lock.identity == m_preferred)
                chosen = row;
        }
        m_locks->resizeColumnsToContents();
        // The toolkit fits a column to the pixel; at a fractional scale a date then loses its
        // last digit to rounding.
        for (int column = 0; column < m_locks->columnCount(); ++column)
            m_locks->setColumnWidth(column, m_locks->columnWidth(column) + 4);
        // The last column takes the remaining width.
        m_locks->horizontalHeader()->setStretchLastSection(true);
    }
    // setCurrentCell reaches chooseLock through currentCellChanged; an empty list calls
    // chooseLock(-1) directly to clear the history. m_historyOutcome then holds chooseLock's
    // result, and a failed history read is returned in place of the lock list's success.
    if (chosen >= 0)
        m_locks->setCurrentCell(chosen, 0);
    else
        chooseLock(-1);
    // The lock list no longer reads the events: a history that cannot be read is found here,
    // and the window is not shown with it missing (chooseLock said why).
    if (!m_historyOutcome.succeeded && !m_historyOutcome.cancelled)
        return m_historyOutcome;
    return outcome;
}

void ArchiveWindow::chooseLock(int row)
{
    // The previous lock's verify result, history and read state are cleared first, so a failed or
    // skipped read leaves nothing from the last lock.
    m_verifyResult->clear();
    m_verifyResult->setToolTip(QString());
    m_entries.clear();
    m_chosen.clear();
    m_historyRead = false;
    // The outcome starts as a success, because a row out of range reads nothing and must not make
    // loadArchive report a failure.
    m_historyOutcome = ArchiveOutcome{true, true, false, Archive::Failure::None, QString()};
    UserNames lockNames;
    Archive::LockHours lockHours;
    if (row >= 0 && row < m_lockList.size()) {
        m_chosen = m_lockList.at(row).identity;
        auto entries = std::make_shared<QVector<Archive::HistoryEntry>>();
        auto names = std::make_shared<UserNames>();
        auto hours = std::make_shared<Archive::LockHours>();
        // The history, the names and the hours on one connection: one wait, not two.
        const ArchiveOutcome outcome =
            ArchiveWait::run(shownOver(), m_session, tr("Reading the archive..."),
                             [entries, names, hours, identity = m_chosen](Archive& archive) {
                                 // The && stops at the first read that fails, and the work's
                                 // result is what ArchiveWait reports as succeeded.
                                 return archive.historyEntries(identity, *entries, false) &&
                                        archive.userNames(identity, *names) &&
                                        archive.lockHours(identity, *hours);
                             });
        // A history read in part would pass for the whole one: nothing of it is shown.
        m_historyOutcome = outcome;
        m_historyRead = outcome.succeeded;
        if (m_historyRead) {
            m_entries = *entries;
            lockNames = *names;
            lockHours = *hours;
        } else if (!outcome.cancelled)
            MessageBox::critical(this, outcome.errorString);
    }
    // The users tab gets the lock's identity only when the read succeeded; otherwise it shows no
    // lock, with empty names and hours.
    m_usersTab->showLock(m_historyRead ? m_chosen : QString(), lockNames, lockHours);
    // When m_span.from is invalid, the history has no dated span: the date fields show today and
    // are disabled.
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

// An empty HistoryPeriod is open. With a span from day 3 to day 20, the dates 1 to 20 give the
// open period, while 5 to 20 give a bounded one.
HistoryPeriod ArchiveWindow::period() const
{
    // The whole history is an open period, so events without a date are shown too.
    if (!m_span.from.isValid() || (m_from->date() <= m_span.from && m_to->date() >= m_span.to))
        return HistoryPeriod{};
    return HistoryPeriod{m_from->date(), m_to->date()};
}

void ArchiveWindow::periodChanged()
{
    // Dates set by chooseLock are not the user's change, and chooseLock calls showPeriod itself.
    if (m_filling)
        return;
    showPeriod();
}

void ArchiveWindow::showPeriod()
{
    // The column count taken before setHistory tells whether the Name column appeared or went
    // away.
    const int columns = m_model->columnCount();
    // Names and hours are read back from the users tab, so edits saved there show here; the lock's
    // hours are combined with the settings' default hours through effective().
    m_model->setUserNames(m_usersTab->names());
    m_model->setBusinessHours(m_usersTab->hours().effective(readDefaultBusinessHours()));
    m_model->setHistory(m_entries, period());
    m_history->setColumnHidden(dstColumn, true);
    if (m_model->columnCount() != columns)
        m_filterBar->build(); // the Name list comes and goes with the column
    // The columns are refitted to the new rows, and then the filter bar's buttons and lists are
    // redone to match.
    fitColumns(m_history);
    m_filterBar->fitButtons();
    m_filterBar->rebuildLists();
    // The chart covers the chosen days, empty ones at either end included.
    const HistoryPeriod chartPeriod =
        m_span.from.isValid() ? HistoryPeriod{m_from->date(), m_to->date()} : HistoryPeriod{};
    // Unlike period(), the chart always gets both dates when the history is dated, whether or not
    // they cover the whole span; an undated history gives it an empty period.
    m_chart->setDays(eventsPerDay(m_entries, chartPeriod), m_display.dateFormat);
}

ReportData ArchiveWindow::reportData() const
{
    // Builds the export of the chosen lock from the model's rows, which the model filled for the
    // current period.
    ReportData report;
    report.eventsOnly = true;
    const int rows = m_model->rowCount();
    report.eventRows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        // The first eventColumnCount texts go to the report, along with each row's standOut
        // reason. When the model has more columns, the text just after them goes to eventNames.
        report.eventRows.append(m_model->rowTexts(row).mid(0, ReportData::eventColumnCount));
        report.dstMarked.append(false);
        report.standOut.append(m_model->standOutReason(row));
        if (m_model->columnCount() > ReportData::eventColumnCount)
            report.eventNames.append(m_model->rowTexts(row).value(ReportData::eventColumnCount));
    }
    const QStringList titles = lockColumnTitles();
    // The lock whose identity is m_chosen adds a "title: text" line for each column. It also
    // supplies the download date, serial number and name from texts 6, 0 and 1; value() yields an
    // empty text when a column is missing.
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
    // An undated history has no period to list.
    if (m_span.from.isValid())
        report.addInformation(tr("Period:"), m_from->text() + QStringLiteral(" - ") + m_to->text());
    return report;
}

void ArchiveWindow::exportPdf()
{
    // Nothing is exported unless the chosen lock's history was read whole.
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

void ArchiveWindow::verifyChosen()
{
    m_verifyResult->clear();
    m_verifyResult->setToolTip(QString());
    // With no lock chosen there is nothing to verify, and the label stays empty.
    if (m_chosen.isEmpty())
        return;
    // The result sits in a shared pointer that the work captures by value, so it outlives a
    // cancelled wait.
    auto result = std::make_shared<Archive::Verification>();
    const ArchiveOutcome outcome =
        ArchiveWait::run(shownOver(), m_session, tr("Verifying the archive..."),
                         [result, identity = m_chosen](Archive& archive) {
                             return archive.verify(*result, identity);
                         });
    if (!outcome.succeeded) {
        if (!outcome.cancelled)
            MessageBox::critical(this, outcome.errorString);
        return;
    }
    const int count = result->mismatches.size();
    // With no mismatch, the label gives the number of audits checked.
    if (count == 0) {
        m_verifyResult->setText(
            tr("Verified, nothing changed. Audits checked: %1").arg(result->audits));
        return;
    }
    m_verifyResult->setText(tr("Stored rows that no longer match: %1").arg(count));
    // A mismatch with an audit id above 0 names the audit and its time; otherwise only what
    // changed is shown.
    QStringList lines;
    for (const Archive::Mismatch& mismatch : std::as_const(result->mismatches)) {
        lines << (mismatch.auditId > 0 ? tr("Audit %1 (%2): %3")
                                             .arg(mismatch.auditId)
                                             .arg(mismatch.auditTime, mismatch.what)
                                       : mismatch.what);
        // The tooltip lists at most 20 mismatches: with 35, the label says 35 and the tooltip
        // shows the first 20.
        if (lines.size() == 20)
            break;
    }
    m_verifyResult->setToolTip(lines.join(QLatin1Char('\n')));
}
