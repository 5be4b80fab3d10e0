#pragma once

#include <QVector>
#include <QtGlobal>

// Which events a security officer must not miss: one list, decided from the event table, used
// by every table, filter, export and the archive's counts.
enum class AlarmKind
{
    None,
    Duress,      // a valid code entered with the silent alarm
    WrongCode,   // a wrong try, and the penalty and stop count a series of them brings
    Refused,     // a user the lock no longer accepts tried to open
    RemoteBlock, // opening refused by the remote input
    Tamper,      // the bolt could not move, or the lock was set back to its factory state
    LowBattery,  // the lock opened or found its battery low
};

AlarmKind alarmKind(int code);
inline bool isAlarm(int code)
{
    return alarmKind(code) != AlarmKind::None;
}
// The codes alarmKind() does not call None, ascending: for queries over stored events.
const QVector<int>& alarmCodes();

// Openings: the bolt or the door opened. Outside business hours these stand out as alarms do.
bool isOpening(int code);

// When a lock is expected to open: on the chosen weekdays, from start to end (minutes after
// midnight). end <= start spans midnight (22:00 to 06:00 covers the night after each chosen
// day). Disabled hours mark nothing.
struct BusinessHours
{
    bool enabled = false;
    quint8 weekdays = 0x1F; // bit 0 = Monday ... bit 6 = Sunday
    int startMinute = 8 * 60;
    int endMinute = 18 * 60;

    bool operator==(const BusinessHours& other) const
    {
        return enabled == other.enabled && weekdays == other.weekdays &&
               startMinute == other.startMinute && endMinute == other.endMinute;
    }
    // time: an audit time (seconds since the audit epoch, the lock's local wall clock); 0 = none
    // is never outside.
    bool isOutside(qint64 auditTime) const;
};

// An event that stands out: an alarm, or an opening outside business hours.
inline bool standsOut(int code, qint64 auditTime, const BusinessHours& hours)
{
    return isAlarm(code) || (isOpening(code) && hours.isOutside(auditTime));
}
