/*
 * Builds Dallas key payloads by hand, turns them into an image with buildDallasImage and checks
 * what parseDallasImage reads back into an AuditStore. All helpers share one layout. It is a
 * 32-byte header taken from a blank image, then sections made of a zero separator, a tag byte and
 * a big-endian 16-bit length, ended by two zero bytes. The tests cover the blank image, the
 * 128-byte page check and seal, a full decode of every section kind, and a table of good and
 * broken payloads. For a broken payload the parse must report a data error, keep no events and
 * leave the image all zero.
 */
#include "audit/AuditStore.h"
#include "audit/DallasImage.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Each expected text is the severity prefix added by messageTexts followed by the parser's
// message, so a whole result compares as one string list.
const QString crcError = QStringLiteral("critical: CRC error");
const QString dataError = QStringLiteral("critical: Dallas key data error");
const QString keyEmpty = QStringLiteral("information: The Dallas audit key is empty");
// Two zero bytes close the section chain; a header followed only by these is the "no sections"
// row, which yields the empty-key message.
const QByteArray chainEnd("\x00\x00", 2);

// A freshly prepared blank image supplies the first 32 bytes, so every payload starts with the
// header that prepareBlankDallasImage writes.
QByteArray blankHeader()
{
    auto store = std::make_unique<AuditStore>();
    prepareBlankDallasImage(*store);
    return QByteArray(reinterpret_cast<const char*>(store->dallasImage.data()), 32);
}

// A negative length means the body's real size; rows pass a larger length to claim bytes that are
// not there. Example: section('A', five bytes) gives 00 41 00 05 and then the five bytes.
QByteArray section(quint8 tag, const QByteArray& data, int length = -1)
{
    if (length < 0)
        length = data.size();
    QByteArray out;
    out.append('\0');
    out.append(char(tag));
    out.append(char(length >> 8));
    out.append(char(length & 0xFF));
    return out + data;
}

// Example: record(30, 5, 1) gives 00 00 00 1E 05 01; a negative time wraps through quint32 before
// it is split.
QByteArray record(qint32 time, quint8 code, quint8 user)
{
    const auto t = quint32(time);
    QByteArray out;
    for (int shift : {24, 16, 8, 0})
        out.append(char((t >> shift) & 0xFF));
    out.append(char(code));
    out.append(char(user));
    return out;
}

// The first body byte is the source: rows with '~' fill keypadEvents and rows with 0x01 fill
// lockEvents, as the expected counts in parse_data show.
QByteArray events(quint8 source, const QByteArray& records)
{
    return section('A', QByteArray(1, char(source)) + records);
}

// The year is stored as an offset from 2000, so 2021 becomes 21; left(9) keeps the whole output,
// four header bytes plus the five date bytes.
QByteArray dateStamp(int year, int month, int day, int hour, int minute)
{
    // The stamp's length bytes are not read; 0xFFFF shows it.
    return section(0x40,
                   QByteArray(1, char(year - 2000)) + char(month) + char(day) + char(hour) +
                       char(minute),
                   0xFFFF)
        .left(9);
}

// Body by offset: 0 format, 1 to 6 name, 7 and 8 lock version, 9 and 10 keypad version, 11 to 18
// serial, 19 to 82 a 64-byte configuration, 83 to 86 four more bytes. decodesSections expects 1
// and 5 as "1.05" and 2 and 10 as "2.10"; format 2 or a body cut to 40 bytes is a data error.
QByteArray lockInformation(quint8 format = 1)
{
    QByteArray data(87, '\0');
    data[0] = char(format);
    data.replace(1, 6, "LOCK01");
    data[7] = 1;
    data[8] = 5;
    data[9] = 2;
    data[10] = 10;
    data.replace(11, 8, "SN123456");
    QByteArray config(64, '\0');
    config[0] = char(0x70);  // user 1: installed, Dallas key only
    config[1] = char(0x96);  // user 2: installed, code and key; user 3: disabled, code only
    config[40] = char(0x05); // master: installed, code only
    config[56] = char(0x04); // manual closing
    // The last configuration byte; decodesSections expects activeConfiguration 3.
    config[63] = 3;
    data.replace(19, 64, config);
    // decodesSections expects timeDelay 0x12 and openWindow 5 from these bytes, along with the
    // three flags it checks as set.
    data.replace(83, 4, QByteArray("\x12\x05\x05\x00", 4));
    return data;
}

