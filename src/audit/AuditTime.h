#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Event times are seconds since auditEpoch, in UTC; 0 means "no time".
QDateTime auditEpoch();

// Six plain binary bytes: year-2000, month, day, hour, minute, second. An impossible date gives 0.
qint64 timeFromCalendar(const quint8* bytes);
// Four bytes, most significant first, read as a signed 32-bit count of seconds.
qint64 timeFromSeconds(const quint8* bytes);
QDateTime dateTimeFromAuditTime(qint64 value);
qint64 auditTimeFromDateTime(const QDateTime& utc);

// The date/time pattern for the "DateFormat" and "HourFormat" settings.
QString dateTimePattern(int dateFormat, int hourFormat);
// The day alone in the same order: dd/MM/yyyy, or MM/dd/yyyy for DateFormat 1.
QString datePattern(int dateFormat);
// Events-table text: empty for 0 and for any date in the year 2000.
QString formatEventTime(qint64 value, int dateFormat, int hourFormat);
// Same pattern without the empty cases (information panel, users log).
QString formatDateTimeAlways(const QDateTime& dateTime, int dateFormat, int hourFormat);
