#include "audit/AlarmEvents.h"

#include "audit/AuditTime.h"

#include <QDateTime>

AlarmKind alarmKind(int code)
{
    switch (code) {
    case 12: // "Valid code with silent alarm": the user was forced to open
        return AlarmKind::Duress;
    case 245: // "Wrong try"
    case 246: // "Time penalty": the lock answered a series of wrong codes
    case 247: // "Stop count": the penalty series went on
        return AlarmKind::WrongCode;
    case 11: // "Access attempt with expired user"
    case 15: // "Access attempt with user deleted for inactivity"
        return AlarmKind::Refused;
    case 13: // "Remote block"
        return AlarmKind::RemoteBlock;
    case 20:  // "Motor timeout": the bolt was held, as when the door is forced or jammed
    case 255: // "Factory reset": every user and the audit's meaning were set back
        return AlarmKind::Tamper;
    case 6:  // "Motor in open position (low battery - bolt not open)"
    case 7:  // "Bolt open (low battery)"
    case 14: // "Low battery detected during opening"
        return AlarmKind::LowBattery;
    default:
        return AlarmKind::None;
    }
}

const QVector<int>& alarmCodes()
{
    static const QVector<int> codes = [] {
        QVector<int> found;
        for (int code = 0; code < 256; ++code) {
            if (isAlarm(code))
                found.append(code);
        }
        return found;
    }();
    return codes;
}

bool isOpening(int code)
{
    // "Bolt open", "Bolt open (low battery)", "Door opened (REED sensor)".
    return code == 5 || code == 7 || code == 96 || code == 160;
}

bool BusinessHours::isOutside(qint64 auditTime) const
{
    if (!enabled || auditTime == 0)
        return false;
    // Audit times hold the lock's wall clock counted as UTC: read them back the same way.
    const QDateTime when = dateTimeFromAuditTime(auditTime).toUTC();
    const int minute = when.time().hour() * 60 + when.time().minute();
    const int day = when.date().dayOfWeek() - 1; // 0 = Monday
    const auto chosen = [this](int weekday) { return (weekdays >> ((weekday + 7) % 7)) & 1; };
    if (startMinute < endMinute)
        return !(chosen(day) && minute >= startMinute && minute < endMinute);
    if (startMinute == endMinute)
        return !chosen(day); // the whole day
    // Spans midnight: the evening belongs to this day, the early morning to the day before.
    if (minute >= startMinute)
        return !chosen(day);
    if (minute < endMinute)
        return !chosen(day - 1);
    return true;
}
