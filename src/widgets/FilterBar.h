#pragma once

#include "widgets/ColumnAlignedLayout.h"

#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

class QCheckList;
class QLabel;

// The events table's filter bar: a list under "Date", "User", "Event" and "Event ID", and the
// Set / Reset buttons under "Device", each item aligned with its column.
//
// Usage (main window):
//   m_filterBar = new FilterBar(ui->filterContainer, ui->tableWidget, this);
//   buildFilterBar()          -> m_filterBar->build();        // also after a language change
//   end of every table refill -> m_filterBar->rebuildLists();
// Set and Reset are wired to setFilter() / resetFilter() by build(); nothing is persisted.
class FilterBar : public QObject
{
    Q_OBJECT

public:
    // The table must have seven columns: #, Device, Date, Date with DST, User, Event, Event ID.
    FilterBar(QWidget* container, QTableWidget* table, QObject* parent = nullptr);

    // (Re)creates the layout and the two buttons with the current language's texts.
    void build();
    // Refills the four lists from the table: unchecked values in order of first appearance.
    // All rows become visible again.
    void rebuildLists();

    QCheckList* dateFilter() const { return m_dateFilter; }
    QCheckList* userFilter() const { return m_userFilter; }
    QCheckList* eventNameFilter() const { return m_eventNameFilter; }
    QCheckList* eventIdFilter() const { return m_eventIdFilter; }
    QPushButton* setFilterButton() const { return m_setFilterButton; }
    QPushButton* resetFilterButton() const { return m_resetFilterButton; }
    ColumnAlignedLayout* filterLayout() const { return m_filterLayout; }

    enum Column
    {
        DateColumn = 2,
        UserColumn = 4,
        EventColumn = 5,
        EventIdColumn = 6
    };

public slots:
    // Hides every row that does not match the checked values.
    void setFilter();
    // Unchecks every value and shows every row.
    void resetFilter();
    void invalidateAlignedLayout();

private:
    void showAllRows();

    QPointer<QWidget> m_container;
    QPointer<QTableWidget> m_table;
    QWidget* m_placeholder = nullptr;
    QCheckList* m_dateFilter = nullptr;
    QLabel* m_dstLabel = nullptr;
    QCheckList* m_userFilter = nullptr;
    QCheckList* m_eventNameFilter = nullptr;
    QCheckList* m_eventIdFilter = nullptr;
    QPointer<QPushButton> m_setFilterButton;
    QPointer<QPushButton> m_resetFilterButton;
    QPointer<ColumnAlignedLayout> m_filterLayout;
    bool m_built = false;
};
