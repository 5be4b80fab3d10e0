/*
 * Holds either one lock's history or the events a search over every lock found, as small rows
 * (time, code, user, source, gap flag, lock index), and makes the events table's texts only when a
 * view asks for a cell. Every fill goes through reset(), which wraps the rebuild in one model
 * reset so views never see a half-built list. The display, sort and filter roles all read the same
 * rows: cellText() makes the texts, and dayKey() and userEventKey() give the keys the filter bar
 * groups by. The background, icon and tooltip roles come from standOutText(), with the hours
 * picked per row by hoursOf(). In a search, two lock columns come first, so event column numbers
 * are shifted by eventColumnOffset().
 */
#include "history/HistoryModel.h"

#include "archive/AuditRecords.h"
#include "audit/AlarmTexts.h"
#include "audit/AuditTime.h"
#include "audit/EventDecoding.h"
#include "export/ReportData.h"
#include "widgets/EventMarks.h"

#include <QBrush>
#include <QColor>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

// Columns counted from the first event column. EventColumns (7) is both the number of event
// columns and the index cellText() takes for the extra Name column.
enum EventColumn
{
    NumberColumn = 0,
    DeviceColumn = 1,
    DateColumn = 2,
    DstDateColumn = 3,
    UserColumn = 4,
    EventColumn = 5,
    EventIdColumn = 6,
    EventColumns = 7,
};

// One key for an event's kind and user: the sort key of those two columns, and what the filter
// lists take once each.
qint64 userEventKey(qint32 code, qint32 user)
{
    // The user goes in through quint32 so a negative number does not sign-extend over the code:
    // code 5 and user -1 give 0x5FFFFFFFF, not -1.
    return (qint64(code) << 32) | quint32(user);
}

// The day of an audit time (midnight-aligned, times before the epoch included), apart from "no
// time".
qint64 dayKey(qint64 time)
{
    // A time of 0 means "no time" and gets a key of its own, far below the day keys of ordinary
    // times.
    constexpr qint64 day = 86400;
    if (time == 0)
        return -(qint64(1) << 40);
    // Negative times round down, not toward zero. For example, -1 gives -((1 + 86399) / 86400) =
    // -1, and -86401 gives -2. For positive times, 86399 gives 0.
    return time >= 0 ? time / day : -((-time + day - 1) / day);
}

// Only the background is marked. Gap rows get no icon, tooltip or reason.
QVariant gapMark(int role)
{
    // A hole in the history must not pass for an event.
    if (role == Qt::BackgroundRole)
        return QBrush(QColor(0xff, 0xe0, 0xb2));
    return QVariant();
}

} // namespace

HistoryModel::HistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

void HistoryModel::setDisplay(int dateFormat, int hourFormat)
{
    // Every date text changes, so views must drop everything they hold.
    beginResetModel();
    m_dateFormat = dateFormat;
    m_hourFormat = hourFormat;
    endResetModel();
}

// m_fleet is set before fill() runs, so columnCount() and eventColumnOffset() already answer for
// the new mode when the reset ends. The lock list is emptied along with the rows.
void HistoryModel::reset(bool fleet, const std::function<void()>& fill)
{
    beginResetModel();
    m_fleet = fleet;
    m_rows.clear();
    m_locks.clear();
    fill();
    endResetModel();
}

void HistoryModel::clear()
{
    // Keeps the current mode: an emptied search still has its two lock columns.
    reset(m_fleet, [] {});
}

void HistoryModel::setHistory(const QVector<Archive::HistoryEntry>& entries,
                              const HistoryPeriod& period)
{
    // Events are numbered only as they are kept, so numbers have no holes and gaps keep 0. For
    // example, with entries A (old), B and C (new) and B outside the period, C gets 1 and A gets
    // 2.
    reset(false, [&] {
        m_rows.reserve(entries.size());
        int number = 0;
        // Newest first, as the events table; the same choice of rows as historyRows().
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            Row row;
            row.time = it->time;
            if (it->gap) {
                // A gap is kept when any part of its span reaches into the period, even if both
                // ends lie outside it.
                if (!period.touches(it->previousTime, it->time))
                    continue;
                row.gap = true;
                row.previousTime = it->previousTime;
            } else {
                if (!period.contains(it->time))
                    continue;
                const AuditEvent event = historyEntryEvent(*it);
                row.number = ++number;
                row.code = event.code;
                row.user = event.user;
                row.source = event.source;
            }
            m_rows.append(row);
        }
    });
}

// Each distinct serial number is stored once in m_locks, and rows keep its index. For example,
// events of locks X, Y, X give m_locks [X, Y] and row locks 0, 1, 0.
void HistoryModel::setFleetEvents(const QVector<Archive::FleetEvent>& events)
{
    reset(true, [&] {
        m_rows.reserve(events.size());
        QHash<QString, int> locks;
        for (const Archive::FleetEvent& found : events) {
            auto lock = locks.constFind(found.identity);
            if (lock == locks.cend()) {
                lock = locks.insert(found.identity, m_locks.size());
                m_locks.append(Lock{found.identity, found.lockName});
            }
            const AuditEvent event = eventFromRecord(found.stream, found.bytes);
            Row row;
            row.time = found.time;
            row.number = m_rows.size() + 1;
            row.lock = *lock;
            row.code = event.code;
            row.user = event.user;
            row.source = event.source;
            m_rows.append(row);
        }
    });
}

