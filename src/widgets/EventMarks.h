#pragma once

#include <QBrush>
#include <QIcon>
#include <QString>

class QAbstractItemModel;
class QTableWidget;

// The look of an event that stands out (an alarm, or an opening outside business hours), the
// same in every table: a background that stays apart from the yellow daylight-saving mark also
// in grey, a warning icon in the Event cell and a tooltip that names the kind. The reason is kept
// on the row's first cell, where the filter bar's "Alarms only" finds it.
namespace EventMarks {

// Apart from the filter bar's sort and filter keys (Qt::UserRole + 40 and 41).
constexpr int reasonRole = Qt::UserRole + 42;

QBrush background();
QIcon icon();
// reason: what the event is ("Alarm: wrong codes"); empty leaves the row as it is.
void markRow(QTableWidget* table, int row, const QString& reason, int iconColumn);
bool standsOut(const QTableWidget* table, int row);
QString reason(const QTableWidget* table, int row);
// The same for any view's model (a model gives the reason as reasonRole of a row's first cell).
bool standsOut(const QAbstractItemModel* model, int row);
QString reason(const QAbstractItemModel* model, int row);

} // namespace EventMarks
