/*
 * Holds a simulated lock's memory: keypad info, identity text, configuration and status blocks,
 * user classes and users log, eight time-change slots and an event list kept newest first.
 * generate builds a whole lock from a seeded generator, so the same seed, count and firmware give
 * the same lock. gainEvents puts newer events in front and trims the list to the audit buffer.
 * fromAuditFile starts from a generated lock and replaces its blocks with those of a loaded audit
 * file.
 */
#include "LockContent.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/LockInfoDecoding.h"
#include "audit/LockLayout.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

namespace I = LockIdentityLayout;
namespace C = LockConfigLayout;
namespace S = LockStatusLayout;

constexpr int serialLength = 8;
// The version text sits after the serial, the line break and the gap that follows the name.
constexpr int versionOffset = I::serialStart + serialLength + I::lineBreakLength + I::nameToVersion;

void putText(quint8* dest, const QByteArray& text)
{
    std::memcpy(dest, text.constData(), size_t(text.size()));
}

// A 12-byte event: 0x81, 0x43, year minus 2000, month, day, hour, minute, second, code, user and
// the sequence, high byte first.
std::array<quint8, 12> eventRecord(const QDateTime& t, int code, int user, int sequence)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    return {0x81,
            0x43,
            quint8(d.year() - 2000),
            quint8(d.month()),
            quint8(d.day()),
            quint8(tm.hour()),
            quint8(tm.minute()),
            quint8(tm.second()),
            quint8(code),
            quint8(user),
            quint8(sequence >> 8),
            quint8(sequence & 0xFF)};
}

void setUser(std::array<quint8, C::size>& config, int user, int status, int mode)
{
    // Each user has one nibble, with status in bits 2 and 3 and mode in bits 0 and 1.
    const quint8 nibble = quint8(((status & 3) << 2) | (mode & 3));
    int byte = 0;
    bool high = false;
    if (user == 1) {
        byte = C::user1Byte;
        high = true;
    } else if (user >= 2 && user <= 59) {
        // Users 2 to 59 share bytes in pairs, even users in the low nibble. For example, user 5
        // goes to the high nibble of firstUserPairByte plus 1.
        byte = C::firstUserPairByte + (user - 2) / 2;
        high = user % 2 == 1;
    } else if (user == 60 || user == 61) {
        byte = C::managersByte;
        high = user == 61;
    } else if (user == 62) {
        byte = C::manager3Byte;
    } else if (user == 80 || user == 81) {
        byte = C::mastersByte;
        high = user == 81;
    } else {
        // Numbers outside these groups leave the configuration unchanged.
        return;
    }
    if (high)
        config[size_t(byte)] = quint8((config[size_t(byte)] & 0x0F) | (nibble << 4));
    else
        config[size_t(byte)] = quint8((config[size_t(byte)] & 0xF0) | nibble);
}

} // namespace

void LockContent::setFirmware(const QString& firmware)
{
    // Only 4 Latin-1 characters fit, and shorter text is padded with spaces over the version
    // already in the identity.
    QByteArray text = firmware.toLatin1().left(4);
    text = text.leftJustified(4, ' ');
    putText(identity.data() + versionOffset, text);
}

int LockContent::firmwareNumber() const
{
    return lockFirmwareNumber(identity.data());
}

