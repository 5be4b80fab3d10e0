/*
 * Checks decodeLockInfo, which fills an AuditStore's lockInfo from its raw identity, keypad,
 * configuration and status blocks. It also checks the two views read afterwards:
 * informationPanelFields, an ordered list of captioned label values, and usersTableRows. Each test
 * allocates a new store, sets only the bytes it is about, then decodes and compares. The
 * expectations rely on every other byte of a new store reading as zero.
 */
#include "audit/AuditTime.h"
#include "audit/LockInfoDecoding.h"

#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Zeroes the whole identity block, then copies at most 30 bytes of text starting at block offset
// 6. The first six bytes therefore stay zero, and an empty text leaves the block all zero.
void setIdentity(AuditStore& store, const QByteArray& text)
{
    store.lockIdentityBlock.fill(0);
    std::memcpy(store.lockIdentityBlock.data() + 6, text.constData(),
                std::min<std::size_t>(std::size_t(text.size()), 30));
}

// Returns "<missing>" when no field has the name, so a label dropped from the panel fails a
// comparison even where the expected value is empty.
QString value(const QVector<PanelField>& fields, const QString& objectName)
{
    for (const PanelField& f : fields) {
        if (f.objectName == objectName)
            return f.value;
    }
    return QStringLiteral("<missing>");
}

} // namespace

class TestLockInfo : public QObject
{
    Q_OBJECT

private slots:
    void identity_data();
    void identity();
    void usersFromNibbles();
    void panelValues_data();
    void panelValues();
    void panelOrderAndCaptions();
    void dateLabels();
    void usersTable();
};

void TestLockInfo::identity_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("version");

    // With a line break, the serial is the text before "\r\n" and the name is the six bytes after
    // it. Two bytes are then skipped and the version is the next four: "LOCK01", "xx", "1.05".
    QTest::newRow("8-char serial") << QByteArray("12345678\r\nLOCK01xx1.05") << "12345678"
                                   << "LOCK01"
                                   << "1.05";
    QTest::newRow("short serial") << QByteArray("123\r\nABCDEFxx1.07") << "123"
                                  << "ABCDEF"
                                  << "1.07";
    QTest::newRow("serial 9, break at 9") << QByteArray("123456789\r\nNAME99xx2.10") << "123456789"
                                          << "NAME99"
                                          << "2.10";
    // Without a line break the serial is all 11 bytes; name at 7, version at 15.
    QTest::newRow("no break") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << "ABCDEFGHIJK"
                              << "BCDEFG"
                              << "JKLM";
    // An empty text decodes to three empty strings, not to strings made of zero bytes.
    QTest::newRow("zero block") << QByteArray() << ""
                                << ""
                                << "";
}

void TestLockInfo::identity()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, serial);
    QFETCH(QString, name);
    QFETCH(QString, version);

    auto store = std::make_unique<AuditStore>();
    setIdentity(*store, text);
    // Keypad info bytes 3 and 4 hold 1 and 5, shown as "1.05" with the second byte in two digits.
    // Every identity row checks this too.
    store->keypadInfoBlock[3] = 1;
    store->keypadInfoBlock[4] = 5;
    decodeLockInfo(*store);
    QCOMPARE(store->lockInfo.serialNumber, serial);
    QCOMPARE(store->lockInfo.lockName, name);
    QCOMPARE(store->lockInfo.lockVersion, version);
    QCOMPARE(store->lockInfo.keypadVersion, QStringLiteral("1.05"));
}

