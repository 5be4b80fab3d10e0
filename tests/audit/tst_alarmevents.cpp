/*
 * Checks how event codes are sorted into alarm kinds and openings, and when an opening stands out
 * against business hours. The classification table feeds each code through alarmKind, isAlarm,
 * alarmCodes and isOpening, then through standOutText and standsOut under two sets of hours:
 * default hours, and hours that count every time as outside. The business-hours table checks
 * isOutside directly, and checks standsOut with an opening code, over weekdays, spans across
 * midnight, whole days and disabled hours. Times come from at(), so every expected value depends
 * on auditEpoch(). defaultHoursSetting round-trips the stored default hours and writes the
 * default-constructed value last.
 */
#include "audit/AlarmEvents.h"
#include "audit/AlarmTexts.h"
#include "audit/AuditTime.h"

#include <QtTest>

// Needed so BusinessHours can be a QTest column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(BusinessHours)

namespace {

// 2024-03-04 is a Monday.
qint64 at(int day, int hour, int minute)
{
    // Day 0 is Monday, 4 is Friday, 5 Saturday and 6 Sunday. UTC keeps daylight-saving shifts out
    // of the expected times.
    const QDateTime when(QDate(2024, 3, 4).addDays(day), QTime(hour, minute), Qt::UTC);
    // Seconds counted from the audit epoch, the same unit that isOutside and standOutText take.
    return auditEpoch().secsTo(when);
}

} // namespace

// Which events stand out: the alarm list, and openings against business hours.
class TestAlarmEvents : public QObject
{
    Q_OBJECT

private slots:
    void classification_data();
    void classification();
    void businessHours_data();
    void businessHours();
    void defaultHoursSetting();
};

void TestAlarmEvents::classification_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("opening");
    QTest::addColumn<QString>("text");

    // The kind is stored as int because the column is int; classification casts alarmKind the same
    // way before comparing.
    const auto row = [](const char* name, int code, AlarmKind kind, bool opening,
                        const char* text) {
        QTest::newRow(name) << code << int(kind) << opening << QString::fromLatin1(text);
    };
    row("valid code", 1, AlarmKind::None, false, "");
    row("bolt open", 5, AlarmKind::None, true, "");
    row("silent alarm", 12, AlarmKind::Duress, false, "Alarm: duress opening");
    row("wrong try", 245, AlarmKind::WrongCode, false, "Alarm: wrong codes");
    row("time penalty", 246, AlarmKind::WrongCode, false, "Alarm: wrong codes");
    row("stop count", 247, AlarmKind::WrongCode, false, "Alarm: wrong codes");
    row("expired user", 11, AlarmKind::Refused, false, "Alarm: refused user");
    row("deleted user", 15, AlarmKind::Refused, false, "Alarm: refused user");
    row("remote block", 13, AlarmKind::RemoteBlock, false, "Alarm: remote block");
    row("motor timeout", 20, AlarmKind::Tamper, false, "Alarm: tampering");
    row("factory reset", 255, AlarmKind::Tamper, false, "Alarm: tampering");
    row("low battery, bolt shut", 6, AlarmKind::LowBattery, false, "Alarm: low battery");
    row("low battery, bolt open", 7, AlarmKind::LowBattery, true, "Alarm: low battery");
    row("low battery at opening", 14, AlarmKind::LowBattery, false, "Alarm: low battery");
    row("door opened", 160, AlarmKind::None, true, "");
    row("door closed", 161, AlarmKind::None, false, "");
    row("lock reset", 250, AlarmKind::None, false, "");
}

void TestAlarmEvents::classification()
{
    QFETCH(int, code);
    QFETCH(int, kind);
    QFETCH(bool, opening);
    QFETCH(QString, text);

    QCOMPARE(int(alarmKind(code)), kind);
    // An alarm is exactly a code whose kind is not None, and alarmCodes() must list exactly those
    // codes.
    QCOMPARE(isAlarm(code), kind != int(AlarmKind::None));
    QCOMPARE(alarmCodes().contains(code), isAlarm(code));
    QCOMPARE(isOpening(code), opening);
    // Hours that call every time "outside": an opening stands out, an alarm keeps its own name.
    const BusinessHours never{true, 0, 0, 0};
    // Default hours at Monday noon: only an alarm gives text, so every non-alarm row expects an
    // empty string here.
    QCOMPARE(standOutText(code, at(0, 12, 0), BusinessHours()), text);
    // Only a plain opening gains the business-hours text. Alarms keep their own text, and codes
    // that are neither stay empty.
    if (text.isEmpty() && opening)
        text = QStringLiteral("Opening outside business hours");
    QCOMPARE(standOutText(code, at(0, 12, 0), never), text);
    // standsOut must agree with standOutText: true exactly when there is text.
    QCOMPARE(standsOut(code, at(0, 12, 0), never), !text.isEmpty());
}

