/*
 * Turns a lock's archived history entries into events-table rows, per-day counts and the texts of
 * the locks list. historyRows reverses the entries to show them newest first and filters them by a
 * HistoryPeriod: events through contains, gaps through touches on both of their ends. Only event
 * rows are numbered. Days come from auditDay, which counts whole days from the audit epoch's date
 * without building a date-time; shownDate adds that time 0 and the year 2000 have no date.
 * eventsPerDay fills one slot per day between the period's ends, or the history's span where an
 * end is open, keeping at most the newest maxDays days.
 */
#include "archive/HistoryRows.h"

#include "archive/AuditRecords.h"
#include "audit/AuditTime.h"
#include "audit/EventDecoding.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The day of an audit time, as dateTimeFromAuditTime(time).date() gives it (audit times count
// UTC seconds from midnight), without a date-time for every event of a long history.
QDate auditDay(qint64 time)
{
    constexpr qint64 secondsPerDay = 86400;
    // Static, so the epoch's date is computed once.
    static const QDate epoch = auditEpoch().date();
    // Floor division, so times before the epoch fall on earlier days: -1 gives day -1, -86400
    // gives day -1, and 86399 gives day 0.
    const qint64 days = time >= 0 ? time / secondsPerDay : -((-time - 1) / secondsPerDay) - 1;
    return epoch.addDays(days);
}

// A date the events table would show: none for 0 and for the year 2000 (an unset clock).
QDate shownDate(qint64 time)
{
    if (time == 0)
        return QDate();
    const QDate day = auditDay(time);
    return day.year() == 2000 ? QDate() : day;
}

bool withinDays(const QDate& day, const QDate& from, const QDate& to)
{
    return (!from.isValid() || day >= from) && (!to.isValid() || day <= to);
}

} // namespace

bool HistoryPeriod::contains(qint64 auditTime) const
{
    // With both ends open every time passes, 0 included; otherwise an undated time is never
    // inside.
    if (!from.isValid() && !to.isValid())
        return true;
    if (auditTime == 0)
        return false;
    return withinDays(auditDay(auditTime), from, to);
}

bool HistoryPeriod::touches(qint64 older, qint64 newer) const
{
    if (contains(older) || contains(newer))
        return true;
    // Neither end is inside the period, so the gap touches only when its day range spans it.
    // Example: a gap from 1 to 30 March touches 10 to 12 March.
    if (older == 0 || newer == 0)
        return false;
    const QDate first = auditDay(older);
    const QDate last = auditDay(newer);
    return (!from.isValid() || last >= from) && (!to.isValid() || first <= to);
}

QStringList lockColumnTitles()
{
    return {QCoreApplication::translate("Archive", "Serial number"),
            QCoreApplication::translate("Archive", "Lock name"),
            QCoreApplication::translate("Archive", "Firmware"),
            QCoreApplication::translate("Archive", "Events"),
            QCoreApplication::translate("Archive", "First event"),
            QCoreApplication::translate("Archive", "Last event"),
            QCoreApplication::translate("Archive", "Last download")};
}

QStringList lockRowTexts(const Archive::LockSummary& lock, int dateFormat, int hourFormat)
{
    // Empty when the lock has no valid last download.
    const QString lastDownload =
        lock.lastDownload.isValid()
            ? formatDateTimeAlways(lock.lastDownload, dateFormat, hourFormat)
            : QString();
    return {lock.identity,
            lock.name,
            lock.firmware,
            QString::number(lock.events),
            formatEventTime(lock.firstEvent, dateFormat, hourFormat),
            formatEventTime(lock.lastEvent, dateFormat, hourFormat),
            lastDownload};
}

AuditEvent historyEntryEvent(const Archive::HistoryEntry& entry)
{
    // Undecoded entries are decoded from their record bytes. Decoded ones take the same source
    // rule as eventFromRecord: keypad events get keypadSource, all else 1.
    if (!entry.decoded)
        return eventFromRecord(entry.stream, entry.bytes);
    AuditEvent event;
    event.time = entry.time;
    event.dstTime = entry.time;
    event.code = entry.code;
    event.user = entry.user;
    event.source = entry.stream == ArchiveStream::KeyKeypadEvents ? AuditEvent::keypadSource : 1;
    return event;
}

