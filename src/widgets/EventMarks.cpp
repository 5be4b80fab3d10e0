#include "widgets/EventMarks.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QStyle>
#include <QTableWidget>

namespace EventMarks {

QBrush background()
{
    // Darker than the yellow mark, so the two differ in a grey print as well.
    return QBrush(QColor(0xf2, 0x9e, 0x9e));
}

QIcon icon()
{
    return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
}

void markRow(QTableWidget* table, int row, const QString& reason, int iconColumn)
{
    if (reason.isEmpty() || row < 0 || row >= table->rowCount())
        return;
    const QBrush brush = background();
    for (int column = 0; column < table->columnCount(); ++column) {
        QTableWidgetItem* item = table->item(row, column);
        if (!item)
            continue;
        // The daylight-saving mark keeps its yellow: it says something else about that cell.
        if (item->background().style() == Qt::NoBrush)
            item->setBackground(brush);
        item->setToolTip(reason);
        if (column == iconColumn)
            item->setIcon(icon());
        if (column == 0)
            item->setData(reasonRole, reason);
    }
}

QString reason(const QAbstractItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return QString();
    return model->index(row, 0).data(reasonRole).toString();
}

bool standsOut(const QAbstractItemModel* model, int row)
{
    return !reason(model, row).isEmpty();
}

QString reason(const QTableWidget* table, int row)
{
    return reason(table->model(), row);
}

bool standsOut(const QTableWidget* table, int row)
{
    return !reason(table, row).isEmpty();
}

} // namespace EventMarks