void TestLockInfo::usersFromNibbles()
{
    auto store = std::make_unique<AuditStore>();
    // Configuration byte n ≥ 1 holds user 2n in its low nibble and user 2n+1 in its high nibble;
    // byte 0 holds only user 1, in its high nibble. Byte 30 holds users 60 and 61, byte 31 user
    // 62, and byte 40 users 80 and 81.
    auto& c = store->lockConfigBlock;
    c[0] = 0x57;  // user 1 = high nibble 5: installed, code only; low nibble unused
    c[1] = 0xE6;  // user 2 = 6 (installed, code+key), user 3 = 14 (deleted, code+key)
    c[29] = 0x90; // user 59 = 9 (disabled, code only), user 58 = 0
    c[30] = 0x47; // manager 7, manager 2 = 4
    c[31] = 0xF5; // manager 3 = 5 (high nibble ignored)
    c[40] = 0xB7; // master 7, master 2 = 11
    decodeLockInfo(*store);
    const LockInfo& i = store->lockInfo;

    // In every pair the status is the nibble's upper two bits and the mode its lower two. For
    // example, 14 = 0b1110 gives status 3, mode 2, and 11 = 0b1011 gives status 2, mode 3. User 63
    // stays 0 because the high nibble of byte 31 is ignored.
    const struct
    {
        int user;
        int status;
        int mode;
    } expected[] = {{1, 1, 1},  {2, 1, 2},  {3, 3, 2},  {58, 0, 0}, {59, 2, 1}, {60, 1, 3},
                    {61, 1, 0}, {62, 1, 1}, {63, 0, 0}, {80, 1, 3}, {81, 2, 3}};
    for (const auto& e : expected) {
        QCOMPARE(int(i.userStatus[std::size_t(e.user)]), e.status);
        QCOMPARE(int(i.openingMode[std::size_t(e.user)]), e.mode);
    }
}

void TestLockInfo::panelValues_data()
{
    QTest::addColumn<int>("offset"); // < 64: configuration byte; 100 + n: status byte n
    QTest::addColumn<int>("byteValue");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");

    // Status byte 3 at zero shows "Pre-Setup" in place of the configuration number. Otherwise the
    // number comes from configuration byte 63, in two digits.
    QTest::newRow("pre-setup") << 103 << 0x00 << "labelActiveConfiguration"
                               << "Pre-Setup";
    QTest::newRow("configuration 3") << 63 << 3 << "labelActiveConfiguration"
                                     << "03";
    // The timing bytes are binary-coded decimal: the hex digits of 0x12 print as the decimal "12",
    // so 0x99 is a valid "99".
    QTest::newRow("time delay bcd 12") << 100 << 0x12 << "labelTD"
                                       << "12";
    QTest::newRow("time delay bcd 99") << 100 << 0x99 << "labelTD"
                                       << "99";
    QTest::newRow("open window bcd 5") << 101 << 0x05 << "labelOW"
                                       << "05";
    QTest::newRow("override users") << 102 << 0x01 << "labelOvrUsers"
                                    << "Yes";
    QTest::newRow("standard dual") << 52 << 0x04 << "labelUsersDual"
                                   << "Yes";
    QTest::newRow("override dual") << 52 << 0x08 << "labelOvrDual"
                                   << "Yes";
    // The shown first override is not the stored byte: 0 shows as "10" and 25 wraps round to "04".
    QTest::newRow("first override 0") << 58 << 0 << "labelFirstOvr"
                                      << "10";
    QTest::newRow("first override wraps") << 58 << 25 << "labelFirstOvr"
                                          << "04";
    // Byte 59 holds two month counts. Its low four bits give the code expiration, with 0 shown as
    // "No" and 1 in the singular. Its high four bits give the code disabling, so 0xC0 reads 12
    // months.
    QTest::newRow("expiration none") << 59 << 0x00 << "labelCodeExpiration"
                                     << "No";
    QTest::newRow("expiration 1") << 59 << 0x01 << "labelCodeExpiration"
                                  << "1 month";
    QTest::newRow("expiration 6") << 59 << 0x06 << "labelCodeExpiration"
                                  << "6 months";
    QTest::newRow("disabling 12") << 59 << 0xC0 << "labelCodeDisabling"
                                  << "12 months";
    // The closing time is twice the stored byte, so 15 gives 30 seconds, and zero still reads "0
    // seconds". Bit 0x04 of byte 56 replaces the value with "Manual".
    QTest::newRow("closing 0 s") << 61 << 0 << "labelClosingTime"
                                 << "0 seconds";
    QTest::newRow("closing 30 s") << 61 << 15 << "labelClosingTime"
                                  << "30 seconds";
    QTest::newRow("closing manual") << 56 << 0x04 << "labelClosingTime"
                                    << "Manual";
    QTest::newRow("bolt alarm none") << 62 << 0 << "labelBoltOpenAlarm"
                                     << "No";
    QTest::newRow("bolt alarm 1") << 62 << 1 << "labelBoltOpenAlarm"
                                  << "1 minute";
    QTest::newRow("bolt alarm 5") << 62 << 5 << "labelBoltOpenAlarm"
                                  << "5 minutes";
    // Byte 56 is read one bit at a time: 0x01 input, 0x02 output, 0x04 manual closing, 0x10 buzzer
    // (clear means muted), 0x20 month-first dates and 0x80 manager management.
    QTest::newRow("input block") << 56 << 0x00 << "labelInputConfiguration"
                                 << "Remote block";
    QTest::newRow("input override") << 56 << 0x01 << "labelInputConfiguration"
                                    << "Remote override";
    QTest::newRow("output alarm") << 56 << 0x00 << "labelOutputConfiguration"
                                  << "Silent alarm";
    QTest::newRow("output bolt") << 56 << 0x02 << "labelOutputConfiguration"
                                 << "Bolt switch output";
    QTest::newRow("buzzer muted") << 56 << 0x00 << "labelBuzzerMuted"
                                  << "Yes";
    QTest::newRow("buzzer on") << 56 << 0x10 << "labelBuzzerMuted"
                               << "No";
    QTest::newRow("day first") << 56 << 0x00 << "labelDateFormat"
                               << "dd/mm/yyyy";
    QTest::newRow("month first") << 56 << 0x20 << "labelDateFormat"
                                 << "mm/dd/yyyy";
    QTest::newRow("manager management") << 56 << 0x80 << "labelManagerManagement"
                                        << "Yes";
    // Byte 49 holds two-bit fields at bits 2–3 and 6–7. The value 1 in either gives "Yes", while
    // 0x88 puts 2 in both and gives "No".
    QTest::newRow("erc low pair") << 49 << 0x04 << "labelErc"
                                  << "Yes";
    QTest::newRow("erc high pair") << 49 << 0x40 << "labelErc"
                                   << "Yes";
    QTest::newRow("erc value 2") << 49 << 0x88 << "labelErc"
                                 << "No";
    QTest::newRow("silent alarm lock data") << 0 << 0 << "labelSilentAlarm"
                                            << "No";
}

