/*
 * Builds and reads the paged image of a Dallas key, where each page holds data bytes followed by a
 * two-byte check word. parseDallasImage joins the data bytes of the written pages into one
 * payload, then walks a chain of tagged sections from chainStart, filling the event lists, time
 * changes, lock information and download PC time of the store. buildDallasImage and
 * prepareBlankDallasImage write pages sealed by sealDallasPage, so they pass dallasPageCheckOk.
 */
#include "audit/DallasImage.h"

#include "audit/AuditTime.h"
#include "audit/LockInfoDecoding.h"
#include "audit/TranslationFiles.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

using namespace DallasImage;

namespace {

constexpr int headerSize = 32;
// The section chain begins in the payload right after the 32-byte header.
constexpr int chainStart = 32;
constexpr int recordSize = 6;
constexpr int maxTimeChangeSlots = 8;
constexpr int dateStampSize = 9; // separator, tag, two unread length bytes, five date bytes
// A length of at least 87 puts the section end at s+91 or later, so the last status byte read, at
// section+90, lies inside it.
constexpr int lockInfoLength = 87;

constexpr quint8 tagEnd = 0x00;
constexpr quint8 tagDateStamp = 0x40;
constexpr quint8 tagEvents = 0x41;
constexpr quint8 tagLockInfo = 0x42;
constexpr quint8 tagTimeChanges = 0x43;

using Payload = std::array<quint8, payloadSize>;

// Words are big-endian: bytes 0x12, 0x34 give 0x1234.
quint16 wordAt(const quint8* bytes)
{
    return quint16((bytes[0] << 8) | bytes[1]);
}

quint16 wordSum(const quint8* bytes, int words)
{
    // The quint16 casts make the sum wrap modulo 65536.
    quint16 sum = 0;
    for (int i = 0; i < words; ++i)
        sum = quint16(sum + wordAt(bytes + 2 * i));
    return sum;
}

bool allBytesAre(const quint8* bytes, int size, quint8 value)
{
    return std::all_of(bytes, bytes + size, [value](quint8 b) { return b == value; });
}

bool bit(quint8 byte, int index)
{
    return (byte >> index) & 1;
}

// Fixed-width texts of the image: UTF-8, cut at the first NUL so padding does not show.
QString imageText(const quint8* bytes, int size)
{
    // With no NUL, the whole width is text.
    const int length = int(std::find(bytes, bytes + size, quint8(0)) - bytes);
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), length);
}