// Keeps the parser's message order, which rows such as "bad page, then empty" rely on.
QStringList messageTexts(const DallasParseResult& result)
{
    QStringList out;
    for (const DallasMessage& m : result.messages)
        out << (m.critical ? QStringLiteral("critical: ") : QStringLiteral("information: ")) +
                   m.text;
    return out;
}

// Used after a failed parse to confirm the whole image was cleared.
template <std::size_t N> bool allZero(const std::array<quint8, N>& block)
{
    return std::all_of(block.begin(), block.end(), [](quint8 b) { return b == 0; });
}

} // namespace

// Qt Test runs each private slot as one test; parse runs once per row that parse_data adds.
class TestDallasImage : public QObject
{
    Q_OBJECT

private slots:
    void blankImage();
    void pageCheck();
    void decodesSections();
    void parse_data();
    void parse();
};

void TestDallasImage::blankImage()
{
    auto store = std::make_unique<AuditStore>();
    // The call reports 256; every byte from 128 to the image's end is then expected to hold 0x55.
    QCOMPARE(prepareBlankDallasImage(*store), 256);
    const auto& image = store->dallasImage;
    const QByteArray header(reinterpret_cast<const char*>(image.data()), 14);
    QCOMPARE(header, QByteArray("AUDT\x01\x01\x00\x20\x75\x34\x01\x01\x03\x00", 14));
    // Byte 13 is both the last header byte and the first of the zero run that reaches byte 125.
    QVERIFY(std::all_of(image.begin() + 13, image.begin() + 126, [](quint8 b) { return b == 0; }));
    QCOMPARE(image[126], quint8(0x00));
    QCOMPARE(image[127], quint8(0x00));
    // Page 0 of the blank image passes the page check as prepared, with no seal step.
    QVERIFY(dallasPageCheckOk(image.data()));
    QVERIFY(std::all_of(image.begin() + 128, image.end(), [](quint8 b) { return b == 0x55; }));

    // A page of 0x55 fails the check in pageCheck, yet this parse is ok with only the empty-key
    // message, so such pages are not reported as bad.
    const DallasParseResult result = parseDallasImage(*store);
    QVERIFY(result.ok);
    QCOMPARE(messageTexts(result), QStringList{keyEmpty});
    QVERIFY(store->keypadEvents.isEmpty() && store->lockEvents.isEmpty() &&
            store->timeChangeEvents.isEmpty());
}

void TestDallasImage::pageCheck()
{
    std::array<quint8, 128> page{};
    QVERIFY(dallasPageCheckOk(page.data())); // sum 0x0000
    page.fill(0x55);
    QVERIFY(!dallasPageCheckOk(page.data())); // an unwritten page never passes
    // Bytes i*37+11 modulo 256 give varied content such as 11, 48, 85, which passes only once
    // sealDallasPage has written its check into the page.
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = quint8(i * 37 + 11);
    sealDallasPage(page.data());
    QVERIFY(dallasPageCheckOk(page.data()));
    page[3] ^= 0x10; // (a change of exactly +1 would give the also-good sum 0x0000)
    QVERIFY(!dallasPageCheckOk(page.data()));
}