void TestLockInfo::panelValues()
{
    QFETCH(int, offset);
    QFETCH(int, byteValue);
    QFETCH(QString, label);
    QFETCH(QString, expected);

    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = true;
    store->lockStatusBlock[3] = 0x04; // not in pre-setup unless the row says so
    // Stops a bad offset from writing past either block. The rows need lockConfigSize above 63 and
    // lockStatusSize above 3.
    QVERIFY(offset < int(AuditStore::lockConfigSize) ||
            (offset >= 100 && offset < 100 + int(AuditStore::lockStatusSize)));
    if (offset >= 100)
        store->lockStatusBlock[std::size_t(offset - 100)] = quint8(byteValue);
    else
        store->lockConfigBlock[std::size_t(offset)] = quint8(byteValue);
    decodeLockInfo(*store);
    QCOMPARE(value(informationPanelFields(*store, 0, 0), label), expected);
}

void TestLockInfo::panelOrderAndCaptions()
{
    auto store = std::make_unique<AuditStore>();
    decodeLockInfo(*store);
    // A store decoded from zero blocks still yields all 24 fields in this fixed order, each
    // caption ending in a colon.
    const QVector<PanelField> fields = informationPanelFields(*store, 0, 0);
    const QStringList names{"labelLockName",
                            "labelLockSN",
                            "labelLockVersion",
                            "labelKeypadVersion",
                            "labelActiveConfiguration",
                            "labelTD",
                            "labelOW",
                            "labelUsersDual",
                            "labelOvrDual",
                            "labelOvrUsers",
                            "labelFirstOvr",
                            "labelCodeExpiration",
                            "labelCodeDisabling",
                            "labelClosingTime",
                            "labelBoltOpenAlarm",
                            "labelInputConfiguration",
                            "labelOutputConfiguration",
                            "labelBuzzerMuted",
                            "labelDateFormat",
                            "labelSilentAlarm",
                            "labelErc",
                            "labelManagerManagement",
                            "labelDlDate",
                            "labelDlDate2"};
    QStringList got;
    for (const PanelField& f : fields) {
        got << f.objectName;
        QVERIFY2(f.caption.endsWith(QLatin1Char(':')), qPrintable(f.caption));
    }
    QCOMPARE(got, names);
    QCOMPARE(fields.at(0).caption, QStringLiteral("Lock name:"));
    QCOMPARE(fields.at(4).caption, QStringLiteral("Active configuration:"));
    QCOMPARE(fields.at(22).caption, QStringLiteral("Keypad date/time at audit download:"));
    QCOMPARE(fields.at(23).caption, QStringLiteral("PC date/time at audit download:"));
}

