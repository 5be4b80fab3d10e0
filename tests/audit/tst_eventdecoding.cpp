/*
 * Tests how raw audit records become events and how those events are shown. It covers event names
 * and user texts per code, reading the lock record buffer and time-change block into event lists,
 * merging lock and keypad lists into the displayed list, filtering by audit type, and formatting
 * one table row. makeEvent builds events whose time and dstTime are equal and whose source marks
 * keypad or lock, and describe renders a list as device letters and times for compact comparison.
 * Each test works on a fresh store, with records placed through putRecord.
 */
#include "audit/AuditTime.h"
#include "audit/EventDecoding.h"
#include "support/EventRecords.h"

#include <QtTest>

#include <memory>

namespace {

AuditStorePtr newStore()
{
    return std::make_unique<AuditStore>();
}

// Keypad events use AuditEvent::keypadSource; every other event gets source 1, the lock source.
AuditEvent makeEvent(qint64 time, bool keypad, int code = 5)
{
    AuditEvent e;
    e.time = e.dstTime = time;
    e.code = code;
    e.source = keypad ? AuditEvent::keypadSource : 1;
    return e;
}

// "L5 K4" style description of a list: device letter and time.
QString describe(const AuditEventList& events)
{
    // Example: a lock event at 50 followed by a keypad event at 40 gives "L50 K40".
    QStringList parts;
    for (const AuditEvent& e : events)
        parts << QStringLiteral("%1%2").arg(e.isKeypadEvent() ? 'K' : 'L').arg(e.time);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestEventDecoding : public QObject
{
    Q_OBJECT

private slots:
    void eventNames_data();
    void eventNames();
    void unknownCodeCount();
    void userTexts_data();
    void userTexts();
    void recordsStopAtZeroRecord();
    void fullBufferStaysInBounds();
    void timeChangesSkipEmptyAndSort();
    void merge_data();
    void merge();
    void auditType_data();
    void auditType();
    void rowTexts();
};

void TestEventDecoding::eventNames_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("expected");

    // Some names depend on the user as well as the code: code 3 with user 100 names a different
    // event.
    QTest::newRow("1") << 1 << 5 << "Valid code";
    QTest::newRow("2") << 2 << 5 << "Valid code";
    QTest::newRow("3") << 3 << 5 << "Code changed";
    QTest::newRow("3 user 100") << 3 << 100 << "Lock installed/removed";
    QTest::newRow("6") << 6 << 0 << "Motor in open position (low battery - bolt not open)";
    QTest::newRow("15") << 15 << 0 << "Access attempt with user deleted for inactivity";
    QTest::newRow("40") << 40 << 0 << "Command 89 (write)";
    QTest::newRow("48") << 48 << 0 << "Entered 'Change code' function";
    QTest::newRow("55") << 55 << 0 << "Entered 'Users status/audit download' function";
    QTest::newRow("96") << 96 << 0 << "Bolt open";
    QTest::newRow("104") << 104 << 3 << "Option changed";
    QTest::newRow("160") << 160 << 0 << "Door opened (REED sensor)";
    QTest::newRow("161") << 161 << 0 << "Door closed (REED sensor)";
    QTest::newRow("226") << 226 << 0 << "Time changed";
    QTest::newRow("241") << 241 << 0 << "Power re-enabled";
    QTest::newRow("243") << 243 << 0 << "CPU restart";
    QTest::newRow("255") << 255 << 0 << "Factory reset";
    // Codes without a name, such as 0, 10 and 244, give "Unknown".
    QTest::newRow("0") << 0 << 0 << "Unknown";
    QTest::newRow("10") << 10 << 0 << "Unknown";
    QTest::newRow("244") << 244 << 0 << "Unknown";
}

void TestEventDecoding::eventNames()
{
    QFETCH(int, code);
    QFETCH(int, user);
    QFETCH(QString, expected);
    QCOMPARE(eventNameText(code, user), expected);
}

void TestEventDecoding::unknownCodeCount()
{
    int unknown = 0;
    for (int code = 0; code < 256; ++code)
        unknown += eventNameText(code, 0) == QLatin1String("Unknown");
    // 204 of the 256 codes are unknown for user 0, so exactly 52 have a name.
    QCOMPARE(unknown, 204);
}

void TestEventDecoding::userTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("user");
    QTest::addColumn<QString>("expected");

