/*
 * Tests the daylight-saving correction of displayed audit events: finding the nth weekday of a
 * month, turning eight panel indexes into a rule, parsing the comma-separated option text, and
 * applying a rule to events. Time-change records of code 226 serve as references. The helpers
 * build a store from readable UTC strings: at converts a string to audit time, makeEvent parses
 * "time/code", and fill loads time-change records in the given order and prepends displayed
 * events, so the store holds them newest first. Each correction row lists the expected dstTime and
 * noDstReference flag per event, oldest first, and correction reads the store from its end to
 * match.
 */
#include "audit/AuditStore.h"
#include "audit/AuditTime.h"
#include "audit/DstCorrection.h"

#include <QtTest>

namespace {

// "yyyy-MM-dd HH:mm:ss" in UTC, or "0" for no time.
qint64 at(const QString& text)
{
    // Time 0 stands for an event without time; the rows write it as "0".
    if (text == QLatin1String("0"))
        return 0;
    // The string parses without a zone and is then marked UTC, so no local offset enters the audit
    // time.
    QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dt.setTimeSpec(Qt::UTC);
    return auditTimeFromDateTime(dt);
}

// "time/code", e.g. "2021-06-01 12:00:00/10".
AuditEvent makeEvent(const QString& fields)
{
    const QStringList parts = fields.split(QLatin1Char('/'));
    AuditEvent e;
    e.time = at(parts.at(0));
    // dstTime starts equal to time, the state before any correction.
    e.dstTime = e.time;
    // Without a "/code" part the code is 10, which is not the time-change code 226.
    e.code = parts.value(1, QStringLiteral("10")).toInt();
    return e;
}

// Events given oldest first, stored newest first as the table holds them.
void fill(AuditStore& store, const QStringList& changes, const QStringList& events)
{
    store.timeChangeEvents.clear();
    for (const QString& c : changes)
        store.timeChangeEvents.append(makeEvent(c));
    store.displayedEvents.clear();
    for (const QString& e : events)
        store.displayedEvents.prepend(makeEvent(e));
}

// Copies the first eight values; at() requires the vector to hold at least eight.
DstPanelIndexes indexes(const QVector<int>& v)
{
    DstPanelIndexes out{};
    for (int i = 0; i < 8; ++i)
        out[std::size_t(i)] = v.at(i);
    return out;
}

// Settings order: From, To, FromDay, ToDay, FromMonth, ToMonth, AddSub, Hours.
const QVector<int> lastMarchToLastOctoberAddOne = {4, 4, 0, 0, 2, 9, 0, 2};

} // namespace

class TestDstCorrection : public QObject
{
    Q_OBJECT

private slots:
    void nthWeekday_data();
    void nthWeekday();
    void correction_data();
    void correction();
    void secondRunStartsFromOwnTimes();
    void markedCells();
    void noEvents();
    void options_data();
    void options();
    void ruleFromIndexes();
    void listTexts();
};

void TestDstCorrection::nthWeekday_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<int>("day");

    // Weekday 0 is Sunday, and occurrence 5 means the last one in the month.
    QTest::newRow("last Sunday of March 2021") << 2021 << 3 << 0 << 5 << 28;
    QTest::newRow("last Sunday of October 2021") << 2021 << 10 << 0 << 5 << 31;
    // February 2021 has only four Mondays (1, 8, 15 and 22), so the fifth falls back to the last
    // one, the 22nd.
    QTest::newRow("last Monday of February 2021 falls back") << 2021 << 2 << 1 << 5 << 22;
    QTest::newRow("first Sunday, month starts on Sunday") << 2021 << 8 << 0 << 1 << 1;
    QTest::newRow("first Saturday, month starts on Saturday") << 2021 << 5 << 6 << 1 << 1;
    QTest::newRow("fifth Saturday of May 2021") << 2021 << 5 << 6 << 5 << 29;
    QTest::newRow("second Wednesday of March 2021") << 2021 << 3 << 3 << 2 << 10;
    QTest::newRow("last Sunday of February 2020 (leap)") << 2020 << 2 << 6 << 5 << 29;
    // Occurrences outside 1 to 5, months past 12 and weekdays past 6 return -1.
    QTest::newRow("occurrence 0") << 2021 << 3 << 0 << 0 << -1;
    QTest::newRow("occurrence 6") << 2021 << 3 << 0 << 6 << -1;
    QTest::newRow("month 13") << 2021 << 13 << 0 << 1 << -1;
    QTest::newRow("weekday 7") << 2021 << 3 << 7 << 1 << -1;
}

