/*
 * Turns the raw lock record buffers into AuditEvent lists, and those lists into the text of the
 * events table. decodeLockRecords fills lockEvents from eventRecordBuffer and timeChangeEvents
 * from timeChangeBlock. mergeEvents then adds lockEvents and keypadEvents to displayedEvents in
 * newest-first order. applyAuditType optionally drops paired entries and numbers the rows. The
 * text functions map an event's code and user byte to source strings marked with
 * QT_TRANSLATE_NOOP, translated at call time with trMain, and eventRowTexts assembles one table
 * row from them.
 */
#include "audit/EventDecoding.h"

#include "audit/AuditTime.h"
#include "audit/TranslationFiles.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Returns an untranslated source string so that eventNameText can translate it at call time. The
// user byte only matters for code 3, where user 100 selects a different text; unlisted codes fall
// to "Unknown".
const char* eventNameSource(int code, int user)
{
    switch (code) {
    case 1:
    case 2:
        return QT_TRANSLATE_NOOP("MainWindow", "Valid code");
    case 3:
        return user == 100 ? QT_TRANSLATE_NOOP("MainWindow", "Lock installed/removed")
                           : QT_TRANSLATE_NOOP("MainWindow", "Code changed");
    case 4:
        return QT_TRANSLATE_NOOP("MainWindow", "Motor in open position (bolt not open)");
    case 5:
    case 96:
        return QT_TRANSLATE_NOOP("MainWindow", "Bolt open");
    case 6:
        return QT_TRANSLATE_NOOP("MainWindow",
                                 "Motor in open position (low battery - bolt not open)");
    case 7:
        return QT_TRANSLATE_NOOP("MainWindow", "Bolt open (low battery)");
    case 8:
        return QT_TRANSLATE_NOOP("MainWindow", "Time delay started");
    case 9:
        return QT_TRANSLATE_NOOP("MainWindow", "Open window started");
    case 11:
        return QT_TRANSLATE_NOOP("MainWindow", "Access attempt with expired user");
    case 12:
        return QT_TRANSLATE_NOOP("MainWindow", "Valid code with silent alarm");
    case 13:
        return QT_TRANSLATE_NOOP("MainWindow", "Remote block");
    case 14:
        return QT_TRANSLATE_NOOP("MainWindow", "Low battery detected during opening");
    case 15:
        return QT_TRANSLATE_NOOP("MainWindow", "Access attempt with user deleted for inactivity");
    case 16:
        return QT_TRANSLATE_NOOP("MainWindow", "User enabled");
    case 17:
        return QT_TRANSLATE_NOOP("MainWindow", "User installed");
    case 18:
        return QT_TRANSLATE_NOOP("MainWindow", "User disabled");
    case 19:
        return QT_TRANSLATE_NOOP("MainWindow", "User deleted");
    case 20:
        return QT_TRANSLATE_NOOP("MainWindow", "Motor timeout");
    case 38:
        return QT_TRANSLATE_NOOP("MainWindow", "Command 22");
    case 40:
        return QT_TRANSLATE_NOOP("MainWindow", "Command 89 (write)");
    case 41:
        return QT_TRANSLATE_NOOP("MainWindow", "Time delay and open window changed");
    case 48:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Change code' function");
    case 49:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Install user' function");
    case 50:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Disable/enable user' function");
    case 51:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Delete user' function");
    case 52:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Battery check' function");
    case 53:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Keypad check' function");
    case 54:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'System settings' function");
    case 55:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Users status/audit download' function");
    case 56:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Change configuration' function");
    case 57:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Change time delay' function");
    case 64:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Lock reset' function");
    case 65:
        return QT_TRANSLATE_NOOP("MainWindow", "Entered 'Set time/date' function");
    case 104:
        return QT_TRANSLATE_NOOP("MainWindow", "Option changed");
    case 112:
        return QT_TRANSLATE_NOOP("MainWindow", "Configuration changed");
    // The lock reports these two without the closing parenthesis.
    case 160:
        return QT_TRANSLATE_NOOP("MainWindow", "Door opened (REED sensor)");
    case 161:
        return QT_TRANSLATE_NOOP("MainWindow", "Door closed (REED sensor)");
    case 224:
        return QT_TRANSLATE_NOOP("MainWindow", "Time and date changed");
    case 225:
        return QT_TRANSLATE_NOOP("MainWindow", "Date changed");
    case 226:
        return QT_TRANSLATE_NOOP("MainWindow", "Time changed");
    case 240:
    case 241:
        return QT_TRANSLATE_NOOP("MainWindow", "Power re-enabled");
    case 242:
    case 243:
        return QT_TRANSLATE_NOOP("MainWindow", "CPU restart");
    case 245:
        return QT_TRANSLATE_NOOP("MainWindow", "Wrong try");
    case 246:
        return QT_TRANSLATE_NOOP("MainWindow", "Time penalty");
    case 247:
        return QT_TRANSLATE_NOOP("MainWindow", "Stop count");
    case 249:
        return QT_TRANSLATE_NOOP("MainWindow", "Bolt closed");
    case 250:
        return QT_TRANSLATE_NOOP("MainWindow", "Lock reset");
    case 255:
        return QT_TRANSLATE_NOOP("MainWindow", "Factory reset");
    default:
        return QT_TRANSLATE_NOOP("MainWindow", "Unknown");
    }
}

