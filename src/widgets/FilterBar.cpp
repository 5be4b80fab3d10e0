/*
 * Runs the filter row above an event table: check lists for date, user, event name, event id and,
 * when the table has one, a name column, plus an "Alarms only" button and Set and Reset buttons,
 * placed under the header sections by a ColumnAlignedLayout. build lays the row out and can run
 * again; rebuildLists fills the lists either from a FilterSource model or by reading every row.
 * setFilter copies the checked entries into m_applied and m_appliedNames, and applyVisibility
 * combines them with the alarms button and an attached SearchBar's text and day range to hide or
 * show rows.
 */
#include "widgets/FilterBar.h"

#include "audit/AuditTime.h"
#include "audit/EventFilter.h"
#include "widgets/ColumnAlignedLayout.h"
#include "widgets/EventMarks.h"
#include "widgets/QCheckList.h"
#include "widgets/SearchBar.h"
#include "widgets/SortKeyItem.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

// A QTableWidget is read through its items, a missing item giving empty text; any other view goes
// through its model's display role.
QString cellText(const QTableView* table, int row, int column)
{
    if (const auto* widget = qobject_cast<const QTableWidget*>(table)) {
        const QTableWidgetItem* item = widget->item(row, column);
        return item ? item->text() : QString();
    }
    const QAbstractItemModel* model = table->model();
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// A view without a model counts as having no rows or columns.
int rowCount(const QTableView* table)
{
    return table->model() ? table->model()->rowCount() : 0;
}

int tableColumns(const QTableView* table)
{
    return table->model() ? table->model()->columnCount() : 0;
}

// The sort key of a cell (its time, its user number), when it has one.
bool cellKey(const QTableView* table, int row, int column, qint64& key)
{
    // In a QTableWidget only SortKeyItem cells, told by item type, carry a key; key is written
    // even when hasKey is false, so callers go by the return value. Models give it as sortKeyRole,
    // an invalid value meaning none.
    if (const auto* widget = qobject_cast<const QTableWidget*>(table)) {
        const QTableWidgetItem* item = widget->item(row, column);
        if (!item || item->type() != SortKeyItem::itemType)
            return false;
        const auto* keyed = static_cast<const SortKeyItem*>(item);
        key = keyed->key();
        return keyed->hasKey();
    }
    const QAbstractItemModel* model = table->model();
    const QVariant value = model->data(model->index(row, column), FilterBar::sortKeyRole);
    if (!value.isValid())
        return false;
    key = value.toLongLong();
    return true;
}

// Each row's four filter texts. A model that keys its cells (filterGroupRole) has each
// column's text made once per key.
QVector<FilterRow> tableRows(const QTableView* table)
{
    // For views other than QTableWidget a valid filterGroupRole lets rows with equal keys share
    // one text, so 10,000 rows of 5 users build the user text 5 times. Date texts go through
    // dateFilterValue on both paths.
    QVector<FilterRow> rows;
    const int count = rowCount(table);
    rows.reserve(count);
    const QAbstractItemModel* model = table->model();
    const bool keyed = !qobject_cast<const QTableWidget*>(table);
    const int columns[] = {FilterBar::DateColumn, FilterBar::UserColumn, FilterBar::EventColumn,
                           FilterBar::EventIdColumn};
    QHash<qint64, QString> known[4];
    for (int row = 0; row < count; ++row) {
        QString texts[4];
        for (int i = 0; i < 4; ++i) {
            QVariant key;
            if (keyed)
                key = model->data(model->index(row, columns[i]), FilterBar::filterGroupRole);
            if (key.isValid()) {
                auto found = known[i].constFind(key.toLongLong());
                if (found == known[i].cend()) {
                    const QString text = cellText(table, row, columns[i]);
                    found =
                        known[i].insert(key.toLongLong(), i == 0 ? dateFilterValue(text) : text);
                }
                texts[i] = *found;
            } else {
                const QString text = cellText(table, row, columns[i]);
                texts[i] = i == 0 ? dateFilterValue(text) : text;
            }
        }
        rows.append(FilterRow{texts[0], texts[1], texts[2], texts[3]});
    }
    return rows;
}

// Users in the order of their numbers; users without one after them, as they came.
void sortByUserNumber(QStringList& users, const QTableView* table, const QVector<FilterRow>& rows)
{
    QHash<QString, qint64> numbers;
    for (int row = 0; row < rows.size(); ++row) {
        qint64 number = 0;
        const QString& text = rows.at(row).user;
        // The first number seen for a user text wins.
        if (!numbers.contains(text) && cellKey(table, row, FilterBar::UserColumn, number))
            numbers.insert(text, number);
    }
    // Users without a number sort as the largest value and stable_sort keeps their order: ["B",
    // "X", "A"] with A=1 and B=2 becomes ["A", "B", "X"].
    const qint64 none = std::numeric_limits<qint64>::max();
    std::stable_sort(users.begin(), users.end(),
                     [&numbers, none](const QString& a, const QString& b) {
                         return numbers.value(a, none) < numbers.value(b, none);
                     });
}

qint64 dayStart(const QDate& day)
{
    // Seconds from the audit epoch to the day's midnight in UTC, the scale applyVisibility
    // compares with the Date column's sort keys.
    return auditEpoch().secsTo(QDateTime(day, QTime(0, 0), Qt::UTC));
}

} // namespace