void TestDallasImage::decodesSections()
{
    // The all-zero fourth record ends the list, so three lock events are expected; record(0, 9, 3)
    // has time 0 but a nonzero code and is still kept as the third.
    const QByteArray lockRecords =
        record(30, 5, 1) + record(1000, 8, 2) + record(0, 9, 3) + QByteArray(6, '\0');
    // Slots are out of order with an empty one between; the expected times 100, 300 and 500 show
    // the empty slot skipped and the rest sorted oldest first.
    const QByteArray timeSlots =
        record(500, 226, 1) + QByteArray(6, '\0') + record(100, 226, 2) + record(300, 226, 3);
    // The body of section 'C' starts with one zero byte before its slots; the chain end follows
    // it.
    const QByteArray payload = blankHeader() + dateStamp(2021, 3, 28, 2, 0) +
                               section('B', lockInformation()) + events(0x01, lockRecords) +
                               section('C', QByteArray(1, '\0') + timeSlots) + chainEnd;
    auto store = std::make_unique<AuditStore>();
    buildDallasImage(payload, store->dallasImage);
    const DallasParseResult result = parseDallasImage(*store);
    QVERIFY(result.ok);
    // A key with content and good pages gives no message at all, neither a CRC error nor the
    // empty-key text.
    QVERIFY(result.messages.isEmpty());

    QCOMPARE(store->lockInfo.downloadPcTime,
             QDateTime(QDate(2021, 3, 28), QTime(2, 0, 0), Qt::UTC));

    const LockInfo& info = store->lockInfo;
    QCOMPARE(info.lockName, QStringLiteral("LOCK01"));
    QCOMPARE(info.lockVersion, QStringLiteral("1.05"));
    QCOMPARE(info.keypadVersion, QStringLiteral("2.10"));
    QCOMPARE(info.serialNumber, QStringLiteral("SN123456"));
    // Status and opening mode are indexed by user number, so user 1 comes from config[0] as the
    // inline comments there describe.
    QCOMPARE(int(info.userStatus[1]), 1);
    QCOMPARE(int(info.openingMode[1]), 3);
    QCOMPARE(int(info.userStatus[2]), 1);
    QCOMPARE(int(info.openingMode[2]), 2);
    QCOMPARE(int(info.userStatus[3]), 2);
    QCOMPARE(int(info.openingMode[3]), 1);
    // Index 80 is the master, configured at config[40].
    QCOMPARE(int(info.userStatus[80]), 1);
    QVERIFY(!info.automaticClosing);
    QCOMPARE(int(info.activeConfiguration), 3);
    QCOMPARE(int(info.timeDelay), 0x12); // plain binary on the key
    QCOMPARE(int(info.openWindow), 5);
    QVERIFY(info.overrideUsers);
    QVERIFY(info.silentAlarm);
    QVERIFY(info.preSetup);

    QVERIFY(store->keypadEvents.isEmpty());
    QCOMPARE(store->lockEvents.size(), 3);
    const AuditEvent& first = store->lockEvents.at(0);
    // Before any daylight-saving correction dstTime equals time, text is empty and noDstReference
    // is false.
    QCOMPARE(first.time, qint64(30));
    QCOMPARE(first.dstTime, qint64(30));
    QCOMPARE(first.code, 5);
    QCOMPARE(first.user, 1);
    // The source comes from the events section's first body byte.
    QCOMPARE(first.source, quint8(0x01));
    QVERIFY(first.text.isEmpty() && !first.noDstReference);
    QCOMPARE(store->lockEvents.at(2).time, qint64(0));
    QCOMPARE(store->lockEvents.at(2).code, 9);

    QCOMPARE(store->timeChangeEvents.size(), 3);
    QCOMPARE(store->timeChangeEvents.at(0).time, qint64(100));
    QCOMPARE(store->timeChangeEvents.at(1).time, qint64(300));
    QCOMPARE(store->timeChangeEvents.at(2).time, qint64(500));
    // The record with time 500 was first in the section and carries user 1.
    QCOMPARE(store->timeChangeEvents.at(2).user, 1);
}