QString lockAlarmsText(const Archive::LockSummary& lock)
{
    // A negative count is shown as an empty cell.
    return lock.alarms >= 0 ? QString::number(lock.alarms) : QString();
}

QStringList fleetEventCells(const Archive::FleetEvent& event, int number, int dateFormat,
                            int hourFormat)
{
    AuditEvent decoded = eventFromRecord(event.stream, event.bytes);
    // The row number reaches eventRowTexts through the event's text.
    decoded.text = QString::number(number);
    return eventRowTexts(decoded, dateFormat, hourFormat);
}

QString historyGapText()
{
    return QCoreApplication::translate("Archive", "Events missing between these dates");
}

QVector<HistoryRow> historyRows(const QVector<Archive::HistoryEntry>& entries,
                                const HistoryPeriod& period, int dateFormat, int hourFormat)
{
    QVector<HistoryRow> rows;
    rows.reserve(entries.size());
    int number = 0;
    // Newest first, as the events table.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        HistoryRow row;
        row.time = it->time;
        if (it->gap) {
            if (!period.touches(it->previousTime, it->time))
                continue;
            row.gap = true;
            const QString span = formatEventTime(it->previousTime, dateFormat, hourFormat) +
                                 QStringLiteral(" - ") +
                                 formatEventTime(it->time, dateFormat, hourFormat);
            // The span goes in the Date cell and the gap text in the Event cell, following the
            // header's order of cells.
            row.cells = QStringList{QString(), QString(),        span,     QString(),
                                    QString(), historyGapText(), QString()};
        } else {
            if (!period.contains(it->time))
                continue;
            AuditEvent event = historyEntryEvent(*it);
            event.text = QString::number(++number);
            row.cells = eventRowTexts(event, dateFormat, hourFormat);
            // Code and user are kept beside the cells for the marks and the name.
            row.code = event.code;
            row.user = event.user;
        }
        rows.append(row);
    }
    return rows;
}

HistoryPeriod historySpan(const QVector<Archive::HistoryEntry>& entries)
{
    HistoryPeriod span;
    for (const Archive::HistoryEntry& entry : entries) {
        // Gaps, time 0 and the year 2000 give no day, so they never widen the span.
        const QDate day = entry.gap ? QDate() : shownDate(entry.time);
        if (!day.isValid())
            continue;
        if (!span.from.isValid() || day < span.from)
            span.from = day;
        if (!span.to.isValid() || day > span.to)
            span.to = day;
    }
    return span;
}

QVector<DayCount> eventsPerDay(const QVector<Archive::HistoryEntry>& entries,
                               const HistoryPeriod& period, int maxDays)
{
    // The history's own span only where the period leaves a side open.
    const HistoryPeriod span =
        period.from.isValid() && period.to.isValid() ? HistoryPeriod{} : historySpan(entries);
    const QDate from = period.from.isValid() ? period.from : span.from;
    QDate to = period.to.isValid() ? period.to : span.to;
    QVector<DayCount> days;
    // No days when an end is still unknown, the ends are reversed, or maxDays is not positive.
    if (!from.isValid() || !to.isValid() || to < from || maxDays <= 0)
        return days;
    QDate first = from;
    // Keeps the newest days. Example: from 1 to 31 January with maxDays 10 starts at 22 January,
    // giving 10 slots.
    if (first.daysTo(to) >= maxDays)
        first = to.addDays(1 - maxDays);
    const int count = int(first.daysTo(to)) + 1;
    days.resize(count);
    for (int i = 0; i < count; ++i)
        days[i].day = first.addDays(i);
    for (const Archive::HistoryEntry& entry : entries) {
        if (entry.gap)
            continue;
        const QDate day = shownDate(entry.time);
        // Undated events and events outside the kept days are skipped; daysTo from first gives the
        // slot index.
        if (!day.isValid() || day < first || day > to)
            continue;
        DayCount& slot = days[int(first.daysTo(day))];
        const AuditEvent event = historyEntryEvent(entry);
        switch (eventCategory(event.code)) {
        case EventCategory::Opening:
            ++slot.openings;
            break;
        case EventCategory::Alarm:
            ++slot.alarms;
            break;
        case EventCategory::Other:
            ++slot.others;
            break;
        }
    }
    return days;
}