void TestDstCorrection::nthWeekday()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, weekday);
    QFETCH(int, occurrence);
    QFETCH(int, day);
    QCOMPARE(nthWeekdayOfMonth(year, month, weekday, occurrence), day);
}

void TestDstCorrection::correction_data()
{
    QTest::addColumn<QVector<int>>("rule");
    QTest::addColumn<QStringList>("changes");  // time-change records, oldest first
    QTest::addColumn<QStringList>("events");   // oldest first
    QTest::addColumn<QStringList>("expected"); // dstTime per event; "=" for unchanged
    QTest::addColumn<QString>("marks");        // noDstReference per event: x set, - clear

    // Indexes 4, 4, 0, 0, 2, 9, 0, 2 read as last Sunday of March to last Sunday of October, add,
    // and offset index 2, which ruleFromIndexes shows is 3600 seconds.
    const QVector<int> rule = lastMarchToLastOctoberAddOne;

    // The 2021 window starts at 2021-03-28 00:00:00 and ends just before 2021-10-31 00:00:00. With
    // no reference every event is flagged, and the two inside gain one hour, so 23:59:59 on 30
    // October becomes 00:59:59.
    QTest::newRow("window bounds, no reference")
        << rule << QStringList()
        << QStringList{"2021-03-27 23:59:59", "2021-03-28 00:00:00", "2021-10-30 23:59:59",
                       "2021-10-31 00:00:00"}
        << QStringList{"=", "2021-03-28 01:00:00", "2021-10-31 00:59:59", "="} << "xxxx";

    // A reference outside the window means the clock was set on standard time: inside events gain
    // an hour, outside ones stay, and none is flagged.
    QTest::newRow("reference before, outside")
        << rule << QStringList{"2021-01-10 08:00:00/226"}
        << QStringList{"2021-02-01 10:00:00", "2021-06-01 10:00:00", "2021-11-15 10:00:00"}
        << QStringList{"=", "2021-06-01 11:00:00", "="} << "---";

    // A reference inside the window means the clock was set on summer time: inside events stay and
    // the November event loses an hour.
    QTest::newRow("reference before, inside")
        << rule << QStringList{"2021-05-01 08:00:00/226"}
        << QStringList{"2021-06-01 10:00:00", "2021-11-15 10:00:00"}
        << QStringList{"=", "2021-11-15 09:00:00"} << "--";

    // The clock runs on its latest setting: the inside one decides, not the older outside one.
    QTest::newRow("references on both sides, latest decides")
        << rule << QStringList{"2021-01-10 08:00:00/226", "2021-05-01 08:00:00/226"}
        << QStringList{"2021-06-01 10:00:00", "2021-11-15 10:00:00"}
        << QStringList{"=", "2021-11-15 09:00:00"} << "--";

    // The July record is newer than both events; the April event has no older record, so it is
    // flagged and gains an hour, while the June event uses the May record.
    QTest::newRow("records after the event are no reference")
        << rule << QStringList{"2021-05-01 08:00:00/226", "2021-07-01 08:00:00/226"}
        << QStringList{"2021-04-01 10:00:00", "2021-06-01 10:00:00"}
        << QStringList{"2021-04-01 11:00:00", "="} << "x-";

    // The June event is older than the only record and is flagged; the August and November events
    // both use the July record, which lies inside the window.
    QTest::newRow("reference found later in the walk")
        << rule << QStringList{"2021-07-01 08:00:00/226"}
        << QStringList{"2021-06-01 10:00:00", "2021-08-01 10:00:00", "2021-11-15 10:00:00"}
        << QStringList{"2021-06-01 11:00:00", "=", "2021-11-15 09:00:00"} << "x--";

    // A record of code 224 or with time 0 is no reference, so the June event is flagged.
    QTest::newRow("records of other codes or without time are ignored")
        << rule << QStringList{"2021-05-01 08:00:00/224", "0/226"}
        << QStringList{"2021-06-01 10:00:00"} << QStringList{"2021-06-01 11:00:00"} << "x";

    // A displayed event of code 226 acts as a reference for newer events and keeps its own time;
    // the February event before it has none and is flagged.
    QTest::newRow("event 226 sets the reference and keeps its time")
        << rule << QStringList()
        << QStringList{"2021-02-01 10:00:00", "2021-05-01 10:00:00/226", "2021-06-01 10:00:00",
                       "2021-11-15 10:00:00"}
        << QStringList{"=", "=", "=", "2021-11-15 09:00:00"} << "x---";

    // The May event of code 226 is newer than the January record and takes over: June stays and
    // December loses an hour.
    QTest::newRow("event 226 overrides a record reference")
        << rule << QStringList{"2021-01-10 08:00:00/226"}
        << QStringList{"2021-05-01 10:00:00/226", "2021-06-01 10:00:00", "2021-12-01 10:00:00"}
        << QStringList{"=", "=", "2021-12-01 09:00:00"} << "---";

    // AddSub 1 reverses the sign: June loses an hour with no reference, and November gains one
    // against the July reference.
    QTest::newRow("subtract") << QVector<int>{4, 4, 0, 0, 2, 9, 1, 2} << QStringList()
                              << QStringList{"2021-06-01 10:00:00", "2021-07-01 10:00:00/226",
                                             "2021-11-15 10:00:00"}
                              << QStringList{"2021-06-01 09:00:00", "=", "2021-11-15 11:00:00"}
                              << "x--";

    // Hours index 3 is 5400 seconds, so 10:00:00 becomes 11:30:00.
    QTest::newRow("one and a half hours")
        << QVector<int>{4, 4, 0, 0, 2, 9, 0, 3} << QStringList()
        << QStringList{"2021-06-01 10:00:00"} << QStringList{"2021-06-01 11:30:00"} << "x";

    // First Sunday of October to first Sunday of April: the window is empty in every year.
    QTest::newRow("southern hemisphere rule")
        << QVector<int>{0, 0, 0, 0, 9, 3, 0, 2} << QStringList{"2021-10-10 08:00:00/226"}
        << QStringList{"2021-01-15 10:00:00", "2021-11-15 10:00:00", "2021-12-15 10:00:00"}
        << QStringList{"=", "=", "="} << "x--";

    // With offset 0 no time moves, yet events without a reference are still flagged.
    QTest::newRow("hours 0 still marks")
        << QVector<int>{4, 4, 0, 0, 2, 9, 0, 0} << QStringList()
        << QStringList{"2021-06-01 10:00:00", "2021-11-15 10:00:00"} << QStringList{"=", "="}
        << "xx";

    // The time-0 event is flagged and left alone, and both year-2000 events keep their times
    // unflagged. The 2021 event is flagged and shifted, so the year-2000 event of code 226 did not
    // serve as its reference.
    QTest::newRow("year 2000 and time 0")
        << rule << QStringList()
        << QStringList{"0", "2000-06-01 10:00:00", "2000-06-01 10:00:00/226", "2021-06-01 10:00:00"}
        << QStringList{"=", "=", "=", "2021-06-01 11:00:00"} << "x--x";

    // A setting from an earlier year is judged by the window of its own year (2020: 29 March to
    // 25 October); the event's own year's window decides only about the event.
    QTest::newRow("reference from an earlier year, inside")
        << rule << QStringList{"2020-07-01 08:00:00/226"}
        << QStringList{"2021-02-10 12:00:00", "2021-06-01 12:00:00"}
        << QStringList{"2021-02-10 11:00:00", "="} << "--";
    // 28 March is inside the 2021 window but before the 2020 one.
    QTest::newRow("reference from an earlier year, outside in its own year")
        << rule << QStringList{"2020-03-28 12:00:00/226"}
        << QStringList{"2021-01-15 10:00:00", "2021-06-01 10:00:00"}
        << QStringList{"=", "2021-06-01 11:00:00"} << "--";

    // The January 2020 record is outside its window. July 2020 gains an hour, January 2021 stays,
    // and 10:00 on 28 March 2021 is inside the 2021 window and gains one.
    QTest::newRow("events across years")
        << rule << QStringList{"2020-01-10 08:00:00/226"}
        << QStringList{"2020-07-01 10:00:00", "2021-01-15 10:00:00", "2021-03-28 10:00:00"}
        << QStringList{"2020-07-01 11:00:00", "=", "2021-03-28 11:00:00"} << "---";
}

