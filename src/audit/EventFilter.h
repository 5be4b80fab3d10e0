#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// Event filter values and matching, on the texts of the events table (no widgets).
//
// Usage:
//   QVector<FilterRow> rows;                       // one per table row, top to bottom
//   rows.append(filterRowFromCells(dateCell, userCell, eventCell, eventIdCell));
//   const FilterValues values = collectFilterValues(rows);     // what each list offers
//   const FilterSelection chosen = FilterSelection::fromLists(d, u, e, i); // checked texts
//   const QVector<bool> shown = matchFilter(rows, chosen);
// Both passes are linear in the number of rows.

struct FilterRow
{
    QString date; // the day: first blank-separated word of the "Date" cell
    QString user;
    QString event;
    QString eventId;
};

// The value a "Date" cell contributes: its first blank-separated word, or the whole text
// when it has none.
QString dateFilterValue(const QString& dateCell);
FilterRow filterRowFromCells(const QString& dateCell, const QString& userCell,
                             const QString& eventCell, const QString& eventIdCell);

// Distinct values of each column, in order of first appearance.
struct FilterValues
{
    QStringList dates;
    QStringList users;
    QStringList events;
    QStringList eventIds;
};
FilterValues collectFilterValues(const QVector<FilterRow>& rows);

// Chosen values: alternatives within a column, conjunction across columns; an empty column
// does not restrict. Comparison is exact and case-sensitive.
struct FilterSelection
{
    QSet<QString> dates;
    QSet<QString> users;
    QSet<QString> events;
    QSet<QString> eventIds;

    static FilterSelection fromLists(const QStringList& dates, const QStringList& users,
                                     const QStringList& events, const QStringList& eventIds);
    bool isEmpty() const;
};

bool rowMatches(const FilterRow& row, const FilterSelection& selection);
// One entry per row: true when the row stays visible.
QVector<bool> matchFilter(const QVector<FilterRow>& rows, const FilterSelection& selection);
