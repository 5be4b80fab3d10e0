/*
 * Builds and applies the events-table filter. Each row is reduced to four strings, with the date
 * cell cut to its first space-separated word. collectFilterValues gathers each column's distinct
 * values in first-seen order for the filter lists. matchFilter gives one bool per row for a
 * FilterSelection, in which an empty set leaves its column unrestricted.
 */
#include "audit/EventFilter.h"

namespace {

// Appends value to list the first time it is seen.
void collect(const QString& value, QSet<QString>& seen, QStringList& list)
{
    if (seen.contains(value))
        return;
    seen.insert(value);
    list.append(value);
}

bool allows(const QSet<QString>& chosen, const QString& value)
{
    // An empty choice means the column does not filter at all.
    return chosen.isEmpty() || chosen.contains(value);
}

QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

} // namespace

QString dateFilterValue(const QString& dateCell)
{
    // Keeping only the first word of a cell such as "date time" leaves the date alone, so all rows
    // of one day share one filter value; a blank cell is returned unchanged.
    const QStringList words = dateCell.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? dateCell : words.first();
}

FilterRow filterRowFromCells(const QString& dateCell, const QString& userCell,
                             const QString& eventCell, const QString& eventIdCell)
{
    return FilterRow{dateFilterValue(dateCell), userCell, eventCell, eventIdCell};
}

FilterValues collectFilterValues(const QVector<FilterRow>& rows)
{
    FilterValues values;
    QSet<QString> dates, users, events, eventIds;
    for (const FilterRow& row : rows) {
        // The sets only detect repeats; the lists keep the order in which values first appear in
        // the rows.
        collect(row.date, dates, values.dates);
        collect(row.user, users, values.users);
        collect(row.event, events, values.events);
        collect(row.eventId, eventIds, values.eventIds);
    }
    return values;
}

FilterSelection FilterSelection::fromLists(const QStringList& dates, const QStringList& users,
                                           const QStringList& events, const QStringList& eventIds)
{
    return FilterSelection{toSet(dates), toSet(users), toSet(events), toSet(eventIds)};
}

bool FilterSelection::isEmpty() const
{
    return dates.isEmpty() && users.isEmpty() && events.isEmpty() && eventIds.isEmpty();
}

bool rowMatches(const FilterRow& row, const FilterSelection& s)
{
    // Columns combine with AND; within one column, any chosen value matches.
    return allows(s.dates, row.date) && allows(s.users, row.user) && allows(s.events, row.event) &&
           allows(s.eventIds, row.eventId);
}

QVector<bool> matchFilter(const QVector<FilterRow>& rows, const FilterSelection& selection)
{
    QVector<bool> shown;
    shown.reserve(rows.size());
    for (const FilterRow& row : rows)
        shown.append(rowMatches(row, selection));
    return shown;
}