FilterBar::FilterBar(QWidget* container, QTableView* table, QObject* parent)
    : QObject(parent), m_container(container), m_table(table),
      m_dateFilter(new QCheckList(container)), m_dstLabel(new QLabel(container)),
      m_userFilter(new QCheckList(container)), m_eventNameFilter(new QCheckList(container)),
      m_eventIdFilter(new QCheckList(container)), m_nameFilter(new QCheckList(container)),
      m_alarmsOnly(new QToolButton(container))
{
    // Each list takes the width of its column; long event names must not widen the window
    // (its popup still shows them whole).
    for (QCheckList* list :
         {m_dateFilter, m_userFilter, m_eventNameFilter, m_eventIdFilter, m_nameFilter}) {
        // The size hint then rests on one character and the icon, not on the longest entry.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(1);
    }
    m_nameFilter->setObjectName(QStringLiteral("nameFilter"));
    // Shown again only when build finds a name column.
    m_nameFilter->hide();
    m_alarmsOnly->setObjectName(QStringLiteral("alarmsOnlyButton"));
    m_alarmsOnly->setCheckable(true);
    m_alarmsOnly->setIcon(EventMarks::icon());
    m_alarmsOnly->setAutoRaise(true);
    // The button filters at once, without Set.
    connect(m_alarmsOnly, &QToolButton::toggled, this, &FilterBar::applyVisibility);
    m_dateFilter->setObjectName(QStringLiteral("dateFilter"));
    m_userFilter->setObjectName(QStringLiteral("userFilter"));
    m_eventNameFilter->setObjectName(QStringLiteral("eventNameFilter"));
    m_eventIdFilter->setObjectName(QStringLiteral("eventIdFilter"));
}

void FilterBar::build()
{
    if (!m_container || !m_table)
        return;
    // The buttons are deleted too and made again below with the current translation; the check
    // lists and the alarms button are kept.
    if (m_built) {
        // Deleting the layout also deletes the button box inside it; the widgets stay.
        delete m_filterLayout;
        delete m_resetFilterButton;
        delete m_setFilterButton;
    }

    // Own entries ("filter bar"): the buttons share the Device column, so their words are short.
    m_setFilterButton =
        new QPushButton(QCoreApplication::translate("MainWindow", "Set", "filter bar"));
    m_setFilterButton->setObjectName(QStringLiteral("setFilterButton"));
    m_resetFilterButton =
        new QPushButton(QCoreApplication::translate("MainWindow", "Reset", "filter bar"));
    m_resetFilterButton->setObjectName(QStringLiteral("resetFilterButton"));
    connect(m_setFilterButton, &QPushButton::clicked, this, &FilterBar::setFilter);
    connect(m_resetFilterButton, &QPushButton::clicked, this, &FilterBar::resetFilter);
    for (QPushButton* button : {m_setFilterButton.data(), m_resetFilterButton.data()}) {
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 1px 1px; }"));
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        button->setFont(font);
    }
    // fitButtons reads these minimum widths, so they are set before it runs.
    for (QPushButton* button : {m_setFilterButton.data(), m_resetFilterButton.data()})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 12);
    fitButtons();
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(m_setFilterButton);
    buttons->addWidget(m_resetFilterButton);

    // One click: only what stands out. An icon, so that it fits the narrow "#" column.
    const QString alarmsOnly = QCoreApplication::translate("MainWindow", "Alarms only");
    m_alarmsOnly->setToolTip(alarmsOnly);
    m_alarmsOnly->setAccessibleName(alarmsOnly);

    // Item i sits under header section i, so the order follows the columns: alarms button, button
    // box, date, daylight-saving label, user, event, event id, then the name list only when the
    // table has a name column, keeping the two counts equal.
    m_filterLayout = new ColumnAlignedLayout;
    m_filterLayout->addWidget(m_alarmsOnly);
    m_filterLayout->addLayout(buttons);
    m_filterLayout->addWidget(m_dateFilter);
    m_filterLayout->addWidget(m_dstLabel);
    m_filterLayout->addWidget(m_userFilter);
    m_filterLayout->addWidget(m_eventNameFilter);
    m_filterLayout->addWidget(m_eventIdFilter);
    const bool names = tableColumns(m_table) > NameColumn;
    if (names)
        m_filterLayout->addWidget(m_nameFilter);
    m_nameFilter->setVisible(names);
    m_container->setLayout(m_filterLayout);
    m_filterLayout->setHeader(m_table->horizontalHeader());

    // UniqueConnection keeps a repeated build from connecting twice; resizing or scrolling the
    // header makes the row realign.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &FilterBar::invalidateAlignedLayout, Qt::UniqueConnection);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &FilterBar::invalidateAlignedLayout, Qt::UniqueConnection);
    connect(m_table->model(), &QAbstractItemModel::layoutChanged, this, &FilterBar::onRowsMoved,
            Qt::UniqueConnection);
    m_built = true;
}

