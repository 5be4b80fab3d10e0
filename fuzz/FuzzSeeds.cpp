/*
 * Builds named starting inputs for each fuzz target, each stored with a flag, by assembling the
 * byte layouts the targets read. Small helpers make CRC-terminated device answers, key image
 * sections and lock records. lockStore and keyPayload reuse these helpers to fill an AuditStore or
 * a key payload, which AuditFile::serialize and buildDallasImage turn into files and images.
 * fuzzSeeds picks a group by target name and puts the mode or plan bytes each target reads first
 * in front of it. An unknown name gives an empty list.
 */
#include "FuzzBridge.h"
#include "FuzzTargets.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/DallasImage.h"
#include "link/Frames.h"
#include "update/VersionFile.h"

#include <memory>

namespace {

// fromHex skips the spaces between pairs, so "7E 10 A4" gives three bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Appends crc8 of all preceding bytes as one final byte, so a 12-byte body comes back as 13 bytes.
QByteArray withCrc(QByteArray bytes)
{
    bytes.append(char(crc8(reinterpret_cast<const quint8*>(bytes.constData()), bytes.size())));
    return bytes;
}

// Device answers of a healthy session.
QByteArray keypadAnswer()
{
    QByteArray a = hex("7E 10 A4");
    // 3 header bytes plus 12 bytes from 0x30 to 0x3B make 15. Index 4 is the second of those 12,
    // and the CRC brings the total to 16, of which lockStore keeps mid(3, 12).
    for (int i = 0; i < 12; ++i)
        a.append(char(0x30 + i));
    a[4] = char(0x81); // download mode on
    return withCrc(a);
}

QByteArray lockConfigAnswer()
{
    QByteArray a = hex("01 44 89");
    // Every third byte, starting with the first, is 0x70 and the rest are 0x96. These 64 body
    // bytes are what lockStore cuts back out with mid(3, 64).
    for (int i = 0; i < 64; ++i)
        a.append(char(i % 3 == 0 ? 0x70 : 0x96));
    return withCrc(a);
}

QByteArray lockIdentityAnswer()
{
    QByteArray block = hex("00 01 02 03 04 05") + "123456\r\nLOCK01xx1.05";
    // Six bytes and 20 characters give 26, padded with spaces to the 36-byte block that lockStore
    // reads at offset 2.
    block = block.leftJustified(36, ' ');
    // Two leading bytes and the block give 38, zero-padded to 55. Then 104 bytes cycle through '0'
    // to '3', and the CRC makes 160, which still fits the one-byte length the userslog seed writes
    // before it.
    QByteArray a = (hex("01 00") + block).leftJustified(55, '\0');
    for (int u = 0; u < 104; ++u)
        a.append(char('0' + u % 4));
    return withCrc(a);
}

QByteArray eventAnswer(int n)
{
    QByteArray a = hex("81 43 18 03 05 0A 14");
    // For n = 45 the three varying bytes are 45, 0x15 and 5. With the two fixed bytes the body is
    // 12 bytes before the CRC.
    a.append(char(n % 60)).append(char(0x10 + n % 40)).append(char(n % 8));
    return withCrc(a.append(char(0xA0)).append(char(0xA1)));
}

// Lock answers carry a CRC, as the simulator's do.
QByteArray timeChangeAnswer(int i)
{
    // Seven bytes, then i, 226 and i + 1, then the CRC: 11 bytes, of which lockStore keeps the 8
    // at offset 2.
    return withCrc(hex("81 43 18 03 05 0A 14") + char(i) + char(226) + char(i + 1));
}

QByteArray usersLogEntry(int u)
{
    // Every fifth position (u = 4, 9, 14, ...) gets the short 5-byte answer; the others are 13
    // bytes.
    if (u % 5 == 4)
        return withCrc(hex("81 80 00 00"));
    return withCrc(hex("81 43 14 03 05 0A 14 1E") + char(0x50 + u % 16) + char(0x3C) +
                   hex("00 00"));
}

QByteArray noMoreRecords()
{
    return withCrc(hex("81 80 00"));
}

QByteArray answers(const QList<QByteArray>& list)
{
    QByteArray out;
    for (const QByteArray& a : list)
        out += FuzzBridge::answer(a);
    return out;
}

// Key image payload pieces.
QByteArray section(quint8 tag, const QByteArray& data)
{
    QByteArray out;
    // A zero byte, the tag and a big-endian 16-bit length. The 87-byte info under tag 'B', for
    // example, starts 00 42 00 57.
    out.append('\0').append(char(tag));
    out.append(char(data.size() >> 8)).append(char(data.size() & 0xFF));
    return out + data;
}

QByteArray keyRecord(quint32 time, quint8 code, quint8 user)
{
    QByteArray out;
    // Most significant byte first, so time 7230 gives 00 00 1C 3E. Code and user follow, making 6
    // bytes per record.
    for (int shift : {24, 16, 8, 0})
        out.append(char((time >> shift) & 0xFF));
    return out.append(char(code)).append(char(user));
}

QByteArray keyPayload()
{
    auto store = std::make_unique<AuditStore>();
    prepareBlankDallasImage(*store);
    const QByteArray header(reinterpret_cast<const char*>(store->dallasImage.data()), 32);

    QByteArray stamp = section(0x40, hex("15 03 1C 02 00"));
    // The length field is overwritten with FF FF, so it no longer states the 5 data bytes. left(9)
    // keeps the whole section.
    stamp[2] = char(0xFF);
    stamp[3] = char(0xFF);
    // Byte 0, 6 characters at 1, single bytes at 7 to 10, 8 characters at 11, the 64-byte config
    // at 19 and 4 bytes at 83: 87 in all.
    QByteArray info(87, '\0');
    info[0] = 1;
    info.replace(1, 6, "LOCK01");
    info[7] = 1;
    info[8] = 5;
    info[9] = 2;
    info[10] = 10;
    info.replace(11, 8, "SN123456");
    QByteArray config(64, '\0');
    config[0] = char(0x70);
    config[1] = char(0x96);
    config[40] = char(0x05);
    config[56] = char(0x04);
    config[63] = 3;
    info.replace(19, 64, config);
    info.replace(83, 4, QByteArray("\x12\x05\x05\x00", 4));

    QByteArray lockRecords;
    QByteArray keypadRecords;
    // Records are spaced 7200 seconds apart, lock records 30 and keypad records 60 seconds into
    // each step. For i = 7 the lock record gets time 50430, code 6 and user 4.
    for (int i = 0; i < 12; ++i) {
        lockRecords += keyRecord(quint32(30 + 7200 * i), quint8(5 + i % 6), quint8(1 + i % 4));
        keypadRecords += keyRecord(quint32(60 + 7200 * i), quint8(8 + i % 3), quint8(i % 3));
    }
    const QByteArray timeSlots = keyRecord(500, 226, 1) + keyRecord(100, 226, 2);
    // Each record section starts with one byte, 0x01 or 0x7E, before its 72 record bytes, and two
    // zero bytes end the payload.
    return header + stamp.left(9) + section('B', info) +
           section('A', QByteArray(1, '\x01') + lockRecords) +
           section('A', QByteArray(1, '\x7E') + keypadRecords) +
           section('C', QByteArray(1, '\0') + timeSlots) + QByteArray(2, '\0');
}

std::unique_ptr<AuditStore> lockStore()
{
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = true;
    // Each 13-byte event answer loses its CRC and fills 12 bytes, so 40 events occupy bytes 0 to
    // 479.
    for (int n = 0; n < 40; ++n) {
        const QByteArray a = eventAnswer(n);
        std::copy(a.begin(), a.begin() + 12, store->eventRecordBuffer.begin() + 12 * n);
    }
    const QByteArray config = lockConfigAnswer().mid(3, 64);
    std::copy(config.begin(), config.end(), store->lockConfigBlock.begin());
    const QByteArray identity = lockIdentityAnswer().mid(2, 36);
    std::copy(identity.begin(), identity.end(), store->lockIdentityBlock.begin());
    const QByteArray keypad = keypadAnswer().mid(3, 12);
    std::copy(keypad.begin(), keypad.end(), store->keypadInfoBlock.begin());
    for (int i = 0; i < 4; ++i) {
        // Slot i takes bytes 8 * i to 8 * i + 7 of the block.
        const QByteArray t = timeChangeAnswer(i).mid(2, 8);
        std::copy(t.begin(), t.end(), store->timeChangeBlock.begin() + 8 * i);
    }
    store->lockInfo.downloadPcTime = QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30));
    return store;
}