    // For code 104 the user byte is an option number 0 to 7; 8 is already unknown.
    QTest::newRow("option 0") << 104 << 0 << "Option 00 (Remote override/Remote disable opening)";
    QTest::newRow("option 7") << 104 << 7 << "Option 07 (Disabling code expiring)";
    QTest::newRow("option 8") << 104 << 8 << "Unknown option";
    // Configuration numbers are padded to two digits, so 5 shows as 05 and 123 as 123.
    QTest::newRow("configuration 5") << 112 << 5 << "Configuration 05";
    QTest::newRow("configuration 123") << 112 << 123 << "Configuration 123";
    // User numbers below 10 are zero-padded. 60 to 62 are manager entries and 80 and 81 master
    // entries, with the first of each left unnumbered.
    QTest::newRow("user 7") << 1 << 7 << "User 07";
    QTest::newRow("user 59") << 1 << 59 << "User 59";
    QTest::newRow("user 63") << 1 << 63 << "User 63";
    QTest::newRow("user 79") << 1 << 79 << "User 79";
    QTest::newRow("manager") << 1 << 60 << "Manager";
    QTest::newRow("manager 2") << 1 << 61 << "Manager 02";
    QTest::newRow("manager 3") << 1 << 62 << "Manager 03";
    QTest::newRow("master") << 1 << 80 << "Master";
    QTest::newRow("master 2") << 1 << 81 << "Master 02";
    QTest::newRow("erc 1") << 1 << 98 << "ERC 1 user";
    QTest::newRow("erc 2") << 1 << 99 << "ERC 2 user";
    // Numbers with no role, such as 0, 82, 85 and 255, and code 3 with user 100 give an empty
    // text.
    QTest::newRow("0") << 1 << 0 << "";
    QTest::newRow("82") << 1 << 82 << "";
    QTest::newRow("85") << 1 << 85 << "";
    QTest::newRow("lock installed") << 3 << 100 << "";
    QTest::newRow("255") << 1 << 255 << "";
}

void TestEventDecoding::userTexts()
{
    QFETCH(int, code);
    QFETCH(int, user);
    QFETCH(QString, expected);
    QCOMPARE(eventUserText(code, user), expected);
}

void TestEventDecoding::recordsStopAtZeroRecord()
{
    auto store = newStore();
    store->keypadEvents.append(makeEvent(9, true));
    // putRecord takes the slot index, six calendar bytes with the year as an offset from 2000, the
    // code and the user.
    putRecord(*store, 0, {21, 3, 28, 2, 0, 0}, 5, 7);
    putRecord(*store, 1, {0, 0, 0, 0, 0, 0}, 9, 0);  // zero year: still an entry
    putRecord(*store, 3, {21, 1, 1, 0, 0, 0}, 5, 7); // after the terminator at index 2
    // The keypad event added first is gone afterwards, so decoding clears keypadEvents too.
    decodeLockRecords(*store);

    QVERIFY(store->keypadEvents.isEmpty());
    QCOMPARE(store->lockEvents.size(), 2);
    const AuditEvent& first = store->lockEvents.at(0);
    // Times format as day/month/year and hours.minutes.seconds; the zero-date entry formats as an
    // empty string.
    QCOMPARE(formatEventTime(first.time, 0, 0), QStringLiteral("28/03/2021 02.00.00"));
    QCOMPARE(first.dstTime, first.time);
    QCOMPARE(first.code, 5);
    QCOMPARE(first.user, 7);
    QCOMPARE(first.source, quint8(1));
    QVERIFY(first.text.isEmpty());
    QCOMPARE(store->lockEvents.at(1).code, 9);
    QCOMPARE(formatEventTime(store->lockEvents.at(1).time, 0, 0), QString());

    // A buffer of only zeros gives no lock events, and the earlier results are cleared.
    store->eventRecordBuffer.fill(0);
    decodeLockRecords(*store);
    QVERIFY(store->lockEvents.isEmpty());
}