void FilterBar::fitButtons()
{
    if (!m_setFilterButton || !m_resetFilterButton)
        return;
    // The aligned layout gives the buttons the column's width and no more: narrower, they would
    // overlap and cut each other's words.
    const int needed = 2 * ColumnAlignedLayout::inset + 3 + m_setFilterButton->minimumWidth() +
                       m_resetFilterButton->minimumWidth();
    // Two insets, the 3-pixel spacing and both minimums: with minimums of 40 and 50 the Device
    // column must be 30 + 3 + 90 = 123 pixels wide. A wider column is left alone.
    if (m_table->horizontalHeader()->sectionSize(DeviceColumn) < needed)
        m_table->horizontalHeader()->resizeSection(DeviceColumn, needed);
}

void FilterBar::rebuildLists()
{
    QCheckList* lists[] = {m_dateFilter, m_userFilter, m_eventNameFilter, m_eventIdFilter,
                           m_nameFilter};
    for (QCheckList* list : lists)
        list->clear();
    // The applied selection goes with the old entries, so applyVisibility at the end shows the
    // rows again unless the alarms button or the search still hides them.
    m_applied = FilterSelection();
    m_appliedNames.clear();
    if (!m_table)
        return;
    FilterValues values;
    QStringList names;
    // A FilterSource model supplies its values and names itself; any other model is scanned row by
    // row, its users then sorted by number and its names freed of duplicates.
    if (const auto* source = dynamic_cast<const FilterSource*>(m_table->model())) {
        values = source->filterValues();
        names = source->filterNames();
    } else {
        const QVector<FilterRow> rows = tableRows(m_table);
        values = collectFilterValues(rows);
        sortByUserNumber(values.users, m_table, rows);
        if (tableColumns(m_table) > NameColumn) {
            for (int row = 0; row < rowCount(m_table); ++row)
                names << cellText(m_table, row, NameColumn);
            names.removeDuplicates();
        }
    }
    m_dateFilter->appendValues(values.dates, false, Qt::Unchecked);
    m_userFilter->appendValues(values.users, false, Qt::Unchecked);
    m_eventNameFilter->appendValues(values.events, false, Qt::Unchecked);
    m_eventIdFilter->appendValues(values.eventIds, false, Qt::Unchecked);
    if (tableColumns(m_table) > NameColumn) {
        names.sort(Qt::CaseInsensitive);
        m_nameFilter->appendValues(names, false, Qt::Unchecked);
    }
    // fillDays runs first, so the search bar's days match the new rows before filtering.
    fillDays();
    applyVisibility();
}

void FilterBar::attachSearch(SearchBar* bar)
{
    // Attaching the same bar again returns early, so its changed signal is not connected twice.
    if (m_search == bar)
        return;
    m_search = bar;
    if (!bar)
        return;
    connect(bar, &SearchBar::changed, this, &FilterBar::applyVisibility);
    fillDays();
    applyVisibility();
}

void FilterBar::setFilter()
{
    // Checks in the lists take effect only here, on Set; ticking an entry alone filters nothing.
    m_applied = FilterSelection::fromLists(
        m_dateFilter->checkedTexts(), m_userFilter->checkedTexts(),
        m_eventNameFilter->checkedTexts(), m_eventIdFilter->checkedTexts());
    const QStringList names = m_nameFilter->checkedTexts();
    m_appliedNames = QSet<QString>(names.cbegin(), names.cend());
    applyVisibility();
}

void FilterBar::resetFilter()
{
    QCheckList* lists[] = {m_dateFilter, m_userFilter, m_eventNameFilter, m_eventIdFilter,
                           m_nameFilter};
    for (QCheckList* list : lists)
        list->setAllCheckStates(Qt::Unchecked);
    m_applied = FilterSelection();
    m_appliedNames.clear();
    {
        // The blocker keeps toggled from running applyVisibility before the lists and the search
        // are cleared; it runs once, at the end.
        const QSignalBlocker blocker(m_alarmsOnly);
        m_alarmsOnly->setChecked(false);
    }
    if (m_search)
        m_search->clear();
    applyVisibility();
}

