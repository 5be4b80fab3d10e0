#pragma once

#include "archive/Archive.h"

#include <QDate>
#include <QStringList>
#include <QVector>

// A lock's archived history as the events table shows it, and its events per day. Shared by the
// archive window and `corvatex-audit-cli archive events`, so both show the same rows.

// A period of days on the lock's own clock; an invalid end is open.
struct HistoryPeriod
{
    QDate from;
    QDate to;

    bool contains(qint64 auditTime) const;
    // Whether a gap from older to newer overlaps the period.
    bool touches(qint64 older, qint64 newer) const;
};

struct HistoryRow
{
    // The seven events-table cells: #, Device, Date, Date with DST, User, Event, Event ID. A gap
    // has its span under Date and "Events missing between these dates" under Event.
    QStringList cells;
    bool gap = false;
    qint64 time = 0; // the event's time, or the newer end of a gap
    int code = -1;   // the event's code and user (-1 for a gap): its marks and its name
    int user = -1;
};

// Newest first, numbered 1, 2, ... (gaps get no number); only what falls in the period.
QVector<HistoryRow> historyRows(const QVector<Archive::HistoryEntry>& entries,
                                const HistoryPeriod& period, int dateFormat, int hourFormat);

// The locks list: column titles and the seven cells of one lock (serial number, lock name,
// firmware, events, first event, last event, last download).
QStringList lockColumnTitles();
QStringList lockRowTexts(const Archive::LockSummary& lock, int dateFormat, int hourFormat);

// The event of a history entry: decoded from its record, or as read beside it.
AuditEvent historyEntryEvent(const Archive::HistoryEntry& entry);

// The lock list's alarm count, empty where an older archive does not know it.
QString lockAlarmsText(const Archive::LockSummary& lock);

// The seven events-table cells of an event found by a search over every lock, numbered.
QStringList fleetEventCells(const Archive::FleetEvent& event, int number, int dateFormat,
                            int hourFormat);

// "Events missing between these dates", translated.
QString historyGapText();

struct DayCount
{
    QDate day;
    int openings = 0;
    int alarms = 0;
    int others = 0;

    int total() const { return openings + alarms + others; }
};

// One entry per day of the period, oldest first, days without events included. An open end
// stops at the history's first or last dated event; an empty history gives no days. At most
// maxDays days are counted, the newest ones.
QVector<DayCount> eventsPerDay(const QVector<Archive::HistoryEntry>& entries,
                               const HistoryPeriod& period, int maxDays = 3660);

// The first and last day with a dated event (invalid when none).
HistoryPeriod historySpan(const QVector<Archive::HistoryEntry>& entries);