void TestEventDecoding::fullBufferStaysInBounds()
{
    // A buffer with no terminator at all ends at its last whole record.
    auto store = newStore();
    store->eventRecordBuffer.fill(0x11);
    decodeLockRecords(*store);
    // Integer division: a trailing partial record is not read.
    QCOMPARE(store->lockEvents.size(),
             int(AuditStore::eventRecordBufferSize / AuditStore::eventRecordSize));
}

void TestEventDecoding::timeChangesSkipEmptyAndSort()
{
    auto store = newStore();
    // Eight-byte slots hold six calendar bytes, the code and the user. The zero slot is skipped
    // and the rest come out oldest first, so users 2, 1, 3; code 224 is kept too.
    const quint8 records[][8] = {{22, 5, 1, 0, 0, 0, 226, 1},
                                 {0, 0, 0, 0, 0, 0, 0, 0},
                                 {21, 5, 1, 0, 0, 0, 226, 2},
                                 {23, 5, 1, 0, 0, 0, 224, 3}};
    for (int i = 0; i < 4; ++i)
        std::copy(records[i], records[i] + 8, store->timeChangeBlock.data() + 8 * i);
    decodeLockRecords(*store);

    QCOMPARE(store->timeChangeEvents.size(), 3);
    QCOMPARE(store->timeChangeEvents.at(0).user, 2);
    QCOMPARE(store->timeChangeEvents.at(1).user, 1);
    QCOMPARE(store->timeChangeEvents.at(2).user, 3);
    QCOMPARE(store->timeChangeEvents.at(2).code, 224);
    QVERIFY(store->lockEvents.isEmpty());
}

void TestEventDecoding::merge_data()
{
    QTest::addColumn<QList<int>>("lockTimes");
    QTest::addColumn<QList<int>>("keypadTimes");
    QTest::addColumn<QString>("expected");

    // The displayed list is newest first.
    QTest::newRow("interleaved") << QList<int>{50, 30, 10} << QList<int>{40, 20}
                                 << "L50 K40 L30 K20 L10";
    // A keypad event goes below a lock event with the same time.
    QTest::newRow("equal time goes below")
        << QList<int>{50, 40, 30} << QList<int>{40} << "L50 L40 K40 L30";
    // A keypad event with time 0 goes in at the current insertion point, here the top, and the
    // next keypad event cannot go above it.
    QTest::newRow("no time at the floor")
        << QList<int>{50, 30} << QList<int>{0, 40} << "K0 L50 K40 L30";
    // Lock entries with time 0 are not compared, so K40 lands below L0 and above L30.
    QTest::newRow("timeless lock entries stepped over")
        << QList<int>{50, 0, 30} << QList<int>{40} << "L50 L0 K40 L30";
    // The insertion point never moves up: K40 is newer than L30 but still goes below K20.
    QTest::newRow("floor keeps keypad order")
        << QList<int>{50, 30, 10} << QList<int>{20, 40} << "L50 L30 K20 K40 L10";
    // Keypad events older than every lock event are appended in their own order.
    QTest::newRow("older than all appended")
        << QList<int>{50, 30} << QList<int>{10, 5} << "L50 L30 K10 K5";
    QTest::newRow("keypad only") << QList<int>{} << QList<int>{90, 70, 0} << "K90 K70 K0";
    QTest::newRow("lock only") << QList<int>{50, 0} << QList<int>{} << "L50 L0";
}

void TestEventDecoding::merge()
{
    QFETCH(QList<int>, lockTimes);
    QFETCH(QList<int>, keypadTimes);
    QFETCH(QString, expected);

    auto store = newStore();
    for (int t : lockTimes)
        store->lockEvents.append(makeEvent(t, false));
    for (int t : keypadTimes)
        store->keypadEvents.append(makeEvent(t, true));
    mergeEvents(*store);
    QCOMPARE(describe(store->displayedEvents), expected);
    // Merging leaves both source lists at their original sizes.
    QCOMPARE(store->lockEvents.size(), lockTimes.size());
    QCOMPARE(store->keypadEvents.size(), keypadTimes.size());
}