void TestAlarmEvents::businessHours_data()
{
    QTest::addColumn<BusinessHours>("hours");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<bool>("outside");

    // The mask bits run from Monday at bit 0, and the times are minutes after midnight. The start
    // is inside and the end is outside: 8:00 is inside and 18:00 is outside.
    const BusinessHours office{true, 0x1F, 8 * 60, 18 * 60}; // Monday to Friday, 8 to 18
    // A start after the end wraps past midnight, and the night belongs to the day it starts on.
    // Saturday 1:00 is inside because Friday is in the mask; Monday 1:00 is outside because Sunday
    // is not.
    const BusinessHours night{true, 0x1F, 22 * 60, 6 * 60};  // nights after Monday to Friday
    QTest::newRow("office: Monday 8:00") << office << at(0, 8, 0) << false;
    QTest::newRow("office: Monday 7:59") << office << at(0, 7, 59) << true;
    QTest::newRow("office: Friday 17:59") << office << at(4, 17, 59) << false;
    QTest::newRow("office: Friday 18:00") << office << at(4, 18, 0) << true;
    QTest::newRow("office: Saturday noon") << office << at(5, 12, 0) << true;
    QTest::newRow("office: Sunday noon") << office << at(6, 12, 0) << true;
    QTest::newRow("office: midnight") << office << at(1, 0, 0) << true;
    QTest::newRow("night: Monday 23:30") << night << at(0, 23, 30) << false;
    QTest::newRow("night: Tuesday 0:00") << night << at(1, 0, 0) << false;
    QTest::newRow("night: Tuesday 5:59") << night << at(1, 5, 59) << false;
    QTest::newRow("night: Tuesday 6:00") << night << at(1, 6, 0) << true;
    QTest::newRow("night: Saturday 1:00 (Friday's night)") << night << at(5, 1, 0) << false;
    QTest::newRow("night: Saturday 23:00") << night << at(5, 23, 0) << true;
    QTest::newRow("night: Monday 1:00 (Sunday's night)") << night << at(0, 1, 0) << true;
    // Bits 5 and 6 are Saturday and Sunday. Equal start and end, both 0, cover the whole day.
    QTest::newRow("weekend all day") << BusinessHours{true, 0x60, 0, 0} << at(6, 3, 0) << false;
    QTest::newRow("weekend all day, Monday")
        << BusinessHours{true, 0x60, 0, 0} << at(0, 3, 0) << true;
    // Disabled hours never mark a time as outside.
    QTest::newRow("disabled") << BusinessHours{false, 0, 0, 0} << at(6, 3, 0) << false;
    // Time 0 means no time, and it is never outside.
    QTest::newRow("no time") << office << qint64(0) << false;
}

void TestAlarmEvents::businessHours()
{
    QFETCH(BusinessHours, hours);
    QFETCH(qint64, time);
    QFETCH(bool, outside);
    QCOMPARE(hours.isOutside(time), outside);
    // Code 5 is an opening without an alarm (the "bolt open" row), so it stands out exactly when
    // the time is outside.
    QCOMPARE(standsOut(5, time, hours), outside);
}

void TestAlarmEvents::defaultHoursSetting()
{
    // Monday and Sunday, from 21:30 across midnight to 5:00. Non-default values show that the
    // write really reached storage.
    const BusinessHours hours{true, 0x41, 21 * 60 + 30, 5 * 60};
    writeDefaultBusinessHours(hours);
    QVERIFY(readDefaultBusinessHours() == hours);
    // Rewriting the default-constructed value also proves that it round-trips and leaves the
    // default stored.
    writeDefaultBusinessHours(BusinessHours());
    QVERIFY(readDefaultBusinessHours() == BusinessHours());
}

QTEST_GUILESS_MAIN(TestAlarmEvents)
#include "tst_alarmevents.moc"
