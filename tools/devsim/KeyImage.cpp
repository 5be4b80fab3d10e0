/*
 * Builds the Dallas key image that a keypad leaves after auditing a lock. It starts from the
 * 32-byte header of a blank image and appends tagged sections to a payload: date stamp, lock
 * information, events and time changes. Two zero bytes close the chain, and buildDallasImage packs
 * the payload into the image.
 */
#include "KeyImage.h"

#include "audit/AuditStore.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <memory>

namespace {

// Each section is a zero byte, the tag, the data length as two bytes with the high byte first, and
// the data.
void section(QByteArray& payload, char tag, const QByteArray& data)
{
    payload.append('\0');
    payload.append(tag);
    payload.append(char(data.size() >> 8));
    payload.append(char(data.size() & 0xFF));
    payload.append(data);
}

// Writes seconds since 2000-01-01 00:00 UTC as four bytes, high byte first, then the code and the
// user. For example, 2000-01-01 00:01:00 gives 60, written as 00 00 00 3C. An invalid date is
// written as 0.
void appendRecord(QByteArray& out, const quint8* ymdhms, quint8 code, quint8 user)
{
    const QDateTime t(QDate(2000 + ymdhms[0], ymdhms[1], ymdhms[2]),
                      QTime(ymdhms[3], ymdhms[4], ymdhms[5]), Qt::UTC);
    const qint64 epoch = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const quint32 value = t.isValid() ? quint32(t.toSecsSinceEpoch() - epoch) : 0;
    out.append(char(value >> 24));
    out.append(char(value >> 16));
    out.append(char(value >> 8));
    out.append(char(value));
    out.append(char(code));
    out.append(char(user));
}

} // namespace

DallasImageBytes blankKeyImage()
{
    auto store = std::make_unique<AuditStore>();
    prepareBlankDallasImage(*store);
    return store->dallasImage;
}

DallasImageBytes filledKeyImage(const LockContent& lock, int maxEvents)
{
    const DallasImageBytes blank = blankKeyImage();
    QByteArray payload(reinterpret_cast<const char*>(blank.data()), 32); // the header

    // Date stamp: the newest event's minute.
    QByteArray stamp;
    if (!lock.events.isEmpty()) {
        // Events are held newest first, and bytes 2 to 6 are year, month, day, hour and minute.
        const auto& e = lock.events.first();
        stamp = QByteArray(reinterpret_cast<const char*>(e.data()) + 2, 5);
    } else {
        stamp = QByteArray("\x18\x01\x01\x00\x00", 5);
    }
    section(payload, 0x40, stamp);

    // Lock information: format, name, versions, serial, configuration, status.
    const QString idText =
        QString::fromUtf8(reinterpret_cast<const char*>(lock.identity.data()) + 6, 30);
    // Searches the 30 characters after byte 6, so n is the serial's length. The name then starts
    // at 6 + n + 2, just past CR LF.
    const int n = idText.indexOf(QLatin1String("\r\n"));
    const QByteArray id(reinterpret_cast<const char*>(lock.identity.data()), 36);
    QByteArray info;
    info.append('\x01');
    info.append(id.mid(8 + n, 6).leftJustified(6, ' '));
    const int version = lock.firmwareNumber();
    // Two bytes per version, for example 105 gives 1 and 5.
    info.append(char(version / 100));
    info.append(char(version % 100));
    info.append(char(lock.keypadInfo[3]));
    info.append(char(lock.keypadInfo[4]));
    info.append(id.mid(6, qMax(0, n)).leftJustified(8, ' ', true));
    info.append(reinterpret_cast<const char*>(lock.config.data()), 64);
    // Time delay and open window as plain numbers here.
    info.append(char(10));
    info.append(char(5));
    info.append(char(lock.status[2]));
    info.append(char(lock.status[3]));
    section(payload, 'B', info);

    QByteArray events(1, '\x01'); // lock events
    const int count = qMin(maxEvents, lock.events.size());
    for (int i = 0; i < count; ++i) {
        const auto& e = lock.events.at(i);
        // Bytes 2 to 7 hold the time, byte 8 the code and byte 9 the user.
        appendRecord(events, e.data() + 2, e[8], e[9]);
    }
    // Six zero bytes end the event list.
    events.append(QByteArray(6, '\0'));
    section(payload, 'A', events);

    QByteArray changes(1, '\0');
    for (int k = 0; k < 8; ++k) {
        const quint8* r = lock.timeChanges.data() + 8 * k;
        // A slot with year and month both zero is written as six zero bytes, so the section always
        // holds 8 entries of 6 bytes.
        if (r[0] == 0 && r[1] == 0)
            changes.append(QByteArray(6, '\0'));
        else
            appendRecord(changes, r, r[6], r[7]);
    }
    section(payload, 'C', changes);
    payload.append(QByteArray(2, '\0')); // end of the chain

    DallasImageBytes image{};
    buildDallasImage(payload, image);
    return image;
}