void TestEventDecoding::auditType_data()
{
    QTest::addColumn<int>("auditType");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QList<int>>("expected");

    // Type 0 keeps every entry; the rows below show any other value filtering the list.
    const QList<int> mixed{5, 17, 1, 38, 9, 250, 2, 8};
    QTest::newRow("full keeps all") << 0 << mixed << mixed;
    // Of 5, 17, 1, 38, 9, 250, 2, 8, only 5, 17 and 8 remain.
    QTest::newRow("simple mixed") << 1 << mixed << QList<int>{5, 17, 8};
    QTest::newRow("user installed over valid code")
        << 1 << QList<int>{5, 17, 1, 9} << QList<int>{5, 17, 9};
    QTest::newRow("silent alarm code") << 1 << QList<int>{5, 16, 12, 7} << QList<int>{5, 16, 7};
    QTest::newRow("scan moves past the kept entry")
        << 1 << QList<int>{5, 19, 1, 1} << QList<int>{5, 19, 1};
    QTest::newRow("newest never first of a pair")
        << 1 << QList<int>{38, 1, 17, 2} << QList<int>{38, 1, 17};
    // The entry of code 38 is removed together with the one below it, so 38 and 9 both go.
    QTest::newRow("command 22 takes the entry below")
        << 1 << QList<int>{5, 38, 9, 8} << QList<int>{5, 8};
    QTest::newRow("command 89 last stays") << 1 << QList<int>{5, 40} << QList<int>{5, 40};
    QTest::newRow("lock reset without valid code")
        << 1 << QList<int>{5, 250, 9, 8} << QList<int>{5, 250, 9, 8};
    QTest::newRow("change without valid code") << 1 << QList<int>{5, 41, 9} << QList<int>{5, 41, 9};
    QTest::newRow("any non-zero type is simple") << 3 << QList<int>{5, 40, 1} << QList<int>{5};
    QTest::newRow("empty") << 1 << QList<int>{} << QList<int>{};
}

void TestEventDecoding::auditType()
{
    QFETCH(int, auditType);
    QFETCH(QList<int>, codes);
    QFETCH(QList<int>, expected);

    auto store = newStore();
    for (int c : codes)
        store->displayedEvents.append(makeEvent(100, false, c));
    applyAuditType(*store, auditType);

    QList<int> remaining;
    for (int i = 0; i < store->displayedEvents.size(); ++i) {
        remaining << store->displayedEvents.at(i).code;
        // After filtering, each entry's text holds its 1-based row number, so the remaining rows
        // are renumbered.
        QCOMPARE(store->displayedEvents.at(i).text, QString::number(i + 1));
    }
    QCOMPARE(remaining, expected);
}

void TestEventDecoding::rowTexts()
{
    // Calendar bytes: year minus 2000, month, day, hour, minute, second.
    const quint8 when[] = {21, 3, 28, 14, 5, 9};
    AuditEvent keypad = makeEvent(timeFromCalendar(when), true, 104);
    keypad.user = 0;
    // One hour later than time, which the fourth column shows as 15.05.09.
    keypad.dstTime = keypad.time + 3600;
    keypad.text = QStringLiteral("3");
    // Columns: text, device, time, corrected time, user text, event name, code.
    QCOMPARE(eventRowTexts(keypad, 0, 0),
             (QStringList{"3", "Keypad", "28/03/2021 14.05.09", "28/03/2021 15.05.09",
                          "Option 00 (Remote override/Remote disable opening)", "Option changed",
                          "104"}));

    const AuditEvent lock = makeEvent(0, false, 245);
    // A lock event at time 0 shows empty time columns, and code 245 gives no user text.
    QCOMPARE(eventRowTexts(lock, 1, 1), (QStringList{"", "Lock", "", "", "", "Wrong try", "245"}));
}

QTEST_GUILESS_MAIN(TestEventDecoding)
#include "tst_eventdecoding.moc"