void TestDstCorrection::correction()
{
    QFETCH(QVector<int>, rule);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, events);
    QFETCH(QStringList, expected);
    QFETCH(QString, marks);

    // The store is built fresh for each row, so nothing carries over between rows.
    AuditStore store;
    fill(store, changes, events);
    applyDaylightSaving(store, dstRuleFromIndexes(indexes(rule)));

    // The run itself sets dstApplied, whatever the events.
    QVERIFY(store.dstApplied);
    QCOMPARE(store.displayedEvents.size(), events.size());
    for (int i = 0; i < events.size(); ++i) {
        // Oldest first in the table above, newest first in the store.
        const AuditEvent& e = store.displayedEvents.at(events.size() - 1 - i);
        // "=" compares against the stored time rather than a parsed string.
        const qint64 want = expected.at(i) == QLatin1String("=") ? e.time : at(expected.at(i));
        QVERIFY2(e.dstTime == want,
                 qPrintable(QStringLiteral("event %1: got %2")
                                .arg(i)
                                .arg(dateTimeFromAuditTime(e.dstTime).toString(Qt::ISODate))));
        QCOMPARE(e.noDstReference, marks.at(i) == QLatin1Char('x'));
        // The correction only writes dstTime; time keeps its parsed value.
        QCOMPARE(e.time, makeEvent(events.at(i)).time);
    }
}