QByteArray plan(quint8 a, quint8 b = 0, quint8 c = 0)
{
    QByteArray p(8, '\0');
    p[0] = char(a);
    p[1] = char(b);
    p[2] = char(c);
    return p;
}

QByteArray downloadSession(int events)
{
    // Order: keypad, a fixed answer, config, identity, eight time-change slots, the events, then a
    // closing no-more-records answer.
    QList<QByteArray> list{keypadAnswer(), withCrc(hex("01 09 28 0A 0B 0C 0D 0E")),
                           lockConfigAnswer(), lockIdentityAnswer()};
    for (int i = 0; i < 8; ++i)
        list << (i < 3 ? timeChangeAnswer(i) : noMoreRecords());
    for (int n = 0; n < events; ++n)
        list << eventAnswer(n);
    list << noMoreRecords();
    return answers(list);
}

QByteArray usersLogSession()
{
    QList<QByteArray> list{keypadAnswer(), lockIdentityAnswer()};
    for (int u = 0; u < 104; ++u)
        list << usersLogEntry(u);
    return answers(list);
}

QByteArray readKeySession(const DallasImageBytes& image)
{
    // Two fixed answers come before one answer per image block.
    QList<QByteArray> list{hex("04 06 00 5A"), hex("0B 06 0C 01 02 03 04 05 06 07 08")};
    for (int i = 0; i < DallasImage::blockCount; ++i) {
        const QByteArray block(reinterpret_cast<const char*>(image.data()) + 32 * i, 32);
        // A whole block answer carries its frame CRC.
        QByteArray answer = hex("23 04") + block;
        answer.append(
            char(crc8(reinterpret_cast<const quint8*>(answer.constData()), answer.size())));
        list << answer;
    }
    return answers(list);
}