void TestDallasImage::parse_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QList<int>>("flippedBytes"); // image offsets, one bit each
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("keypadEvents");
    QTest::addColumn<int>("lockEvents");

    const QByteArray header = blankHeader();
    // Two records, the newer first: time 100, then time 50.
    const QByteArray two = record(100, 1, 1) + record(50, 2, 2);
    // Enough events to run over into page 1 and further.
    QByteArray many;
    // Sixty six-byte records make 360 bytes, with times 1000 down to 941 and users 0 to 59.
    for (int i = 0; i < 60; ++i)
        many += record(1000 - i, 1, quint8(i));
    // All 60 records go in as keypad events, so the bit-flip rows can show that every event
    // survives a bad page.
    const QByteArray good = header + events('~', many) + chainEnd;

    QTest::newRow("no sections") << header + chainEnd << QList<int>() << true
                                 << QStringList{keyEmpty} << 0 << 0;
    // A date stamp alone counts as content, so no empty-key message appears.
    QTest::newRow("date stamp only") << header + dateStamp(2022, 1, 2, 3, 4) + chainEnd
                                     << QList<int>() << true << QStringList() << 0 << 0;
    QTest::newRow("keypad events")
        << header + events('~', two) + chainEnd << QList<int>() << true << QStringList() << 2 << 0;
    QTest::newRow("lock events") << header + events(0x01, two) + chainEnd << QList<int>() << true
                                 << QStringList() << 0 << 2;
    // Two sections with the same source: only the later one's single record remains.
    QTest::newRow("second events section replaces the first")
        << header + events('~', two) + events('~', record(7, 1, 1)) + chainEnd << QList<int>()
        << true << QStringList() << 1 << 0;
    // The 'C' header bytes follow the two records directly, yet only two lock events are read, so
    // the events section stops at its own length.
    QTest::newRow("next section's header is no event")
        << header + events(0x01, two) + section('C', QByteArray(1, '\0')) + chainEnd << QList<int>()
        << true << QStringList() << 0 << 2;
    // With 32 header bytes and 4 section-header bytes, the length 8192 - 36 - 1 ends the section
    // one byte before offset 8192; no chain end follows, yet the parse is ok.
    QTest::newRow("events up to the payload's end")
        << header + section('A', QByteArray(1, '\x01') + two, 8192 - 36 - 1) << QList<int>() << true
        << QStringList() << 0 << 2;
    // Offset 40 lies in page 0 (bytes 0 to 127): the page is reported once, yet all 60 events are
    // still read and the result stays ok.
    QTest::newRow("bad data bit in page 0")
        << good << QList<int>{40} << true << QStringList{crcError} << 60 << 0;
    // Offsets 10 and 255 fall in pages 0 and 1, giving two CRC errors.
    QTest::newRow("two bad pages")
        << good << QList<int>{10, 128 + 127} << true << QStringList{crcError, crcError} << 60 << 0;
    // The CRC message comes before the empty-key message.
    QTest::newRow("bad page, then empty")
        << header + chainEnd << QList<int>{5} << true << QStringList{crcError, keyEmpty} << 0 << 0;

    // Each error row expects ok false, the single data-error message and no events of either kind.
    const auto error = [&](const char* name, const QByteArray& payload) {
        QTest::newRow(name) << payload << QList<int>() << false << QStringList{dataError} << 0 << 0;
    };
    // The separator byte is 1 instead of 0.
    error("separator not zero", header + QByteArray("\x01\x41\x00\x01\x7E", 5) + chainEnd);
    // Tag 0x44 is not one of the tags the other rows use, and the row expects a data error.
    error("unknown tag", header + section(0x44, QByteArray(4, '\0')) + chainEnd);
    error("lock information format 2", header + section('B', lockInformation(2)) + chainEnd);
    error("lock information shorter than its fields",
          header + section('B', lockInformation().left(40)) + chainEnd);
    // A length of 0xFFFF reaches far past the payload, and no chain end is given.
    error("events past the payload", header + section('A', "\x01", 0xFFFF));
    // One byte longer than the room left after the header and section header.
    error("time changes past the payload", header + section('C', "\x00", 8192 - 36 + 1));
    // The same length that the events row accepts, but with tag 'C' the row expects a data error.
    error("chain runs off the payload", header + section('C', "\x00", 8192 - 36 - 1));
    // Two good event sections come before the bad tag 0x7F, yet no events remain: a failure
    // discards what was already read.
    error("error after good sections drops them",
          header + events('~', two) + events(0x01, two) + section(0x7F, QByteArray()));
}

void TestDallasImage::parse()
{
    QFETCH(QByteArray, payload);
    QFETCH(QList<int>, flippedBytes);
    QFETCH(bool, ok);
    QFETCH(QStringList, messages);
    QFETCH(int, keypadEvents);
    QFETCH(int, lockEvents);

    auto store = std::make_unique<AuditStore>();
    buildDallasImage(payload, store->dallasImage);
    for (int offset : flippedBytes)
        store->dallasImage[std::size_t(offset)] ^= 0x08;
    const DallasParseResult result = parseDallasImage(*store);
    QCOMPARE(result.ok, ok);
    QCOMPARE(messageTexts(result), messages);
    // badPages must equal the number of CRC messages, so each bad page gives exactly one.
    QCOMPARE(result.badPages, messages.count(crcError));
    QCOMPARE(store->keypadEvents.size(), keypadEvents);
    QCOMPARE(store->lockEvents.size(), lockEvents);
    if (!ok) {
        // The audit is reset with its buffers cleared.
        QVERIFY(allZero(store->dallasImage));
        QVERIFY(store->timeChangeEvents.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestDallasImage)
#include "tst_dallasimage.moc"