LockContent LockContent::generate(int eventCount, quint32 seed, const QString& firmware)
{
    LockContent lock;
    QRandomGenerator rng(seed);

    // Keypad: model byte, download mode (bit 7 of byte 1), firmware 1.05, serial.
    lock.keypadInfo = {0x01, 0x87, 0x00, 1, 5, 'K', 'P', '0', '0', '4', '2', 0x00};

    // Identity: 6 bytes of model text, serial, CR LF, name, 2 bytes, version, padding.
    const QByteArray serial =
        QByteArray::number(10000000 + rng.bounded(89999999)).left(serialLength);
    QByteArray id = QByteArray("CX1000") + serial + "\r\n" + "BANK" +
                    QByteArray::number(10 + rng.bounded(90)) + "  " + "1.05";
    id = id.leftJustified(I::size, ' ');
    putText(lock.identity.data(), id);
    lock.setFirmware(firmware);

    // Users: master, a manager, a dozen users (one disabled, one deleted).
    setUser(lock.config, 80, 1, 1);
    setUser(lock.config, 60, 1, 2);
    for (int u = 1; u <= 12; ++u)
        setUser(lock.config, u, u == 7 ? 2 : (u == 11 ? 3 : 1), u % 3 == 0 ? 2 : 1);
    lock.config[C::erc] = 0x00;
    lock.config[C::dualModes] = 0x04;
    lock.config[C::options] = quint8(1 << C::optionRemoteOverride | 1 << C::optionBuzzerOn);
    lock.config[C::firstOverride] = 0x02;
    lock.config[C::codeMonths] = 0x06;
    lock.config[C::closingTime] = 0x03;
    lock.config[C::boltOpenAlarm] = 0x05;
    lock.config[C::activeConfiguration] = 0x01;
    lock.status = {};
    lock.status[S::timeDelay] = 0x10;
    lock.status[S::openWindow] = 0x05;
    lock.status[S::flags] = 1 << S::flagOverrideUsers;
    lock.status[S::setup] = 1 << S::setupDone;

    for (int u = 0; u < 104; ++u) {
        const bool manager = (u >= 60 && u <= 62) || u == 80 || u == 81;
        // The manager and master slots get '5', and every other slot draws one of the characters
        // of the string.
        lock.userClasses[size_t(u)] = manager ? '5' : "0000001C4"[rng.bounded(9)];
        UsersLogEntry& e = lock.usersLog[size_t(u)];
        if (u == 80 || u == 60 || (u >= 1 && u <= 12)) {
            e.exists = true;
            e.marker = u == 80 ? 0x12 : 0x01;
            e.installer = u == 80 ? 0 : (u == 60 ? 80 : 60);
            e.year = 23;
            e.month = quint8(1 + rng.bounded(12));
            e.day = quint8(1 + rng.bounded(28));
            e.hour = quint8(rng.bounded(24));
            e.minute = quint8(rng.bounded(60));
        }
    }

    // Events, newest first, going back from a fixed moment of the lock's clock.
    static const int openingCodes[][2] = {{1, 8}, {8, 9}, {9, 5}, {5, 249}};
    static const int otherCodes[] = {17, 18, 16, 245, 246, 52, 53, 160, 161, 41, 104, 112};
    QDateTime t(QDate(2024, 11, 15), QTime(17, 42, 10), Qt::UTC);
    const QDateTime changes[] = {QDateTime(QDate(2024, 10, 27), QTime(3, 0, 0), Qt::UTC),
                                 QDateTime(QDate(2024, 3, 31), QTime(2, 0, 0), Qt::UTC),
                                 QDateTime(QDate(2023, 10, 29), QTime(3, 0, 0), Qt::UTC)};
    // The lock keeps its clock changes apart from the log, however few events are read.
    for (int k = 0; k < 3; ++k) {
        const QDateTime& c = changes[k];
        const quint8 rec[8] = {quint8(c.date().year() - 2000),
                               quint8(c.date().month()),
                               quint8(c.date().day()),
                               quint8(c.time().hour()),
                               quint8(c.time().minute()),
                               quint8(c.time().second()),
                               226,
                               80};
        std::memcpy(lock.timeChanges.data() + 8 * k, rec, 8);
    }
    int changeIndex = 0;
    // The sequence counts down from eventCount, so the newest event has eventCount and the oldest
    // has 1.
    int sequence = eventCount;
    while (lock.events.size() < eventCount) {
        // Once the walk back in time passes a clock change, that change goes into the log as code
        // 226 by user 80 before the walk goes on.
        if (changeIndex < 3 && t < changes[changeIndex]) {
            const QDateTime c = changes[changeIndex];
            lock.events.append(eventRecord(c, 226, 80, sequence--));
            ++changeIndex;
            continue;
        }
        const int user = 1 + int(rng.bounded(12));
        if (rng.bounded(4) != 0) {
            // An opening: code, time delay, open window, bolt open, bolt closed (newest first).
            const int step = int(rng.bounded(4));
            lock.events.append(eventRecord(t, openingCodes[step][1], user, sequence--));
            // Openings step back 60 to 659 seconds, and other events step back 600 to 87,199
            // seconds.
            t = t.addSecs(-60 - qint64(rng.bounded(600)));
        } else {
            lock.events.append(eventRecord(t, otherCodes[rng.bounded(int(std::size(otherCodes)))],
                                           user, sequence--));
            t = t.addSecs(-600 - qint64(rng.bounded(86400)));
        }
    }
    return lock;
}