// A second run on the same store must give what a fresh run gives: the correction starts from
// time, not from the dstTime an earlier run left.
void TestDstCorrection::secondRunStartsFromOwnTimes()
{
    const QStringList events{"2021-02-01 10:00:00", "2021-06-01 10:00:00", "2021-11-15 10:00:00"};
    AuditStore fresh;
    fill(fresh, {}, events);
    // Hours index 0 gives offset 0, so every dstTime must come back to time.
    const DstRule later = dstRuleFromIndexes(indexes({4, 4, 0, 0, 2, 9, 0, 0})); // Hours 0
    applyDaylightSaving(fresh, later);

    AuditStore store;
    fill(store, {}, events);
    applyDaylightSaving(store, dstRuleFromIndexes(indexes(lastMarchToLastOctoberAddOne)));
    // Index 1 is the June event, the middle one in newest-first order.
    QCOMPARE(store.displayedEvents.at(1).dstTime, at("2021-06-01 11:00:00"));
    applyDaylightSaving(store, later);

    for (int i = 0; i < events.size(); ++i) {
        QCOMPARE(store.displayedEvents.at(i).dstTime, fresh.displayedEvents.at(i).dstTime);
        QCOMPARE(store.displayedEvents.at(i).dstTime, store.displayedEvents.at(i).time);
        QCOMPARE(store.displayedEvents.at(i).noDstReference,
                 fresh.displayedEvents.at(i).noDstReference);
    }
}

