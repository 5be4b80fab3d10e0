#pragma once

#include "audit/AuditStore.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

// Daylight-saving correction of event times, after the fact.
//
// Usage:
//   const DstRule rule = dstRuleFromIndexes({from, to, fromDay, toDay, fromMonth, toMonth,
//                                            addSub, hours}); // panel list indexes
//   if (!store.dstApplied || userConfirmsSecondRun)
//       applyDaylightSaving(store, rule);
//   ... refill the table; isDstMarked(store, event) tells which "Date with DST" cells are yellow.
//
// The panel's list texts come from dstOccurrenceTexts() and friends, so the form and the
// command-line tool share one source.

// The eight list indexes in the order of their settings keys (see dstSettingsKeys()).
using DstPanelIndexes = std::array<int, 8>;

struct DstRule
{
    int fromOccurrence = 1; // 1 = first ... 5 = last
    int toOccurrence = 1;
    int fromWeekday = 0; // 0 = Sunday ... 6 = Saturday
    int toWeekday = 0;
    int fromMonth = 1; // 1 ... 12
    int toMonth = 1;
    bool subtract = false;
    qint64 offsetSeconds = 0;
};

// Day of the month of the occurrence-th weekday (0 = Sunday) of month/year. Occurrence 5 is
// "last": the fifth where the month has one, else the fourth. -1 for an occurrence outside
// 1..5, a month outside 1..12 or a weekday outside 0..6.
int nthWeekdayOfMonth(int year, int month, int weekday, int occurrence);

// "From", "To", "FromDay", "ToDay", "FromMonth", "ToMonth", "AddSub", "Hours".
QStringList dstSettingsKeys();

// Indexes are taken as the lists give them; an index outside its list yields a bound that
// never matches (no event inside the window), and an unknown Hours index an offset of 0.
DstRule dstRuleFromIndexes(const DstPanelIndexes& indexes);
// True when every index lies inside its list.
bool dstIndexesInRange(const DstPanelIndexes& indexes);
// Command-line form "FROM,FROMDAY,FROMMONTH,TO,TODAY,TOMONTH,ADDSUB,HOURS" (0-based list
// indexes) to the settings order; nullopt when malformed or out of range.
std::optional<DstPanelIndexes> dstIndexesFromOption(const QString& text);

// Rewrites dstTime and noDstReference of every entry of displayedEvents (the table's rows)
// and sets dstApplied. Starts from the events' own times, so a repeated run with another rule
// leaves nothing of the earlier one behind.
void applyDaylightSaving(AuditStore& store, const DstRule& rule);

// Whether the event's "Date with DST" cell is highlighted: only once the correction has run,
// for an event without a clock reference or with an empty corrected date.
bool isDstMarked(const AuditStore& store, const AuditEvent& event);

// Panel list texts, translated in the context "MainWindow" (Hours are not translated).
QStringList dstOccurrenceTexts(); // "First" ... "Last"
QStringList dstWeekdayTexts();    // "Sunday of" ... "Saturday of"
QStringList dstMonthTexts();      // "January" ... "December"
QStringList dstDirectionTexts();  // "Add", "Subtract"
QStringList dstHoursTexts();      // "0", "0,5", "1", "1,5", "2"
