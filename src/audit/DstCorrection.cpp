/*
 * Corrects event times for daylight saving after the fact and supplies the panel's list texts. A
 * DstRule is built from eight panel list indexes, either by dstRuleFromIndexes or, for the
 * command-line order, by dstIndexesFromOption. It names its start and end days as the nth weekday
 * of a month, and windowOfYear turns them into a UTC midnight-to-midnight window for one year.
 * applyDaylightSaving walks displayedEvents oldest first, keeps track of whether the lock clock
 * was last set inside or outside that window, and shifts dstTime when an event lies on the other
 * side. isDstMarked answers false until that pass has set dstApplied.
 */
#include "audit/DstCorrection.h"

#include "audit/AuditTime.h"
#include "audit/Settings.h"

#include <QCoreApplication>
#include <QDate>

#include <cstddef>

namespace {

constexpr int timeChangedCode = 226;

const char* const occurrenceTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "First"), QT_TRANSLATE_NOOP("MainWindow", "Second"),
    QT_TRANSLATE_NOOP("MainWindow", "Third"), QT_TRANSLATE_NOOP("MainWindow", "Fourth"),
    QT_TRANSLATE_NOOP("MainWindow", "Last"),
};

const char* const weekdayTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Sunday of"),   QT_TRANSLATE_NOOP("MainWindow", "Monday of"),
    QT_TRANSLATE_NOOP("MainWindow", "Tuesday of"),  QT_TRANSLATE_NOOP("MainWindow", "Wednesday of"),
    QT_TRANSLATE_NOOP("MainWindow", "Thursday of"), QT_TRANSLATE_NOOP("MainWindow", "Friday of"),
    QT_TRANSLATE_NOOP("MainWindow", "Saturday of"),
};

const char* const monthTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "January"),   QT_TRANSLATE_NOOP("MainWindow", "February"),
    QT_TRANSLATE_NOOP("MainWindow", "March"),     QT_TRANSLATE_NOOP("MainWindow", "April"),
    QT_TRANSLATE_NOOP("MainWindow", "May"),       QT_TRANSLATE_NOOP("MainWindow", "June"),
    QT_TRANSLATE_NOOP("MainWindow", "July"),      QT_TRANSLATE_NOOP("MainWindow", "August"),
    QT_TRANSLATE_NOOP("MainWindow", "September"), QT_TRANSLATE_NOOP("MainWindow", "October"),
    QT_TRANSLATE_NOOP("MainWindow", "November"),  QT_TRANSLATE_NOOP("MainWindow", "December"),
};

const char* const directionTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Add"),
    QT_TRANSLATE_NOOP("MainWindow", "Subtract"),
};

// The Hours list keeps a decimal comma in every language.
const char* const hoursTexts[] = {"0", "0,5", "1", "1,5", "2"};
// Seconds for each Hours list entry, by the same index as hoursTexts: index 3, "1,5", is 5400.
constexpr qint64 hoursSeconds[] = {0, 1800, 3600, 5400, 7200};

template <std::size_t N> QStringList translated(const char* const (&texts)[N])
{
    QStringList list;
    list.reserve(int(N));
    for (const char* text : texts)
        list.append(QCoreApplication::translate("MainWindow", text));
    return list;
}

// Sizes of the eight lists in settings order.
constexpr int listSizes[8] = {5, 5, 7, 7, 12, 12, 2, 5};

// [start, end) in audit seconds; an unusable bound leaves the window empty.
struct DstWindow
{
    bool valid = false;
    qint64 start = 0;
    qint64 end = 0;

    // A window whose start lies after its end contains nothing, since start <= t < end cannot
    // hold; an invalid window contains nothing because valid is false.
    bool contains(qint64 t) const { return valid && start <= t && t < end; }
};

qint64 dayStart(int year, int month, int day, bool* ok)
{
    // day > 0 turns the -1 from nthWeekdayOfMonth into a failed bound. The result is that day's
    // UTC midnight, so a window runs from the start day's midnight up to, but excluding, the end
    // day's midnight.
    const QDate date(year, month, day);
    *ok = day > 0 && date.isValid();
    return *ok ? auditTimeFromDateTime(QDateTime(date, QTime(0, 0, 0), Qt::UTC)) : 0;
}

// Both bounds in the given year: a rule whose start lies after its end has an empty window.
DstWindow windowOfYear(int year, const DstRule& rule)
{
    DstWindow w;
    bool startOk = false;
    bool endOk = false;
    w.start = dayStart(
        year, rule.fromMonth,
        nthWeekdayOfMonth(year, rule.fromMonth, rule.fromWeekday, rule.fromOccurrence), &startOk);
    w.end =
        dayStart(year, rule.toMonth,
                 nthWeekdayOfMonth(year, rule.toMonth, rule.toWeekday, rule.toOccurrence), &endOk);
    w.valid = startOk && endOk;
    return w;
}

} // namespace

int nthWeekdayOfMonth(int year, int month, int weekday, int occurrence)
{
    if (month < 1 || month > 12 || weekday < 0 || weekday > 6)
        return -1;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return -1;
    // Counting down makes occurrence 5 fall back to 4 when the month has no fifth such weekday; an
    // occurrence outside 1..5 skips the loop and yields -1.
    for (; occurrence >= 1 && occurrence <= 5; --occurrence) {
        // Example: a 31-day month starting on a Friday (dayOfWeek 5), last Sunday (weekday 0,
        // occurrence 5): d = -5 + 7 = 2 and day = 2 + 28 + 1 = 31, which fits. In a 30-day month
        // the loop drops to occurrence 4 and gives 24.
        int d = weekday - first.dayOfWeek(); // Monday = 1 ... Sunday = 7; Sunday meets 0 mod 7
        if (d < 0)
            d += 7;
        const int day = d + (occurrence - 1) * 7 + 1;
        if (day <= first.daysInMonth())
            return day;
    }
    return -1;
}