// Indexed by the user byte of an option-change event (code 104); eventUserText checks the index
// against the array size before reading.
const char* const optionTexts[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Option 00 (Remote override/Remote disable opening)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 01 (Bolt output/Hold-up)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 02 (Door alarm)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 03 (Manual closing)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 04 (Buzzer silencing)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 05 (Date format)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 06 (Changing code expiring)"),
    QT_TRANSLATE_NOOP("MainWindow", "Option 07 (Disabling code expiring)"),
};

constexpr int optionChangedCode = 104;
constexpr int configurationChangedCode = 112;

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Codes that count as a valid-code entry when applyAuditType looks for pairs.
bool isValidCode(int code)
{
    return code == 1 || code == 2 || code == 12;
}

// Codes that applyAuditType treats as the newer half of a change preceded by a valid code.
bool isUserChange(int code)
{
    return code == 41 || code == 16 || code == 17 || code == 18 || code == 19;
}

bool allZero(const quint8* bytes, std::size_t count)
{
    return std::all_of(bytes, bytes + count, [](quint8 b) { return b == 0; });
}

} // namespace

void decodeLockRecords(AuditStore& store)
{
    store.keypadEvents.clear();
    store.lockEvents.clear();

    const std::size_t recordSize = AuditStore::eventRecordSize;
    const quint8* buffer = store.eventRecordBuffer.data();
    // Records are read in fixed eventRecordSize steps and a trailing partial record is ignored.
    // The first all-zero record ends the list, so nothing after it is decoded even if it holds
    // data.
    for (std::size_t offset = 0; offset + recordSize <= store.eventRecordBuffer.size();
         offset += recordSize) {
        const quint8* record = buffer + offset;
        if (allZero(record, recordSize))
            break;
        AuditEvent event;
        // Record layout: calendar time from byte 2, event code at byte 8, user at byte 9.
        event.time = timeFromCalendar(record + 2);
        // dstTime starts equal to time so that the DST cell shows the plain time until
        // applyDaylightSaving runs.
        event.dstTime = event.time;
        event.code = record[8];
        event.user = record[9];
        event.source = 1;
        store.lockEvents.append(event);
    }

    store.timeChangeEvents.clear();
    const std::size_t changeSize = AuditStore::timeChangeRecordSize;
    for (std::size_t offset = 0; offset + changeSize <= store.timeChangeBlock.size();
         offset += changeSize) {
        const quint8* record = store.timeChangeBlock.data() + offset;
        // Unlike an event record, an all-zero change record is only skipped, so the block may have
        // gaps.
        if (allZero(record, changeSize))
            continue;
        AuditEvent event;
        // Change record layout: calendar time from byte 0, code at byte 6, user at byte 7.
        event.time = timeFromCalendar(record);
        event.dstTime = event.time;
        event.code = record[6];
        event.user = record[7];
        event.source = 1;
        store.timeChangeEvents.append(event);
    }
    // Sorted oldest first, which the backward search in applyDaylightSaving relies on; stable_sort
    // keeps block order between equal times.
    std::stable_sort(store.timeChangeEvents.begin(), store.timeChangeEvents.end(),
                     [](const AuditEvent& a, const AuditEvent& b) { return a.time < b.time; });
}