void HistoryModel::setUserNames(const UserNames& names)
{
    // The Name column can appear or go, so a change is a full reset, not a dataChanged.
    if (names == m_names)
        return;
    beginResetModel();
    m_names = names;
    endResetModel();
}

void HistoryModel::setBusinessHours(const BusinessHours& hours)
{
    // Hours change only the marks, never the columns, so views are just told to redraw those
    // roles.
    if (hours == m_hours)
        return;
    m_hours = hours;
    marksChanged();
}

void HistoryModel::setLockBusinessHours(const QHash<QString, BusinessHours>& hours)
{
    m_lockHours = hours;
    marksChanged();
}

// With no rows there is nothing to signal: index(-1, ...) would be invalid.
void HistoryModel::marksChanged()
{
    // Every role the marks of a row that stands out are made of.
    if (!m_rows.isEmpty())
        emit dataChanged(
            index(0, 0), index(m_rows.size() - 1, columnCount() - 1),
            {Qt::BackgroundRole, Qt::DecorationRole, Qt::ToolTipRole, EventMarks::reasonRole});
}

const BusinessHours& HistoryModel::hoursOf(const Row& row) const
{
    // Only a search uses per-lock hours. A serial number missing from the hash falls back to the
    // common hours, as every history row does.
    if (m_fleet && !m_lockHours.isEmpty()) {
        const auto found = m_lockHours.constFind(m_locks.at(row.lock).identity);
        if (found != m_lockHours.cend())
            return *found;
    }
    return m_hours;
}

bool HistoryModel::isGap(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).gap;
}

QString HistoryModel::standOutReason(int row) const
{
    // Gaps never stand out and out-of-range rows give an empty reason.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).gap)
        return QString();
    const Row& r = m_rows.at(row);
    return standOutText(r.code, r.time, hoursOf(r));
}

bool HistoryModel::standsOut(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).gap)
        return false;
    const Row& r = m_rows.at(row);
    return ::standsOut(r.code, r.time, hoursOf(r));
}

// Each list takes a text once, in row order. The text is only made when its key is new (a day, a
// code-and-user pair, or a code), so a year of rows costs one formatting per distinct key. Gap
// rows always go through because their texts differ from any event's.
FilterValues HistoryModel::filterValues() const
{
    FilterValues values;
    QSet<QString> seen[4];
    QStringList* lists[] = {&values.dates, &values.users, &values.events, &values.eventIds};
    const auto add = [&seen, &lists](int list, const QString& text) {
        if (!seen[list].contains(text)) {
            seen[list].insert(text);
            lists[list]->append(text);
        }
    };
    const int offset = eventColumnOffset();
    QSet<qint64> days;
    QSet<qint64> userEvents;
    QSet<qint32> codes;
    QHash<QString, qint64> userNumbers;
    for (const Row& row : m_rows) {
        // A gap's cells are read as they are; it has no user number.
        if (row.gap || !days.contains(dayKey(row.time))) {
            if (!row.gap)
                days.insert(dayKey(row.time));
            add(0, dateFilterValue(cellText(row, offset + DateColumn)));
        }
        const qint64 userEvent = userEventKey(row.code, row.user);
        if (row.gap || !userEvents.contains(userEvent)) {
            const QString user = cellText(row, offset + UserColumn);
            if (!row.gap) {
                userEvents.insert(userEvent);
                // The first user number met for a text is the one it sorts by. A gap's empty user
                // text gets none and goes last.
                if (!userNumbers.contains(user))
                    userNumbers.insert(user, row.user);
            }
            add(1, user);
            add(2, cellText(row, offset + EventColumn));
        }
        if (row.gap || !codes.contains(row.code)) {
            if (!row.gap)
                codes.insert(row.code);
            add(3, cellText(row, offset + EventIdColumn));
        }
    }
    // Users in the order of their numbers; those without one after them, as they came.
    const qint64 none = std::numeric_limits<qint64>::max();
    // Stable, so texts with the same number, and all texts without one, keep the order they came
    // in. For example, a (12), b (none) and c (3) become c, a, b.
    std::stable_sort(values.users.begin(), values.users.end(),
                     [&userNumbers, none](const QString& a, const QString& b) {
                         return userNumbers.value(a, none) < userNumbers.value(b, none);
                     });
    return values;
}

