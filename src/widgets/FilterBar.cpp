#include "widgets/FilterBar.h"

#include "audit/EventFilter.h"
#include "widgets/ColumnAlignedLayout.h"
#include "widgets/QCheckList.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

QVector<FilterRow> tableRows(const QTableWidget* table)
{
    QVector<FilterRow> rows;
    const int count = table->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        rows.append(filterRowFromCells(cellText(table, row, FilterBar::DateColumn),
                                       cellText(table, row, FilterBar::UserColumn),
                                       cellText(table, row, FilterBar::EventColumn),
                                       cellText(table, row, FilterBar::EventIdColumn)));
    }
    return rows;
}

} // namespace

FilterBar::FilterBar(QWidget* container, QTableWidget* table, QObject* parent)
    : QObject(parent), m_container(container), m_table(table),
      m_placeholder(new QWidget(container)), m_dateFilter(new QCheckList(container)),
      m_dstLabel(new QLabel(container)), m_userFilter(new QCheckList(container)),
      m_eventNameFilter(new QCheckList(container)), m_eventIdFilter(new QCheckList(container))
{
    m_dateFilter->setObjectName(QStringLiteral("dateFilter"));
    m_userFilter->setObjectName(QStringLiteral("userFilter"));
    m_eventNameFilter->setObjectName(QStringLiteral("eventNameFilter"));
    m_eventIdFilter->setObjectName(QStringLiteral("eventIdFilter"));
}

void FilterBar::build()
{
    if (!m_container || !m_table)
        return;
    if (m_built) {
        // Deleting the layout also deletes the button box inside it; the widgets stay.
        delete m_filterLayout;
        delete m_resetFilterButton;
        delete m_setFilterButton;
    }

    // Own entries ("filter bar"): the buttons share 80 pixels, so their words must be short.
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
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(m_setFilterButton);
    buttons->addWidget(m_resetFilterButton);

    m_filterLayout = new ColumnAlignedLayout;
    m_filterLayout->addWidget(m_placeholder);
    m_filterLayout->addLayout(buttons);
    m_filterLayout->addWidget(m_dateFilter);
    m_filterLayout->addWidget(m_dstLabel);
    m_filterLayout->addWidget(m_userFilter);
    m_filterLayout->addWidget(m_eventNameFilter);
    m_filterLayout->addWidget(m_eventIdFilter);
    m_container->setLayout(m_filterLayout);
    m_filterLayout->setHeader(m_table->horizontalHeader());

    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this,
            &FilterBar::invalidateAlignedLayout, Qt::UniqueConnection);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &FilterBar::invalidateAlignedLayout, Qt::UniqueConnection);
    m_built = true;
}

void FilterBar::rebuildLists()
{
    QCheckList* lists[] = {m_dateFilter, m_userFilter, m_eventNameFilter, m_eventIdFilter};
    for (QCheckList* list : lists)
        list->clear();
    if (!m_table)
        return;
    const FilterValues values = collectFilterValues(tableRows(m_table));
    m_dateFilter->appendValues(values.dates, false, Qt::Unchecked);
    m_userFilter->appendValues(values.users, false, Qt::Unchecked);
    m_eventNameFilter->appendValues(values.events, false, Qt::Unchecked);
    m_eventIdFilter->appendValues(values.eventIds, false, Qt::Unchecked);
    showAllRows();
}

void FilterBar::setFilter()
{
    if (!m_table)
        return;
    const FilterSelection selection = FilterSelection::fromLists(
        m_dateFilter->checkedTexts(), m_userFilter->checkedTexts(),
        m_eventNameFilter->checkedTexts(), m_eventIdFilter->checkedTexts());
    const QVector<bool> shown = matchFilter(tableRows(m_table), selection);
    // Only rows whose visibility changes are touched.
    for (int row = 0; row < shown.size(); ++row) {
        if (m_table->isRowHidden(row) == shown.at(row))
            m_table->setRowHidden(row, !shown.at(row));
    }
}

void FilterBar::resetFilter()
{
    QCheckList* lists[] = {m_dateFilter, m_userFilter, m_eventNameFilter, m_eventIdFilter};
    for (QCheckList* list : lists)
        list->setAllCheckStates(Qt::Unchecked);
    showAllRows();
}

void FilterBar::invalidateAlignedLayout()
{
    if (m_filterLayout)
        m_filterLayout->invalidate();
}

void FilterBar::showAllRows()
{
    if (!m_table)
        return;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (m_table->isRowHidden(row))
            m_table->setRowHidden(row, false);
    }
}