// Lock records of events 1 to last, newest first: event n happened n minutes after 08:00 on
// 2024-03-01 with code 10 + n; user 2 instead of 1 gives the same moment other bytes.
QByteArray lockRecords(int last, int first = 1, int user = 1)
{
    QByteArray out;
    // Counting down gives newest first. lockRecords(14, 8), for example, yields seven 12-byte
    // records, the first with minute byte 14 and code byte 24.
    for (int n = last; n >= first; --n)
        out += hex("81 00 18 03 01 08") + char(n) + char(0) + char(10 + n) + char(user) +
               QByteArray(2, '\0');
    return out;
}

// A history of `split` records merged in audits of `chunk` records, then the rest as one audit.
QByteArray mergeInput(quint8 chunk, const QByteArray& history, const QByteArray& audit)
{
    // The second byte is the history length in records, so the 120 bytes of lockRecords(10) give
    // 10. A single byte holds at most 255.
    return QByteArray(1, char(chunk)) + char(history.size() / 12) + history + audit;
}

} // namespace

QVector<FuzzSeed> fuzzSeeds(const QString& target)
{
    QVector<FuzzSeed> seeds;
    const auto add = [&seeds](const char* name, const QByteArray& bytes, bool complete) {
        seeds.append({QString::fromLatin1(name), bytes, complete});
    };

    if (target == QLatin1String("auditfile")) {
        const auto lock = lockStore();
        add("lock-file", QByteArray(1, '\0') + AuditFile::serialize(*lock, QStringLiteral("Bank")),
            true);
        // 0x73 sets bit 0, so fuzzAuditFile rewrites the digest. Shifted right it is 0x39:
        // dateFormat 1, hourFormat 0, auditType 0, occurrences 4 and 2, fromWeekday 1, no
        // subtract.
        add("lock-file-month-first-dst",
            QByteArray(1, '\x73') + AuditFile::serialize(*lock, QStringLiteral("Filiale Nord")),
            true);
        auto key = std::make_unique<AuditStore>();
        buildDallasImage(keyPayload(), key->dallasImage);
        add("key-file", QByteArray(1, '\0') + AuditFile::serialize(*key, QStringLiteral("Key")),
            true);
        QByteArray damaged = AuditFile::serialize(*lock, QString());
        // Flips bit 0x40 of the byte 70 from the end. The same bytes go in with mode 0 and with
        // mode 0x01, which makes patchDigest write over the digest first.
        damaged[damaged.size() - 70] = char(damaged.at(damaged.size() - 70) ^ 0x40);
        add("lock-file-bad-digest", QByteArray(1, '\0') + damaged, false);
        add("lock-file-digest-fixed", QByteArray(1, '\x01') + damaged, true);
    } else if (target == QLatin1String("dallasimage")) {
        add("payload", QByteArray(1, '\x01') + keyPayload(), true);
        // 0x07 also takes the payload path; shifted to 3, it sets dateFormat and hourFormat to 1
        // with auditType 0.
        add("payload-simple-12h", QByteArray(1, '\x07') + keyPayload(), true);
        auto key = std::make_unique<AuditStore>();
        buildDallasImage(keyPayload(), key->dallasImage);
        // Mode 0 takes these 8192 bytes as the raw image.
        add("image",
            QByteArray(1, '\0') +
                QByteArray(reinterpret_cast<const char*>(key->dallasImage.data()), 8192),
            true);
        auto blank = std::make_unique<AuditStore>();
        prepareBlankDallasImage(*blank);
        add("empty-key",
            QByteArray(1, '\0') +
                QByteArray(reinterpret_cast<const char*>(blank->dallasImage.data()), 8192),
            true);
    } else if (target == QLatin1String("versionfile")) {
        const QByteArray platform = updatePlatform().toLatin1();
        // Takes the text after the first '-'. Without one, indexOf gives -1 and the whole platform
        // name is kept.
        const QByteArray arch = platform.mid(platform.indexOf('-') + 1);
        const QByteArray line = "file " + platform + " corvatex-audit_2.0.7.0_" + arch +
                                ".deb 4096 " + QByteArray(64, 'a') + "\n";
        add("newer", "2.0.7.0\n" + line, true);
        add("older-no-file", "1.9\n", false);
        add("two-files", "3.0\n" + line + line, false);
    } else if (target == QLatin1String("usernames")) {
        // A UTF-8 byte order mark, CRLF line ends, a quoted comma and a quoted line break.
        add("names", "\xEF\xBB\xBFUser,Name,Note\r\n7,\"Rossi, Anna\",\"two\nlines\"\r\n9,Bob,\r\n",
            true);
        add("duplicate", "User,Name,Note\n5,Anna,\n5,Bob,\n", false);
    } else if (target == QLatin1String("userslog")) {
        // Display byte 0 and buffer-size byte 0, then each answer behind its one-byte length, in
        // the order fuzzUsersLog takes them.
        QByteArray in("\x00\x00", 2);
        const QByteArray identity = lockIdentityAnswer();
        in.append(char(identity.size())).append(identity);
        for (int u = 0; u < 104; ++u) {
            const QByteArray e = usersLogEntry(u);
            in.append(char(e.size())).append(e);
        }
        add("full-log", in, true);
        QByteArray shortBuffer = in;
        // A size byte of 0x80 + 40 makes fuzzUsersLog decode only the first 40 records of the
        // buffer.
        shortBuffer[1] = char(0x80 + 40);
        add("short-buffer", shortBuffer, true);
        add("unsupported",
            QByteArray("\x00\x00", 2) + char(identity.size()) + identity + "\x04" +
                hex("81 16 8A 00"),
            false);
    } else if (target == QLatin1String("exchange")) {
        add("keypad-and-lock",
            hex("00 00 08 10 18 20 28 30") +
                answers({keypadAnswer(), keypadAnswer(), eventAnswer(1), noMoreRecords(),
                         lockIdentityAnswer(), eventAnswer(2)}),
            true);
        add("full-window-bursts",
            hex("01 10 18 08 00 11 19 21") + hex("42 30 0D") + eventAnswer(3) + hex("45 05 0D") +
                eventAnswer(4) + FuzzBridge::fault(FuzzBridge::FailRead) +
                FuzzBridge::fault(FuzzBridge::Late) + FuzzBridge::answer(QByteArray(300, 'x')),
            true);
        add("faults",
            hex("00 00 08 10 18 00 08 10") + FuzzBridge::fault(FuzzBridge::FailTimeouts) +
                FuzzBridge::fault(FuzzBridge::FailFlush) +
                FuzzBridge::fault(FuzzBridge::ShortWrite) +
                FuzzBridge::fault(FuzzBridge::FailWrite) +
                FuzzBridge::fault(FuzzBridge::FailRxFlush) + FuzzBridge::fault(FuzzBridge::Silent) +
                hex("3F 03 7E 00 00"),
            // The last answer comes after its window and lands in the next bare exchange.
            true);
    } else if (target == QLatin1String("workers")) {
        add("download", plan(0x00, 0, 0x01) + downloadSession(30), true);
        add("download-limited", plan(0x00, 5, 0x06) + downloadSession(4), true);
        add("download-no-mode", plan(0x00) + answers({hex("7E 10 A4 00 00 00")}), false);
        add("users-log", plan(0x01, 0, 0x02) + usersLogSession(), true);
        auto key = std::make_unique<AuditStore>();
        buildDallasImage(keyPayload(), key->dallasImage);
        add("read-key", plan(0x02, 0, 0x01) + readKeySession(key->dallasImage), true);
        QList<QByteArray> acks{hex("0B 06 0C 01 02 03 04 05 06 07 08")};
        // Each write is acknowledged by the same three bytes.
        for (int i = 0; i < 8; ++i)
            acks << hex("03 05 AA");
        add("write-key", plan(0x03, 8) + answers(acks), true);
        add("unplugged", plan(0x80), false);
    } else if (target == QLatin1String("historymerge")) {
        // History holds events 1 to 10 and the audit 8 to 14, so 8 to 10 are in both.
        add("overlap", mergeInput(0, lockRecords(10), lockRecords(14, 8)), true);
        // History 10 to 20 and audit 1 to 12 share events 10 to 12.
        add("older-window", mergeInput(0, lockRecords(20, 10), lockRecords(12, 1)), true);
        // History is 1 to 8 plus 17 to 24, 16 records; the audit 6 to 18 spans the gap between
        // them.
        add("gap-then-closed",
            mergeInput(4, lockRecords(8) + lockRecords(24, 17), lockRecords(18, 6)), true);
        add("cleared-lock", mergeInput(3, lockRecords(9), lockRecords(4, 1, 2)), true);
        // Every audit record, 3 to 9, already lies in the 1 to 12 history.
        add("known-already", mergeInput(0, lockRecords(12), lockRecords(9, 3)), true);
        add("history-only", mergeInput(5, lockRecords(10), QByteArray()), false);
    }
    return seeds;
}