void FilterBar::applyVisibility()
{
    if (!m_table)
        return;
    const int count = rowCount(m_table);
    QVector<bool> shown(count, true);
    // A row must pass each test in turn: the list selection, then alarms and names, then the day
    // range, then the search text.
    if (!m_applied.isEmpty())
        shown = matchFilter(tableRows(m_table), m_applied);
    const QString needle = m_search ? m_search->text() : QString();
    const QDate from = m_search ? m_search->from() : QDate();
    const QDate to = m_search ? m_search->to() : QDate();
    // The range runs from the start of from to the last second of to: if dayStart(to) is 86400,
    // last is 172800 - 1 = 172799. A missing bound becomes the qint64 limit.
    const qint64 first = from.isValid() ? dayStart(from) : std::numeric_limits<qint64>::min();
    const qint64 last =
        to.isValid() ? dayStart(to.addDays(1)) - 1 : std::numeric_limits<qint64>::max();
    const bool ranged = from.isValid() || to.isValid();
    QVector<int> columns;
    const int columnCount = m_table->model() ? m_table->model()->columnCount() : 0;
    // The search text is looked for only in visible columns.
    for (int column = 0; column < columnCount; ++column) {
        if (!m_table->isColumnHidden(column))
            columns.append(column);
    }
    const bool alarmsOnly = m_alarmsOnly->isChecked();
    const bool byName = !m_appliedNames.isEmpty() && tableColumns(m_table) > NameColumn;
    for (int row = 0; row < count; ++row) {
        if (!shown.at(row))
            continue;
        if ((alarmsOnly && !EventMarks::standsOut(m_table->model(), row)) ||
            (byName && !m_appliedNames.contains(cellText(m_table, row, NameColumn)))) {
            shown[row] = false;
            continue;
        }
        if (ranged) {
            qint64 time = 0;
            // With a range set, a row with no time key, or a key of 0, is hidden.
            if (!cellKey(m_table, row, DateColumn, time) || time == 0 || time < first ||
                time > last) {
                shown[row] = false;
                continue;
            }
        }
        if (!needle.isEmpty()) {
            bool found = false;
            for (const int column : qAsConst(columns)) {
                if (cellText(m_table, row, column).contains(needle, Qt::CaseInsensitive)) {
                    found = true;
                    break;
                }
            }
            shown[row] = found;
        }
    }
    // Only rows whose visibility changes are touched.
    m_shownRows = 0;
    for (int row = 0; row < count; ++row) {
        // Equal values mean the row is in the wrong state: hidden but to be shown, or the other
        // way round.
        if (m_table->isRowHidden(row) == shown.at(row))
            m_table->setRowHidden(row, !shown.at(row));
        m_shownRows += shown.at(row) ? 1 : 0;
    }
    // The last argument tells the search bar whether any filter is active.
    if (m_search)
        m_search->showCount(m_shownRows, count,
                            !m_applied.isEmpty() || !m_appliedNames.isEmpty() || alarmsOnly ||
                                m_search->isActive());
}

// With nothing active every row is already shown, so a new order needs no work.
void FilterBar::onRowsMoved()
{
    // A sort moves the rows; what was hidden is worked out again on the new order.
    if (!m_applied.isEmpty() || !m_appliedNames.isEmpty() || m_alarmsOnly->isChecked() ||
        (m_search && m_search->isActive()))
        applyVisibility();
}

void FilterBar::fillDays()
{
    if (!m_search || !m_table)
        return;
    // first starts at the largest value and last at 0, a key of 0 meaning no time; when no row has
    // a time, the days are not set.
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = 0;
    if (const auto* source = dynamic_cast<const FilterSource*>(m_table->model())) {
        // A FilterSource gives the span itself and the rows are not scanned.
        if (source->filterTimeSpan(first, last))
            m_search->setDays(auditEpoch().addSecs(first).date(),
                              auditEpoch().addSecs(last).date());
        return;
    }
    for (int row = 0; row < rowCount(m_table); ++row) {
        qint64 time = 0;
        if (cellKey(m_table, row, DateColumn, time) && time != 0) {
            first = std::min(first, time);
            last = std::max(last, time);
        }
    }
    if (last != 0)
        m_search->setDays(auditEpoch().addSecs(first).date(), auditEpoch().addSecs(last).date());
}

void FilterBar::invalidateAlignedLayout()
{
    // The layout then runs setGeometry again and moves its items to the new section positions.
    if (m_filterLayout)
        m_filterLayout->invalidate();
}