// Empty unless there is a Name column. hasNames() is false in a search, so EventColumns needs no
// offset here.
QStringList HistoryModel::filterNames() const
{
    QStringList names;
    if (!hasNames())
        return names;
    QSet<qint64> userEvents;
    QSet<QString> seen;
    for (const Row& row : m_rows) {
        const qint64 userEvent = userEventKey(row.code, row.user);
        if (!row.gap && userEvents.contains(userEvent))
            continue;
        if (!row.gap)
            userEvents.insert(userEvent);
        const QString name = cellText(row, EventColumns);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

// first starts at the largest value so any time lowers it. Rows without a time (0) and gaps are
// skipped.
bool HistoryModel::filterTimeSpan(qint64& first, qint64& last) const
{
    first = std::numeric_limits<qint64>::max();
    last = 0;
    for (const Row& row : m_rows) {
        if (!row.gap && row.time != 0) {
            first = std::min(first, row.time);
            last = std::max(last, row.time);
        }
    }
    return last != 0;
}

int HistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int HistoryModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // For example, a history gives 7 columns, or 8 with names, and a search gives 2 + 7 = 9.
    return eventColumnOffset() + EventColumns + (hasNames() ? 1 : 0);
}

QStringList HistoryModel::columnTitles() const
{
    QStringList titles;
    if (m_fleet)
        titles << lockColumnTitles().mid(0, 2);
    titles << ExportTexts::eventColumnTitles();
    if (hasNames())
        titles << tr("Name");
    return titles;
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // value() gives an empty title for a section past the list.
    return columnTitles().value(section);
}

QString HistoryModel::cellText(const Row& row, int column) const
{
    // column is the model's own column. In a search the first two come from the lock list, and the
    // rest are shifted to match EventColumn.
    if (m_fleet) {
        if (column == 0)
            return m_locks.at(row.lock).identity;
        if (column == 1)
            return m_locks.at(row.lock).name;
        column -= 2;
    }
    // A gap's date cell shows its older end, " - ", then its newer end. Its event cell has the gap
    // text and every other cell is empty.
    if (row.gap) {
        if (column == DateColumn)
            return formatEventTime(row.previousTime, m_dateFormat, m_hourFormat) +
                   QStringLiteral(" - ") + formatEventTime(row.time, m_dateFormat, m_hourFormat);
        return column == EventColumn ? historyGapText() : QString();
    }
    switch (column) {
    case NumberColumn:
        return QString::number(row.number);
    case DeviceColumn: {
        // Only the source is set, since it is all the device text is taken from here.
        AuditEvent event;
        event.source = row.source;
        return eventDeviceText(event);
    }
    case DateColumn:
    case DstDateColumn:
        // The archive keeps no daylight-saving reference: both dates are the lock's own.
        return formatEventTime(row.time, m_dateFormat, m_hourFormat);
    case UserColumn:
        return eventUserText(row.code, row.user);
    case EventColumn:
        return eventNameText(row.code, row.user);
    case EventIdColumn:
        return QString::number(row.code);
    case EventColumns:
        return m_names.nameOfEvent(row.code, row.user);
    default:
        return QString();
    }
}

// Out of range gives an empty list. Otherwise there is one text per column, lock columns and Name
// included.
QStringList HistoryModel::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= m_rows.size())
        return texts;
    const int columns = columnCount();
    for (int column = 0; column < columns; ++column)
        texts << cellText(m_rows.at(row), column);
    return texts;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= columnCount())
        return QVariant();
    const Row& row = m_rows.at(index.row());
    // Relative to the event columns. The lock columns of a search come out negative and match no
    // case below.
    const int column = index.column() - eventColumnOffset();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    // The date columns sort by the raw time and the user column by the number. Other columns and
    // gaps give an empty value.
    case sortKeyRole:
        if (row.gap)
            return QVariant();
        if (column == DateColumn || column == DstDateColumn)
            return row.time;
        if (column == UserColumn)
            return qint64(row.user);
        return QVariant();
    case filterGroupRole:
        // What decides each filtered text: the day the date's, the code and the user the
        // user's and the event's, the code the id's. A gap's cells are read as they are.
        if (row.gap)
            return QVariant();
        if (column == DateColumn)
            return dayKey(row.time);
        if (column == UserColumn || column == EventColumn)
            return userEventKey(row.code, row.user);
        if (column == EventIdColumn)
            return qint64(row.code);
        return QVariant();
    case Qt::BackgroundRole:
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
    case EventMarks::reasonRole: {
        if (row.gap)
            return gapMark(role);
        // Worked out on each call from the row's hours, so a change of hours needs only
        // marksChanged(). An empty reason means no mark in any role.
        const QString reason = standOutText(row.code, row.time, hoursOf(row));
        if (reason.isEmpty())
            return QVariant();
        if (role == Qt::BackgroundRole)
            return EventMarks::background();
        if (role == Qt::ToolTipRole)
            return reason;
        // The icon in the Event cell, the reason on the row's first cell, as in every table.
        if (role == Qt::DecorationRole)
            return column == EventColumn ? QVariant(EventMarks::icon()) : QVariant();
        // Only the reason role is left here, given on column 0 alone.
        return index.column() == 0 ? QVariant(reason) : QVariant();
    }
    default:
        return QVariant();
    }
}
