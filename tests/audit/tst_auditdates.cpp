/*
 * Checks how AuditTime decodes the two raw time forms into seconds from the audit epoch, and how
 * those seconds become text. calendarForm decodes six bytes (years after 2000, month, day, hour,
 * minute, second) and expects 0 for any field out of range. secondsForm reads a four-byte
 * big-endian signed count. displayRule and alwaysShowsYear2000 check the date-order and 12/24-hour
 * choices, and check that formatEventTime shows nothing for year-2000 times while
 * formatDateTimeAlways still prints them.
 */
#include "audit/AuditTime.h"

#include <QtTest>

class TestAuditDates : public QObject
{
    Q_OBJECT

private slots:
    void calendarForm_data();
    void calendarForm();
    void secondsForm();
    void displayRule_data();
    void displayRule();
    void alwaysShowsYear2000();
};

void TestAuditDates::calendarForm_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("expected");

    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    // Built in UTC, so the decode must not move this hour, even though the name marks a
    // daylight-saving change night.
    const qint64 dstNight = epoch.secsTo(QDateTime(QDate(2021, 3, 28), QTime(2, 0), Qt::UTC));
    QTest::newRow("2021-03-28 02:00") << QByteArray("\x15\x03\x1c\x02\x00\x00", 6) << dstNight;
    QTest::newRow("epoch plus 30 s") << QByteArray("\x00\x01\x01\x00\x00\x1e", 6) << qint64(30);
    // An impossible date or time decodes to 0, the same value that later means "no time".
    QTest::newRow("month 13") << QByteArray("\x15\x0d\x01\x00\x00\x00", 6) << qint64(0);
    QTest::newRow("month 0") << QByteArray("\x15\x00\x01\x00\x00\x00", 6) << qint64(0);
    QTest::newRow("31 April") << QByteArray("\x15\x04\x1f\x00\x00\x00", 6) << qint64(0);
    QTest::newRow("hour 24") << QByteArray("\x15\x04\x01\x18\x00\x00", 6) << qint64(0);
}

void TestAuditDates::calendarForm()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, expected);
    QCOMPARE(timeFromCalendar(reinterpret_cast<const quint8*>(bytes.constData())), expected);
}

void TestAuditDates::secondsForm()
{
    // Big-endian: only the last byte is set, and 0x1E is 30 seconds.
    const quint8 thirty[] = {0x00, 0x00, 0x00, 0x1E};
    QCOMPARE(timeFromSeconds(thirty), qint64(30));
    QCOMPARE(formatDateTimeAlways(dateTimeFromAuditTime(timeFromSeconds(thirty)), 0, 0),
             QStringLiteral("01/01/2000 00.00.30"));
    // Read as a signed 32-bit value, 0xFFFFFFFE is -2, so the decoder sign-extends.
    const quint8 negative[] = {0xFF, 0xFF, 0xFF, 0xFE};
    QCOMPARE(timeFromSeconds(negative), qint64(-2));
}

void TestAuditDates::displayRule_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("dateFormat");
    QTest::addColumn<int>("hourFormat");
    QTest::addColumn<QString>("expected");

    const quint8 night[] = {21, 3, 28, 2, 0, 0};
    const quint8 afternoon[] = {21, 3, 28, 14, 5, 9};
    const qint64 t1 = timeFromCalendar(night);
    const qint64 t2 = timeFromCalendar(afternoon);
    // Date format 0 is day first and 1 is month first. Hour format 1 switches to 12-hour with
    // AM/PM.
    QTest::newRow("0/0") << t1 << 0 << 0 << "28/03/2021 02.00.00";
    QTest::newRow("0/1") << t1 << 0 << 1 << "28/03/2021 02.00.00 AM";
    QTest::newRow("1/0") << t2 << 1 << 0 << "03/28/2021 14.05.09";
    QTest::newRow("1/1") << t2 << 1 << 1 << "03/28/2021 02.05.09 PM";
    // An unknown date format gives the same output as 1/1, month first with AM/PM, whatever the
    // hour format.
    QTest::newRow("other pair") << t2 << 7 << 0 << "03/28/2021 02.05.09 PM";
    QTest::newRow("no time") << qint64(0) << 0 << 0 << "";
    // Forty days after the epoch still falls in 2000 and shows blank, like 0. Yet one hour before
    // the epoch prints normally, so only year-2000 values are hidden.
    QTest::newRow("year 2000") << qint64(86400 * 40) << 0 << 0 << "";
    QTest::newRow("before epoch") << qint64(-3600) << 0 << 0 << "31/12/1999 23.00.00";
}

void TestAuditDates::displayRule()
{
    QFETCH(qint64, value);
    QFETCH(int, dateFormat);
    QFETCH(int, hourFormat);
    QFETCH(QString, expected);
    QCOMPARE(formatEventTime(value, dateFormat, hourFormat), expected);
}

void TestAuditDates::alwaysShowsYear2000()
{
    QCOMPARE(formatDateTimeAlways(dateTimeFromAuditTime(0), 0, 0),
             QStringLiteral("01/01/2000 00.00.00"));
    // An invalid QDateTime gives an empty string.
    QCOMPARE(formatDateTimeAlways(QDateTime(), 0, 0), QString());
}

QTEST_GUILESS_MAIN(TestAuditDates)
#include "tst_auditdates.moc"