void mergeEvents(AuditStore& store)
{
    AuditEventList& shown = store.displayedEvents;
    // Nothing is removed from displayedEvents first, so a second call appends every event again.
    shown.append(store.lockEvents);

    int floor = 0; // keypad events keep their image order: never insert above the previous one
    for (const AuditEvent& keypad : std::as_const(store.keypadEvents)) {
        if (keypad.time == 0) {
            // A keypad event without a time goes straight to the floor position, right below the
            // previous keypad event.
            shown.insert(floor, keypad);
            ++floor;
            continue;
        }
        // Example: with shown times 50, 30, 10 and keypad times 40, 20, the 40 stops at 30 and
        // goes to index 1, setting floor to 2. The 20 then starts at index 2, passes 30, stops at
        // 10 and goes to index 3, giving 50, 40, 30, 20, 10.
        int position = floor;
        // Entries without a time and entries at least as new as the keypad event are passed over,
        // so a keypad event lands below lock events that share its time.
        while (position < shown.size() &&
               (shown.at(position).time == 0 || shown.at(position).time >= keypad.time))
            ++position;
        // No older entry below the floor: the event is older than everything shown, so it
        // belongs at the end (dropping it would hide a real event).
        shown.insert(position, keypad);
        floor = position + 1;
    }
}

void applyAuditType(AuditStore& store, int auditType)
{
    AuditEventList& events = store.displayedEvents;
    if (auditType != 0) {
        // Entry i + 1 is the event just before entry i in time. The newest entry (index 0) is
        // never the first of a pair.
        int i = 1;
        // Each pass compares entry i with its older neighbour i + 1. A match removes one or both
        // entries, so the size is re-read on every pass.
        while (i + 1 < events.size()) {
            const int code = events.at(i).code;
            const int olderCode = events.at(i + 1).code;
            // Example: codes 226, 17, 1, 5. At i = 1, code 17 with older code 1 drops the 1 and
            // moves i to 2, leaving 226, 17, 5; i + 1 then equals the size and the walk stops.
            if (isUserChange(code) && isValidCode(olderCode)) {
                // The change stays and the valid code just before it goes; i moves past the
                // change.
                events.removeAt(i + 1);
                ++i;
            } else if (code == 38 || code == 40) {
                // Removing both entries of the pair leaves the next unseen entry at index i, so i
                // does not advance.
                events.removeAt(i + 1);
                events.removeAt(i);
            } else if (code == 250 && isValidCode(olderCode)) {
                events.removeAt(i + 1);
                events.removeAt(i);
            } else {
                ++i;
            }
        }
    }
    // Numbering runs for every audit type and after the removals, so the # column has no gaps.
    numberEvents(events);
}

void numberEvents(AuditEventList& events)
{
    for (int i = 0; i < events.size(); ++i)
        events[i].text = QString::number(i + 1);
}

// Opening and Alarm take only the codes listed here; every other code, unknown ones included, is
// Other.
EventCategory eventCategory(int code)
{
    switch (code) {
    case 5:
    case 7:
    case 96:
    case 160:
        return EventCategory::Opening;
    case 11:
    case 12:
    case 13:
    case 15:
    case 245:
    case 246:
    case 247:
        return EventCategory::Alarm;
    default:
        return EventCategory::Other;
    }
}

QString eventNameText(int code, int user)
{
    return trMain(eventNameSource(code, user));
}

QString eventUserText(int code, int user)
{
    if (code == optionChangedCode) {
        // A negative option index, or one beyond the table, gives the fixed "Unknown option" text.
        if (user >= 0 && user < int(std::size(optionTexts)))
            return trMain(optionTexts[user]);
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Unknown option"));
    }
    // Here the user byte holds the configuration number: user 3 gives "Configuration 03".
    if (code == configurationChangedCode)
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Configuration %1")).arg(twoDigits(user));

    // User bytes 1..59 and 63..79 print as a two-digit number, so 7 shows as "User 07". User
    // values without a case below give an empty cell.
    if ((user >= 1 && user <= 59) || (user >= 63 && user <= 79))
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "User %1")).arg(twoDigits(user));
    switch (user) {
    case 60:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Manager"));
    case 61:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Manager 02"));
    case 62:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Manager 03"));
    case 80:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Master"));
    case 81:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "Master 02"));
    case 98:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "ERC 1 user"));
    case 99:
        return trMain(QT_TRANSLATE_NOOP("MainWindow", "ERC 2 user"));
    default:
        return QString();
    }
}

QString eventDeviceText(const AuditEvent& event)
{
    return event.isKeypadEvent() ? trMain(QT_TRANSLATE_NOOP("MainWindow", "Keypad"))
                                 : trMain(QT_TRANSLATE_NOOP("MainWindow", "Lock"));
}

QStringList eventRowTexts(const AuditEvent& event, int dateFormat, int hourFormat)
{
    // The order must match the table's columns. Both dates use the same date and hour format, the
    // second one read from dstTime.
    return {event.text,
            eventDeviceText(event),
            formatEventTime(event.time, dateFormat, hourFormat),
            formatEventTime(event.dstTime, dateFormat, hourFormat),
            eventUserText(event.code, event.user),
            eventNameText(event.code, event.user),
            QString::number(event.code)};
}