void TestDstCorrection::markedCells()
{
    AuditStore store;
    fill(store, {"2021-05-01 08:00:00/226"},
         {"0", "2000-06-01 10:00:00", "2021-06-01 10:00:00", "2021-11-15 10:00:00"});
    // Nothing is marked before the correction runs.
    for (const AuditEvent& e : store.displayedEvents)
        QVERIFY(!isDstMarked(store, e));

    applyDaylightSaving(store, dstRuleFromIndexes(indexes(lastMarchToLastOctoberAddOne)));
    // Newest first: 2021-11-15, 2021-06-01, year 2000 (empty cell), time 0 (no reference).
    QCOMPARE(isDstMarked(store, store.displayedEvents.at(0)), false);
    QCOMPARE(isDstMarked(store, store.displayedEvents.at(1)), false);
    QCOMPARE(isDstMarked(store, store.displayedEvents.at(2)), true);
    QCOMPARE(isDstMarked(store, store.displayedEvents.at(3)), true);

    // A corrected time that lands in the year 2000 shows an empty, hence marked, cell.
    AuditStore edge;
    // First Monday of January 2001 (the 1st) to last Sunday of October, subtract one hour.
    fill(edge, {"2000-12-31 12:00:00/226"}, {"2001-01-01 00:30:00"});
    // From the first Monday of January to the last Sunday of October, subtracting 3600 seconds.
    // The reference on 31 December 2000 falls after 29 October 2000, outside its own year's
    // window. 00:30 on 1 January 2001 is inside the 2001 window, so one hour is subtracted.
    applyDaylightSaving(edge, dstRuleFromIndexes(indexes({0, 4, 1, 0, 0, 9, 1, 2})));
    QCOMPARE(edge.displayedEvents.at(0).dstTime, at("2000-12-31 23:30:00"));
    // The event has a reference, so its mark comes only from the corrected time falling in 2000.
    QVERIFY(!edge.displayedEvents.at(0).noDstReference);
    QVERIFY(isDstMarked(edge, edge.displayedEvents.at(0)));
}

void TestDstCorrection::noEvents()
{
    // Even with no events the run sets dstApplied.
    AuditStore store;
    applyDaylightSaving(store, dstRuleFromIndexes(indexes(lastMarchToLastOctoberAddOne)));
    QVERIFY(store.dstApplied);
    QVERIFY(store.displayedEvents.isEmpty());
}

void TestDstCorrection::options_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVector<int>>("settingsOrder");

    // The option text orders From, FromDay, FromMonth, To, ToDay, ToMonth, AddSub, Hours, unlike
    // the settings order; "all distinct" shows the reordering value by value.
    QTest::newRow("last March to last October")
        << "4,0,2,4,0,9,0,2" << true << lastMarchToLastOctoberAddOne;
    QTest::newRow("all distinct") << "1,2,3,4,5,6,1,3" << true
                                  << QVector<int>{1, 4, 2, 5, 3, 6, 1, 3};
    // Blanks around each number are accepted.
    QTest::newRow("blanks around numbers")
        << " 0, 0,0,0,0,0,0,0 " << true << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0};
    // The text must hold exactly eight whole numbers, none negative, with occurrence 0 to 4,
    // weekday 0 to 6, month 0 to 11, direction 0 or 1 and hours 0 to 4.
    QTest::newRow("seven values") << "4,0,2,4,0,9,0" << false << QVector<int>();
    QTest::newRow("nine values") << "4,0,2,4,0,9,0,2,1" << false << QVector<int>();
    QTest::newRow("not a number") << "4,0,x,4,0,9,0,2" << false << QVector<int>();
    QTest::newRow("occurrence 5") << "5,0,2,4,0,9,0,2" << false << QVector<int>();
    QTest::newRow("weekday 7") << "4,7,2,4,0,9,0,2" << false << QVector<int>();
    QTest::newRow("month 12") << "4,0,2,4,0,12,0,2" << false << QVector<int>();
    QTest::newRow("direction 2") << "4,0,2,4,0,9,2,2" << false << QVector<int>();
    QTest::newRow("hours 5") << "4,0,2,4,0,9,0,5" << false << QVector<int>();
    QTest::newRow("negative") << "-1,0,2,4,0,9,0,2" << false << QVector<int>();
}