QStringList dstSettingsKeys()
{
    QStringList keys;
    for (const IntSetting& key : Setting::dstLists)
        keys << key.key();
    return keys;
}

DstRule dstRuleFromIndexes(const DstPanelIndexes& i)
{
    DstRule rule;
    // List indexes are 0-based while occurrences and months are 1-based; weekdays keep the index
    // as is, 0 being Sunday.
    rule.fromOccurrence = i[0] + 1;
    rule.toOccurrence = i[1] + 1;
    rule.fromWeekday = i[2];
    rule.toWeekday = i[3];
    rule.fromMonth = i[4] + 1;
    rule.toMonth = i[5] + 1;
    rule.subtract = i[6] == 1;
    // Index 0 and any index outside 1..4 give no offset; hoursSeconds is only read for 1..4.
    rule.offsetSeconds = (i[7] >= 1 && i[7] <= 4) ? hoursSeconds[i[7]] : 0;
    return rule;
}

bool dstIndexesInRange(const DstPanelIndexes& indexes)
{
    for (int k = 0; k < 8; ++k) {
        if (indexes[std::size_t(k)] < 0 || indexes[std::size_t(k)] >= listSizes[k])
            return false;
    }
    return true;
}

std::optional<DstPanelIndexes> dstIndexesFromOption(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 8)
        return std::nullopt;
    int values[8];
    for (int k = 0; k < 8; ++k) {
        bool ok = false;
        values[k] = parts.at(k).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // FROM,FROMDAY,FROMMONTH,TO,TODAY,TOMONTH,ADDSUB,HOURS -> settings order.
    const DstPanelIndexes indexes = {values[0], values[3], values[1], values[4],
                                     values[2], values[5], values[6], values[7]};
    // The range check runs after reordering because listSizes follows settings order. Example:
    // "0,0,2,4,0,9,0,2" becomes {0,4,0,0,2,9,0,2}, i.e. from the first Sunday of March to the last
    // Sunday of October, adding one hour.
    if (!dstIndexesInRange(indexes))
        return std::nullopt;
    return indexes;
}

void applyDaylightSaving(AuditStore& store, const DstRule& rule)
{
    AuditEventList& events = store.displayedEvents;
    for (AuditEvent& e : events) {
        // Resetting first makes the result depend only on the events' own times and this rule.
        e.dstTime = e.time;
        e.noDstReference = false;
    }

    const qint64 shift = rule.subtract ? -rule.offsetSeconds : rule.offsetSeconds;
    bool referenceKnown = false;
    bool referenceInDst = false;

    // Chronological order: the list is newest first.
    for (int i = events.size() - 1; i >= 0; --i) {
        AuditEvent& e = events[i];
        // An event without a time cannot be placed in any window, so it keeps its time and is
        // flagged.
        if (e.time == 0) {
            e.noDstReference = true;
            continue;
        }
        const int year = dateTimeFromAuditTime(e.time).date().year();
        // Events dated in year 2000 keep their own time and are not flagged. They also never set
        // the clock reference, not even a time-change event.
        if (year == 2000)
            continue;
        const DstWindow window = windowOfYear(year, rule);
        const bool inDst = window.contains(e.time);

        if (!referenceKnown) {
            // The clock runs on the latest setting made before this event.
            const AuditEventList& changes = store.timeChangeEvents;
            // timeChangeEvents is sorted oldest first by decodeLockRecords, so this backward walk
            // stops at the latest time change made before the event. The search runs only until a
            // reference is known; after that, time-change events within the list itself take over.
            for (int k = changes.size() - 1; k >= 0; --k) {
                const AuditEvent& change = changes.at(k);
                if (change.time != 0 && change.time < e.time && change.code == timeChangedCode) {
                    referenceKnown = true;
                    // Whether the setting was made in summer time is decided by the window of
                    // the setting's own year: a lock set once at installation keeps that state.
                    const int changeYear = dateTimeFromAuditTime(change.time).date().year();
                    referenceInDst = windowOfYear(changeYear, rule).contains(change.time);
                    break;
                }
            }
        }

        // A time-change event in the list moves the reference to its own side of the window and
        // keeps its own time.
        if (e.code == timeChangedCode) {
            referenceKnown = true;
            referenceInDst = inDst;
            continue;
        }

        // Worked case, adding 3600: with the clock set outside DST, an event inside the window
        // shows one hour later. With the clock set inside DST, an event outside shows one hour
        // earlier. When both lie on the same side, nothing changes.
        if (referenceKnown) {
            if (referenceInDst && !inDst)
                e.dstTime = e.time - shift;
            else if (!referenceInDst && inDst)
                e.dstTime = e.time + shift;
        } else {
            // Before any known setting the clock counts as set outside DST.
            e.noDstReference = true;
            if (inDst)
                e.dstTime = e.time + shift;
        }
    }
    store.dstApplied = true;
}

bool isDstMarked(const AuditStore& store, const AuditEvent& event)
{
    return store.dstApplied &&
           (event.noDstReference || formatEventTime(event.dstTime, 0, 0).isEmpty());
}

QStringList dstOccurrenceTexts()
{
    return translated(occurrenceTexts);
}

QStringList dstWeekdayTexts()
{
    return translated(weekdayTexts);
}

QStringList dstMonthTexts()
{
    return translated(monthTexts);
}

QStringList dstDirectionTexts()
{
    return translated(directionTexts);
}

QStringList dstHoursTexts()
{
    QStringList list;
    for (const char* text : hoursTexts)
        list.append(QString::fromLatin1(text));
    return list;
}
