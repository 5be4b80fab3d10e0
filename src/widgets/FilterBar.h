#pragma once

#include "audit/EventFilter.h"
#include "widgets/ColumnAlignedLayout.h"
#include "widgets/SearchBar.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

class QCheckList;
class QLabel;
class QToolButton;

// A model that knows its rows' filter values without the filter bar reading every cell: what
// rebuildLists() would collect from the cells, in the same order (users by user number), made
// from the model's own keys. Large histories fill their lists from it in a few milliseconds.
class FilterSource
{
public:
    virtual ~FilterSource() = default;
    virtual FilterValues filterValues() const = 0;
    // The Name column's values, each once (empty when there is no such column).
    virtual QStringList filterNames() const = 0;
    // The first and last dated row's time; false when no row has a date.
    virtual bool filterTimeSpan(qint64& first, qint64& last) const = 0;
};

// The events table's filter bar: a list under "Date", "User", "Event" and "Event ID" (and "Name"
// when the table has that eighth column), the Set / Reset buttons under "Device" and the
// "Alarms only" toggle under "#", each item aligned with its column. "Alarms only" keeps the
// rows EventMarks marked, together with everything else.
//
// Usage (main window):
//   m_filterBar = new FilterBar(ui->filterContainer, ui->tableWidget, this);
//   buildFilterBar()          -> m_filterBar->build();        // also after a language change
//   end of every table refill -> m_filterBar->rebuildLists();
// Set and Reset are wired to setFilter() / resetFilter() by build(); nothing is persisted.
// With a SearchBar attached, its search text and date range narrow the rows further as they
// change, together with the lists' last Set; all of it holds on whatever order the table is
// sorted in, and again after a refill.
class FilterBar : public QObject
{
    Q_OBJECT

public:
    // The table must have seven columns: #, Device, Date, Date with DST, User, Event, Event ID;
    // an eighth, Name, gets a list of its own (build() again after adding or removing it).
    // A table widget's cells are read as items (SortKeyItem keys); another view's model gives
    // its keys as sortKeyRole and may key the cells of the filtered columns by
    // filterGroupRole: cells of a column with one key give the same filter value, made once.
    FilterBar(QWidget* container, QTableView* table, QObject* parent = nullptr);

    static constexpr int sortKeyRole = Qt::UserRole + 40;
    static constexpr int filterGroupRole = Qt::UserRole + 41;

    // (Re)creates the layout and the two buttons with the current language's texts.
    void build();
    // Widens the Device column where the two buttons' words need more room than it has; call it
    // again after resizing the table's columns to their contents.
    void fitButtons();
    // Refills the four lists from the table: unchecked values in order of first appearance, the
    // users by user number. The rows the search bar leaves are shown.
    void rebuildLists();
    // The search text and date range of bar (owned elsewhere) also narrow the rows.
    void attachSearch(SearchBar* bar);
    SearchBar* searchBar() const { return m_search; }
    // Rows on show after the last Set, search and range.
    int shownRows() const { return m_shownRows; }

    QCheckList* dateFilter() const { return m_dateFilter; }
    QCheckList* userFilter() const { return m_userFilter; }
    QCheckList* eventNameFilter() const { return m_eventNameFilter; }
    QCheckList* eventIdFilter() const { return m_eventIdFilter; }
    QPushButton* setFilterButton() const { return m_setFilterButton; }
    QPushButton* resetFilterButton() const { return m_resetFilterButton; }
    QCheckList* nameFilter() const { return m_nameFilter; }
    QToolButton* alarmsOnlyButton() const { return m_alarmsOnly; }
    ColumnAlignedLayout* filterLayout() const { return m_filterLayout; }

    enum Column
    {
        DeviceColumn = 1,
        DateColumn = 2,
        UserColumn = 4,
        EventColumn = 5,
        EventIdColumn = 6,
        NameColumn = 7
    };

public slots:
    // Hides every row that does not match the checked values (nor the search and range).
    void setFilter();
    // Unchecks every value, empties the search and the range, and shows every row.
    void resetFilter();
    // Shows the rows that match the last Set, the search and the range; hides the others.
    void applyVisibility();
    void invalidateAlignedLayout();

private:
    void onRowsMoved();
    void fillDays();

    QPointer<QWidget> m_container;
    QPointer<QTableView> m_table;
    QWidget* m_placeholder = nullptr;
    QCheckList* m_dateFilter = nullptr;
    QLabel* m_dstLabel = nullptr;
    QCheckList* m_userFilter = nullptr;
    QCheckList* m_eventNameFilter = nullptr;
    QCheckList* m_eventIdFilter = nullptr;
    QCheckList* m_nameFilter = nullptr;
    QToolButton* m_alarmsOnly = nullptr;
    QSet<QString> m_appliedNames;
    QPointer<QPushButton> m_setFilterButton;
    QPointer<QPushButton> m_resetFilterButton;
    QPointer<ColumnAlignedLayout> m_filterLayout;
    QPointer<SearchBar> m_search;
    // The lists' selection at the last Set.
    FilterSelection m_applied;
    int m_shownRows = 0;
    bool m_built = false;
};
