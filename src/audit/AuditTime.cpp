/*
 * Converts event times between raw record bytes, seconds since the 2000-01-01 UTC epoch, and
 * display text in the day/month order and 12/24-hour style chosen by two settings.
 */
#include "audit/AuditTime.h"

#include <QLocale>

QDateTime auditEpoch()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0), Qt::UTC);
}

qint64 timeFromCalendar(const quint8* b)
{
    const QDate date(2000 + b[0], b[1], b[2]);
    const QTime time(b[3], b[4], b[5], 0);
    if (!date.isValid() || !time.isValid())
        return 0;
    // Example: bytes 1,1,1,0,0,0 give 2001-01-01 00:00:00 UTC, 366 days after the epoch because
    // 2000 is a leap year, so 31622400.
    return auditEpoch().secsTo(QDateTime(date, time, Qt::UTC));
}

qint64 timeFromSeconds(const quint8* b)
{
    const quint32 raw =
        (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
    // The cast through qint32 makes a set top bit negative: bytes FF FF FF FF give -1, one second
    // before the epoch.
    return qint64(qint32(raw));
}

QDateTime dateTimeFromAuditTime(qint64 value)
{
    return auditEpoch().addSecs(value);
}

qint64 auditTimeFromDateTime(const QDateTime& utc)
{
    return auditEpoch().secsTo(utc);
}

QString dateTimePattern(int dateFormat, int hourFormat)
{
    if (dateFormat == 0 && hourFormat == 0)
        return QStringLiteral("dd/MM/yyyy HH.mm.ss");
    if (dateFormat == 0 && hourFormat == 1)
        return QStringLiteral("dd/MM/yyyy hh.mm.ss AP");
    if (dateFormat == 1 && hourFormat == 0)
        return QStringLiteral("MM/dd/yyyy HH.mm.ss");
    // Any pair other than the three above, such as dateFormat 0 with hourFormat 2, falls to this
    // month-first 12-hour pattern.
    return QStringLiteral("MM/dd/yyyy hh.mm.ss AP");
}

QString datePattern(int dateFormat)
{
    return dateFormat == 1 ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
}

QString formatDateTimeAlways(const QDateTime& dateTime, int dateFormat, int hourFormat)
{
    // Dates are always English, whatever the interface language, so AM/PM reads the same.
    static const QLocale english(QStringLiteral("en_EN"));
    return english.toString(dateTime, dateTimePattern(dateFormat, hourFormat));
}

QString formatEventTime(qint64 value, int dateFormat, int hourFormat)
{
    if (value == 0)
        return QString();
    const QDateTime dt = dateTimeFromAuditTime(value);
    // Times in 2000 count as unset, so 3600 (2000-01-01 01:00 UTC) also shows empty.
    if (dt.date().year() == 2000)
        return QString();
    return formatDateTimeAlways(dt, dateFormat, hourFormat);
}
