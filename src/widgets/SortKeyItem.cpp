#include "widgets/SortKeyItem.h"

#include <QHeaderView>
#include <QTableWidget>

SortKeyItem::SortKeyItem(const QString& text, qint64 key, qint64 tie)
    : QTableWidgetItem(text, itemType), m_key(key), m_tie(tie), m_hasKey(true)
{
}

SortKeyItem::SortKeyItem(const QString& text, qint64 tie)
    : QTableWidgetItem(text, itemType), m_tie(tie)
{
}

bool SortKeyItem::operator<(const QTableWidgetItem& other) const
{
    if (other.type() != itemType)
        return QTableWidgetItem::operator<(other);
    const auto& that = static_cast<const SortKeyItem&>(other);
    if (m_hasKey && that.m_hasKey) {
        if (m_key != that.m_key)
            return m_key < that.m_key;
    } else {
        const int order = text().compare(that.text(), Qt::CaseInsensitive);
        if (order != 0)
            return order < 0;
    }
    // A descending sort asks "that < this": ties are turned round too, so that they come out in
    // the audit's order either way.
    const QTableWidget* table = tableWidget();
    if (table && table->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder)
        return that.m_tie < m_tie;
    return m_tie < that.m_tie;
}

QTableWidgetItem* SortKeyItem::clone() const
{
    // QTableWidgetItem's copy constructor makes a plain item (type 0): copy onto one of ours.
    auto* copy = new SortKeyItem(QString(), m_tie);
    *copy = *this;
    return copy;
}

void enableHeaderSorting(QTableWidget* table)
{
    if (table->isSortingEnabled())
        return;
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsClickable(true);
    // The header's own default is the first column descending: the fill order is ascending.
    header->setSortIndicator(0, Qt::AscendingOrder);
    table->setSortingEnabled(true);
}

SortingPause::SortingPause(QTableWidget* table)
    : m_table(table), m_wasSorting(table->isSortingEnabled())
{
    if (m_wasSorting)
        m_table->setSortingEnabled(false);
}

SortingPause::~SortingPause()
{
    if (m_wasSorting)
        m_table->setSortingEnabled(true);
}
