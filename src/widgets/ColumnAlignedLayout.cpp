/*
 * Lines the items of an ordinary horizontal box up under the sections of a table header.
 * setGeometry lets QHBoxLayout place them first, keeping its top and height, then replaces each
 * left edge and width from the header.
 */
#include "widgets/ColumnAlignedLayout.h"

#include <QHeaderView>
#include <QWidget>

#include <algorithm>

ColumnAlignedLayout::ColumnAlignedLayout() = default;

ColumnAlignedLayout::ColumnAlignedLayout(QWidget* parent) : QHBoxLayout(parent) {}

void ColumnAlignedLayout::setGeometry(const QRect& rect)
{
    QHBoxLayout::setGeometry(rect);

    QWidget* owner = parentWidget();
    if (!m_header || !owner || m_header->count() != count())
        return;

    // Offset from the owner's origin to the header's: header 30 pixels right, section at 100 gives
    // left 30 + 100 + 15 = 145.
    const int delta =
        m_header->mapToGlobal(QPoint(0, 0)).x() - owner->mapToGlobal(QPoint(0, 0)).x();
    for (int i = 0; i < m_header->count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (!item)
            continue;
        const int position = m_header->sectionViewportPosition(i);
        const int size = m_header->sectionSize(i);
        QRect geometry = item->geometry();
        geometry.setLeft(delta + position + inset);
        // A hidden or narrow column gets a zero-width item rather than a negative one.
        geometry.setWidth(std::max(0, size - 2 * inset));
        item->setGeometry(geometry);
    }
}