void TestLockInfo::dateLabels()
{
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = true;
    store->lockInfo.downloadPcTime = QDateTime(QDate(2021, 6, 1), QTime(15, 4, 5));
    // With no events and no decode, labelDlDate is empty while labelDlDate2 shows the PC download
    // time. A last argument of 1 turns 15.04.05 into "03.04.05 PM".
    QCOMPARE(value(informationPanelFields(*store, 0, 1), "labelDlDate"), QString());
    QCOMPARE(value(informationPanelFields(*store, 0, 1), "labelDlDate2"),
             QStringLiteral("01/06/2021 03.04.05 PM"));

    AuditEvent newest;
    newest.time = 0; // no time still shows, as a date in 2000
    store->lockEvents.append(newest);
    QCOMPARE(value(informationPanelFields(*store, 1, 0), "labelDlDate"),
             QStringLiteral("01/01/2000 00.00.00"));

    // Without an audit from the lock, the PC time shows as unavailable even though downloadPcTime
    // is still set.
    store->auditFromLock = false;
    QCOMPARE(value(informationPanelFields(*store, 0, 0), "labelDlDate2"),
             QStringLiteral("Not available"));
}

void TestLockInfo::usersTable()
{
    auto store = std::make_unique<AuditStore>();
    auto& c = store->lockConfigBlock;
    c[1] = 0x0F;  // user 2 deleted, Dallas key only; user 3 none
    c[2] = 0x60;  // user 5 installed, code and key
    c[31] = 0x08; // manager 3 disabled, no mode
    c[39] = 0xFF; // users 78 and 79 never appear
    c[40] = 0x00; // master with status 0 still has its row
    decodeLockInfo(*store);

    // Rows run masters first, then managers, then users. Any entry with status 0 is skipped except
    // the first master, whose row keeps an empty status and mode. Statuses 1, 2 and 3 read
    // Installed, Disabled and Deleted, and mode 0 reads empty.
    const QVector<QStringList> expected{{"Master", "", ""},
                                        {"Manager 3", "Disabled", ""},
                                        {"User 02", "Deleted", "Dallas key only"},
                                        {"User 05", "Installed", "Code and Dallas key"}};
    QCOMPARE(usersTableRows(store->lockInfo), expected);

    // After clearing the block, the second decode must drop every first-round row, so lockInfo is
    // rebuilt from the blocks on each decode.
    c.fill(0);
    c[40] = 0x65; // master installed code only, master 2 installed code and key
    c[30] = 0x50;
    decodeLockInfo(*store);
    const QVector<QStringList> masters{{"Master", "Installed", "Code only"},
                                       {"Master 2", "Installed", "Code and Dallas key"},
                                       {"Manager 2", "Installed", "Code only"}};
    QCOMPARE(usersTableRows(store->lockInfo), masters);
}

QTEST_GUILESS_MAIN(TestLockInfo)
#include "tst_lockinfo.moc"
