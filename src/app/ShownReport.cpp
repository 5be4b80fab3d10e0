/*
 * Gathers what the main window shows into a ReportData for the exports. Event rows are read in
 * audit order, each with its DST mark, stand-out reason and optional name column. The users table
 * follows row by row. Configuration and information values come from labels found by object name,
 * each captioned by a sibling label named with a "Caption" suffix, or by a default caption when
 * that label is absent.
 */
#include "app/ShownReport.h"

#include "audit/AuditStore.h"
#include "audit/LockInfoDecoding.h"
#include "widgets/EventMarks.h"
#include "widgets/SortKeyItem.h"

#include <QBrush>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <numeric>

namespace {

// A missing item gives an empty cell, so every row has exactly the requested number of cells.
QStringList rowTexts(const QTableWidget& table, int row, int columns)
{
    QStringList cells;
    for (int column = 0; column < columns; ++column) {
        const QTableWidgetItem* item = table.item(row, column);
        cells << (item ? item->text() : QString());
    }
    return cells;
}

// The rows in the audit's order whatever the header sorted by: the report is the lock's trail.
// The "#" cell knows the row's place in the audit; a row without one keeps its place.
QVector<int> auditOrder(const QTableWidget& table)
{
    // Each row's place is the tie of its SortKeyItem, or its own index when it has none. Places 2,
    // 0, 1 give the order 1, 2, 0. The stable sort keeps rows with equal places in table order.
    QVector<int> rows(table.rowCount());
    std::iota(rows.begin(), rows.end(), 0);
    QVector<qint64> place(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        const QTableWidgetItem* item = table.item(row, 0);
        place[row] = item && item->type() == SortKeyItem::itemType
                         ? static_cast<const SortKeyItem*>(item)->tie()
                         : row;
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [&place](int a, int b) { return place[a] < place[b]; });
    return rows;
}

} // namespace

ReportData ShownReport::read(const QWidget& window, const QTableWidget& events,
                             const QTableWidget& users, bool dstApplied)
{
    ReportData data;
    // Only a solid yellow background counts as a DST mark; another colour or pattern does not.
    const QBrush marked(Qt::yellow, Qt::SolidPattern);
    data.eventRows.reserve(events.rowCount());
    for (const int row : auditOrder(events)) {
        data.eventRows.append(rowTexts(events, row, ReportData::eventColumnCount));
        const QTableWidgetItem* dst = events.item(row, ReportData::dstColumn);
        data.dstMarked.append(dst && dst->background() == marked);
        data.standOut.append(EventMarks::reason(&events, row));
        // The name column is read only when the table has one past the report columns; otherwise
        // eventNames stays empty.
        if (events.columnCount() > ReportData::eventColumnCount) {
            const QTableWidgetItem* name = events.item(row, ReportData::eventColumnCount);
            data.eventNames.append(name ? name->text() : QString());
        }
    }
    for (int row = 0; row < users.rowCount(); ++row)
        data.userRows.append(rowTexts(users, row, ReportData::userColumnCount));
    // A configuration label absent from the window still gives an entry, with the default caption
    // and an empty value.
    for (int i = 0; i < ReportData::configurationCount; ++i) {
        const QString name = ReportData::configurationLabelName(i);
        const auto* value = window.findChild<QLabel*>(name);
        const auto* caption = window.findChild<QLabel*>(name + QStringLiteral("Caption"));
        data.setConfiguration(name, caption ? caption->text() : ReportData::defaultCaption(i),
                              value ? value->text() : QString());
    }
    const auto* downloadDate = window.findChild<QLabel*>(QStringLiteral("labelDlDate"));
    data.downloadDate = downloadDate ? downloadDate->text() : QString();
    // Which lock, in the panel's order: identity, then the two download dates.
    for (const PanelField& field : informationPanelFields(AuditStore(), 0, 0)) {
        if (!ReportData::isInformationLabel(field.objectName))
            continue;
        const auto* value = window.findChild<QLabel*>(field.objectName);
        const auto* caption =
            window.findChild<QLabel*>(field.objectName + QStringLiteral("Caption"));
        const QString text = value ? value->text() : QString();
        data.addInformation(caption ? caption->text() : field.caption, text);
        // The lock name and serial number are also kept apart from the information list.
        if (field.objectName == QLatin1String("labelLockName"))
            data.lockName = text;
        else if (field.objectName == QLatin1String("labelLockSN"))
            data.serialNumber = text;
    }
    data.dstApplied = dstApplied;
    return data;
}