void TestDstCorrection::options()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QVector<int>, settingsOrder);

    const std::optional<DstPanelIndexes> parsed = dstIndexesFromOption(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QVERIFY(*parsed == indexes(settingsOrder));
}

void TestDstCorrection::ruleFromIndexes()
{
    // Occurrence and month indexes are one less than the rule values: 4 becomes 5, 1 becomes 2,
    // month 2 becomes 3 and 9 becomes 10. Weekdays pass through unchanged, AddSub 1 sets subtract,
    // and Hours 4 gives 7200 seconds.
    const DstRule rule = dstRuleFromIndexes(indexes({4, 1, 0, 6, 2, 9, 1, 4}));
    QCOMPARE(rule.fromOccurrence, 5);
    QCOMPARE(rule.toOccurrence, 2);
    QCOMPARE(rule.fromWeekday, 0);
    QCOMPARE(rule.toWeekday, 6);
    QCOMPARE(rule.fromMonth, 3);
    QCOMPARE(rule.toMonth, 10);
    QVERIFY(rule.subtract);
    QCOMPARE(rule.offsetSeconds, qint64(7200));

    // Hours outside 1..4 give no offset; an unusable bound puts no event inside the window.
    const QVector<int> expectedOffsets = {0, 1800, 3600, 5400, 7200};
    // Each Hours step from 0 to 4 adds 1800 seconds, and 9 or -1 give 0.
    for (int hours = 0; hours < 5; ++hours)
        QCOMPARE(dstRuleFromIndexes(indexes({0, 0, 0, 0, 0, 0, 0, hours})).offsetSeconds,
                 qint64(expectedOffsets.at(hours)));
    QCOMPARE(dstRuleFromIndexes(indexes({0, 0, 0, 0, 0, 0, 0, 9})).offsetSeconds, qint64(0));
    QCOMPARE(dstRuleFromIndexes(indexes({0, 0, 0, 0, 0, 0, 0, -1})).offsetSeconds, qint64(0));

    AuditStore store;
    fill(store, {}, {"2021-06-01 10:00:00"});
    // From -1 is unusable, so the June event stays unshifted and, with no record, is flagged.
    applyDaylightSaving(store, dstRuleFromIndexes(indexes({-1, 4, 0, 0, 2, 9, 0, 2})));
    QCOMPARE(store.displayedEvents.at(0).dstTime, store.displayedEvents.at(0).time);
    QVERIFY(store.displayedEvents.at(0).noDstReference);
}

void TestDstCorrection::listTexts()
{
    // The keys follow the same order as the index array built by indexes().
    QCOMPARE(dstSettingsKeys(), (QStringList{"From", "To", "FromDay", "ToDay", "FromMonth",
                                             "ToMonth", "AddSub", "Hours"}));
    QCOMPARE(dstOccurrenceTexts(), (QStringList{"First", "Second", "Third", "Fourth", "Last"}));
    QCOMPARE(dstWeekdayTexts().size(), 7);
    QCOMPARE(dstWeekdayTexts().first(), QStringLiteral("Sunday of"));
    QCOMPARE(dstWeekdayTexts().last(), QStringLiteral("Saturday of"));
    QCOMPARE(dstMonthTexts().size(), 12);
    QCOMPARE(dstMonthTexts().at(2), QStringLiteral("March"));
    QCOMPARE(dstDirectionTexts(), (QStringList{"Add", "Subtract"}));
    // The hour texts use a comma as the decimal mark and match the 1800-second steps.
    QCOMPARE(dstHoursTexts(), (QStringList{"0", "0,5", "1", "1,5", "2"}));
}

QTEST_GUILESS_MAIN(TestDstCorrection)
#include "tst_dstcorrection.moc"