QString versionText(quint8 major, quint8 minor)
{
    // The minor number is padded to two digits: 1 and 5 give "1.05".
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

AuditEvent imageEvent(const quint8* record, quint8 source)
{
    AuditEvent event;
    event.time = timeFromSeconds(record);
    event.dstTime = event.time;
    event.code = record[4];
    event.user = record[5];
    event.source = source;
    return event;
}

// Only whole records inside the section are read: a record that would start on the next
// section's separator is that section's header, not an event.
void decodeEvents(const Payload& payload, int start, int end, AuditStore& store)
{
    store.keypadEvents.clear();
    store.lockEvents.clear();
    // The source byte follows the separator, tag and two length bytes; a section too short to hold
    // it gives source 0, so its records go to lockEvents.
    const quint8 source = start + 4 < end ? payload[std::size_t(start + 4)] : 0;
    AuditEventList& target =
        source == AuditEvent::keypadSource ? store.keypadEvents : store.lockEvents;
    // Example: with s 32 and length 17, end is 53; records start at 37 and 43, and one at 49 would
    // end at 55, past the section, so two are read.
    for (int at = start + 5; at + recordSize <= end; at += recordSize) {
        const quint8* record = payload.data() + at;
        // An all-zero record ends the list.
        if (allBytesAre(record, recordSize, 0))
            break;
        target.append(imageEvent(record, source));
    }
}

void decodeTimeChanges(const Payload& payload, int start, int end, AuditStore& store)
{
    store.timeChangeEvents.clear();
    for (int k = 0; k < maxTimeChangeSlots; ++k) {
        const int at = start + 5 + recordSize * k;
        if (at + recordSize > end)
            break;
        const quint8* record = payload.data() + at;
        // An empty slot is skipped, not taken as the end, so later slots are still read.
        if (allBytesAre(record, recordSize, 0))
            continue;
        AuditEvent event = imageEvent(record, 1);
        store.timeChangeEvents.append(event);
    }
    // stable_sort keeps slot order among equal times.
    std::stable_sort(store.timeChangeEvents.begin(), store.timeChangeEvents.end(),
                     [](const AuditEvent& a, const AuditEvent& b) { return a.time < b.time; });
}

void decodeLockInformation(const quint8* section, LockInfo& info)
{
    info.decoded = true;
    info.lockName = imageText(section + 5, 6);
    info.lockVersion = versionText(section[11], section[12]);
    info.keypadVersion = versionText(section[13], section[14]);
    info.serialNumber = imageText(section + 15, 8);
    decodeLockUsers(info, section + 23);
    decodeLockConfiguration(info, section + 23);
    // The key carries time delay and open window as plain numbers.
    const quint8* status = section + 87;
    info.timeDelay = status[0];
    info.openWindow = status[1];
    info.overrideUsers = bit(status[2], 0);
    info.silentAlarm = bit(status[2], 2);
    info.preSetup = !bit(status[3], 2);
}

QDateTime dateStamp(const quint8* data)
{
    const QDate date(2000 + data[0], data[1], data[2]);
    // The stamp has five bytes, so seconds are always zero.
    const QTime time(data[3], data[4], 0, 0);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

bool dallasPageCheckOk(const quint8* page)
{
    const quint16 sum = wordSum(page, pageSize / 2);
    // A sealed page sums to 0xFFFF, since the check word is the complement of the data sum; a sum
    // of 0x0000 is accepted too.
    return sum == 0x0000 || sum == 0xFFFF;
}

void sealDallasPage(quint8* page)
{
    const quint16 check = quint16(~wordSum(page, pageDataSize / 2));
    // The check word goes big-endian right after the data bytes, the same order wordAt reads.
    page[pageDataSize] = quint8(check >> 8);
    page[pageDataSize + 1] = quint8(check & 0xFF);
}

void buildDallasImage(const QByteArray& payload, DallasImageBytes& image)
{
    // Pages past the payload stay unwritten, which is where parseDallasImage stops reading.
    image.fill(unwrittenByte);
    const int size = std::min(int(payload.size()), pageCount * pageDataSize);
    // Rounded up, so a payload one byte longer than a page's data takes two pages.
    const int pages = (size + pageDataSize - 1) / pageDataSize;
    for (int p = 0; p < pages; ++p) {
        quint8* page = image.data() + pageSize * p;
        // A last, partial page is zero-filled past its chunk before sealing.
        std::fill(page, page + pageDataSize, quint8(0));
        const int chunk = std::min(pageDataSize, size - pageDataSize * p);
        std::memcpy(page, payload.constData() + pageDataSize * p, std::size_t(chunk));
        sealDallasPage(page);
    }
}

int prepareBlankDallasImage(AuditStore& store)
{
    return prepareBlankDallasImage(store.dallasImage);
}

int prepareBlankDallasImage(DallasImageBytes& image)
{
    // Starts zeroed, so every byte not set below is 0.
    std::array<quint8, pageSize> page{};
    const char magic[] = "AUDT";
    std::memcpy(page.data(), magic, 4);
    page[4] = 1;
    page[5] = 1;
    page[6] = 0;
    page[7] = chainStart;
    page[10] = 1;
    page[11] = 1;
    page[12] = 3;
    // The header check is the complement of the first 32 bytes' word sum, taken while bytes 8 and
    // 9 are still zero.
    const quint16 headerCheck = quint16(~wordSum(page.data(), headerSize / 2));
    page[8] = quint8(headerCheck >> 8);
    page[9] = quint8(headerCheck & 0xFF);
    // The whole page is sealed after the header check is in place, so the page check covers it.
    sealDallasPage(page.data());

    image.fill(unwrittenByte);
    std::copy(page.begin(), page.end(), image.begin());
    return blockCount;
}

DallasParseResult parseDallasImage(AuditStore& store)
{
    DallasParseResult result;

    // Pages up to the first unwritten one, data bytes only; a bad page is reported and used.
    Payload payload{};
    for (int p = 0; p < pageCount; ++p) {
        const quint8* page = store.dallasImage.data() + pageSize * p;
        // The first unwritten page ends the image; written pages after it are not read.
        if (allBytesAre(page, pageSize, unwrittenByte))
            break;
        if (!dallasPageCheckOk(page)) {
            ++result.badPages;
            result.messages.append({true, trMain(QT_TRANSLATE_NOOP("MainWindow", "CRC error"))});
        }
        // Only data bytes are copied, so the payload runs on across page boundaries without the
        // check words.
        std::copy(page, page + pageDataSize, payload.begin() + pageDataSize * p);
    }

    // The reset clears the image and everything decoded so far, so nothing of a half-read key
    // stays on show.
    auto dataError = [&store, &result]() {
        store.reset(true);
        result.messages.append(
            {true, trMain(QT_TRANSLATE_NOOP("MainWindow", "Dallas key data error"))});
        result.ok = false;
        return result;
    };

    // Every step moves on by at least four bytes, so the chain always ends.
    int s = chainStart;
    for (;;) {
        // Each section starts with a zero separator byte, followed by its tag.
        if (s + 2 > payloadSize || payload[std::size_t(s)] != 0)
            return dataError();
        const quint8 tag = payload[std::size_t(s + 1)];
        if (tag == tagEnd) {
            // An end tag in the first section means an empty key: a message that does not mark an
            // error.
            if (s == chainStart)
                result.messages.append(
                    {false,
                     trMain(QT_TRANSLATE_NOOP("MainWindow", "The Dallas audit key is empty"))});
            result.ok = true;
            return result;
        }
        if (tag == tagDateStamp) {
            // Its length bytes are not read: the stamp is always five bytes.
            if (s + dateStampSize > payloadSize)
                return dataError();
            store.lockInfo.downloadPcTime = dateStamp(payload.data() + s + 4);
            s += dateStampSize;
            continue;
        }
        if (s + 4 > payloadSize)
            return dataError();
        // A big-endian length of the bytes after the four-byte section header.
        const int length = (payload[std::size_t(s + 2)] << 8) | payload[std::size_t(s + 3)];
        const int end = s + 4 + length;
        if (end > payloadSize)
            return dataError();
        switch (tag) {
        case tagEvents:
            decodeEvents(payload, s, end, store);
            s = end;
            // With fewer than three payload bytes left after an events section, decoding ends
            // without an end tag.
            if (s > payloadSize - 3) {
                result.ok = true;
                return result;
            }
            break;
        case tagLockInfo:
            // Lock information needs at least 87 bytes and a first byte of 1.
            if (length < lockInfoLength || payload[std::size_t(s + 4)] != 1)
                return dataError();
            decodeLockInformation(payload.data() + s, store.lockInfo);
            s = end;
            break;
        case tagTimeChanges:
            decodeTimeChanges(payload, s, end, store);
            s = end;
            break;
        default:
            // An unknown tag makes the whole key a data error.
            return dataError();
        }
    }
}