void LockContent::gainEvents(int count, quint32 seed, int visit)
{
    // The list never holds more events than the audit store's buffer has 12-byte records.
    constexpr int bufferEvents = int(AuditStore::eventRecordBufferSize / 12);
    // Mixing seed and visit gives each visit its own events, and the same pair always gives the
    // same events.
    QRandomGenerator rng(seed * 1000003u + quint32(visit));
    QDateTime t(QDate(2024, 11, 15), QTime(17, 42, 10), Qt::UTC);
    int sequence = 0;
    if (!events.isEmpty()) {
        const auto& newest = events.first();
        const QDateTime last(QDate(2000 + newest[2], newest[3], newest[4]),
                             QTime(newest[5], newest[6], newest[7]), Qt::UTC);
        if (last.isValid())
            t = last;
        // New events continue from the newest event's time and sequence. With an empty list they
        // start after the fixed moment, numbered from 1.
        sequence = (newest[10] << 8) | newest[11];
    }
    static const int codes[] = {8, 9, 5, 249, 17, 18, 16, 52, 53};
    QVector<std::array<quint8, 12>> gained;
    for (int i = 0; i < count; ++i) {
        t = t.addSecs(60 + qint64(rng.bounded(600)));
        // Each event is 60 to 659 seconds after the one before and is prepended. For example,
        // after sequence 40 with count 3, the list starts 43, 42, 41.
        gained.prepend(eventRecord(t, codes[rng.bounded(int(std::size(codes)))],
                                   1 + int(rng.bounded(12)), ++sequence));
    }
    events = gained + events;
    // Trimming drops the oldest events at the end.
    if (events.size() > bufferEvents)
        events.resize(bufferEvents);
}

bool LockContent::fromAuditFile(const QString& path, const QString& firmware, LockContent& out,
                                QString& error)
{
    auto store = std::make_unique<AuditStore>();
    AuditFile file;
    if (!file.load(path, *store)) {
        error =
            file.errorString().isEmpty() ? QStringLiteral("File not valid") : file.errorString();
        return false;
    }
    if (!store->auditFromLock) {
        error = QStringLiteral("not a lock audit file");
        return false;
    }
    // The generated lock with no events supplies the user classes and users log, which the file
    // does not replace.
    LockContent lock = generate(0, 1, QStringLiteral("1.05"));
    const int eventBytes = AuditFile::eventBlockLength(*store);
    // Only whole 12-byte records of the event block are taken, and a trailing part record is
    // dropped.
    for (int off = 0; off + 12 <= eventBytes; off += 12) {
        std::array<quint8, 12> rec{};
        std::memcpy(rec.data(), store->eventRecordBuffer.data() + off, 12);
        lock.events.append(rec);
    }
    lock.timeChanges = store->timeChangeBlock;
    lock.keypadInfo = store->keypadInfoBlock;
    lock.keypadInfo[1] |= 0x80; // the file was downloaded, so download mode was on
    lock.identity = store->lockIdentityBlock;
    lock.config = store->lockConfigBlock;
    lock.status = store->lockStatusBlock;
    // An empty firmware keeps the version text read from the file.
    if (!firmware.isEmpty())
        lock.setFirmware(firmware);
    // out is only written on success, so a failed load leaves the caller's lock as it was.
    out = lock;
    return true;
}
