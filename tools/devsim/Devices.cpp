/*
 * Simulates two devices behind a serial bridge. One is a keypad that answers its own status
 * request and relays every other frame to a lock. The other is a programmer that reads and writes
 * a Dallas key image. For each device, frameLength cuts the incoming bytes into frames, and handle
 * checks the request CRC and turns a frame into a Reply: the bytes with a latency, or silence with
 * a note for the log. The fault settings corrupt, drop or silence answers. The keypad keeps an
 * event read pointer that read and next-event requests move; answerLost runs after handle when an
 * answer did not go out whole, and it may step that pointer back.
 */
#include "Devices.h"

#include "link/Frames.h"

#include <QFile>
#include <QSaveFile>

namespace {
// Gives the unsigned byte view that the CRC helpers take.
const quint8* u8(const QByteArray& a)
{
    return reinterpret_cast<const quint8*>(a.constData());
}
// Reads out of range as 0, so a short frame yields zero fields rather than reading past the
// buffer.
quint8 at(const QByteArray& a, int i)
{
    return i >= 0 && i < a.size() ? quint8(a.at(i)) : quint8(0);
}
// A Reply that stays unanswered and carries only the reason.
Reply silence(const QString& why)
{
    Reply r;
    r.note = why;
    return r;
}
Reply answer(const QByteArray& bytes, double latencyMs)
{
    Reply r;
    r.answered = true;
    r.bytes = bytes;
    r.latencyMs = latencyMs;
    return r;
}
} // namespace

KeypadDevice::KeypadDevice(const LockContent& lock, const KeypadFaults& faults,
                           double keypadLatencyMs, double relayLatencyMs)
    : m_lock(lock), m_faults(faults), m_keypadLatency(keypadLatencyMs),
      m_relayLatency(relayLatencyMs)
{
    // Clearing bit 7 of byte 1 makes lockAnswer refuse to relay, so every lock request falls
    // silent while keypad status still answers.
    if (m_faults.noDownloadMode)
        m_lock.keypadInfo[1] &= 0x7F;
}

// Byte 0 must be a known address and byte 1 the whole frame length, 4 to 64. Example: with 10
// bytes of a 16-byte frame buffered this returns 0, and with 20 bytes it returns 16, leaving the
// rest for the next frame.
int KeypadDevice::frameLength(const QByteArray& buf) const
{
    if (buf.isEmpty())
        return 0;
    if (at(buf, 0) != Frame::keypadAddress && at(buf, 0) != Frame::lockAddress)
        return -1;
    if (buf.size() < 2)
        return 0;
    const int length = at(buf, 1);
    if (length < 4 || length > 64)
        return -1;
    return buf.size() >= length ? length : 0;
}

// Appends crc8 over every byte already in the answer, so the CRC covers the marker, the length and
// the data.
QByteArray KeypadDevice::withCrc(QByteArray answer)
{
    answer.append(char(crc8(u8(answer), answer.size())));
    return answer;
}

void KeypadDevice::answerLost()
{
    // A lock that keeps its pointer gives the event whose answer was lost again; one that moves
    // it has gone on.
    if (m_advanced && !m_faults.pointerMoved)
        --m_nextEvent;
    // Cleared so that a second call for the same answer cannot step the pointer back twice.
    m_advanced = false;
}

Reply KeypadDevice::handle(const QByteArray& frame, double)
{
    // Reset first, so answerLost only undoes a step that this request took.
    m_advanced = false;
    if (!answerCrcValid(u8(frame), frame.size()))
        return silence(QStringLiteral("request CRC wrong"));
    if (m_faults.silentKeypad)
        return silence(QStringLiteral("keypad silent"));
    // Byte 0 picks the target: the keypad address goes to the keypad, and the only other address
    // frameLength lets through goes to the lock.
    return at(frame, 0) == Frame::keypadAddress ? keypadAnswer(frame) : lockAnswer(frame);
}

Reply KeypadDevice::keypadAnswer(const QByteArray& frame)
{
    if (at(frame, 2) != Frame::cmdGetKeypadStatus)
        return silence(QStringLiteral("unknown keypad command"));
    // A new session after one that read events: time has passed at the lock.
    if (m_faults.gainEvents > 0 && m_eventsRead) {
        // The pre-incremented visit count seeds each session's new events differently.
        m_lock.gainEvents(m_faults.gainEvents, m_faults.seed, ++m_visits);
        // Cleared so that further status requests in the same session add nothing until events are
        // read again.
        m_eventsRead = false;
    }
    QByteArray a;
    a.append(char(Frame::keypadAddress));
    // 16 is the whole answer: address, length, command, 12 info bytes and CRC.
    a.append(char(16));
    a.append(char(Frame::cmdGetKeypadStatus));
    a.append(reinterpret_cast<const char*>(m_lock.keypadInfo.data()), 12);
    a = withCrc(a);
    // The counter grows on every keypad answer. With badCrcAnswers 2, the first two answers have
    // their CRC flipped by XOR 0x5A and the third is sound.
    if (m_keypadAnswers++ < m_faults.badCrcAnswers)
        a[a.size() - 1] = char(a.at(a.size() - 1) ^ 0x5A);
    return answer(a, m_keypadLatency);
}

Reply KeypadDevice::lockAnswer(const QByteArray& frame)
{
    // The keypad relays to the lock only in download mode.
    if (!(m_lock.keypadInfo[1] & 0x80))
        return silence(QStringLiteral("keypad not in download mode"));
    // m_lockRequests only counts requests that got past here. With silentLockAfter 3, requests 1
    // to 3 are answered and every later one is silent.
    if (m_faults.silentLock ||
        (m_faults.silentLockAfter > 0 && m_lockRequests >= m_faults.silentLockAfter))
        return silence(QStringLiteral("lock silent"));
    ++m_lockRequests;
    if (m_faults.logEventAfter > 0 && m_lockRequests > m_faults.logEventAfter && !m_logged) {
        // The newest event goes first; the read pointer stays on the record it was on.
        m_logged = true;
        // Visit 1000 keeps this seed apart from the per-session visits in keypadAnswer.
        m_lock.gainEvents(1, m_faults.seed, 1000);
        ++m_nextEvent;
    }
    // With dropEvery 3, the third, sixth and later multiples are lost. m_lastDropped keeps the
    // next request from being dropped as well, which matters when dropEvery is 1.
    if (m_faults.dropEvery > 0 && m_lockRequests % m_faults.dropEvery == 0 && !m_lastDropped) {
        // The lock answers; the answer is lost on its way.
        m_lastDropped = true;
        // The lock still builds its answer, so its pointer moves as if the answer were sent;
        // answerLost then applies the pointerMoved choice.
        const Reply lost = lockReply(frame);
        answerLost();
        Reply r = silence(QStringLiteral("lock answer lost"));
        // When the lock itself would have stayed silent, its own reason is added in parentheses.
        r.note += lost.answered ? QString() : QStringLiteral(" (") + lost.note + QLatin1Char(')');
        return r;
    }
    m_lastDropped = false;
    return lockReply(frame);
}

Reply KeypadDevice::lockReply(const QByteArray& frame)
{

    // A relayed answer waits for both the keypad and the lock.
    const double latency = m_keypadLatency + m_relayLatency;
    const quint8 command = at(frame, 2);
    // Block answer: marker, a length of data size plus 4 (marker, length, command, CRC), the
    // command and the data.
    auto block = [](quint8 cmd, const quint8* data, int size) {
        QByteArray a;
        a.append(char(Frame::recordMarker));
        a.append(char(size + 4));
        a.append(char(cmd));
        a.append(reinterpret_cast<const char*>(data), size);
        return withCrc(a);
    };
    auto noMore = [] { return withCrc(QByteArray("\x81\x80\x00", 3)); };
    // A 5-byte status answer: two fixed bytes, the status, a zero and the CRC.
    auto status = [](int s) {
        QByteArray a("\x81\x16", 2);
        a.append(char(s));
        a.append('\0');
        return withCrc(a);
    };
    auto record = [](quint8 kind, const quint8* tenBytes) {
        QByteArray a;
        a.append(char(Frame::recordMarker));
        a.append(char(kind));
        a.append(reinterpret_cast<const char*>(tenBytes), 10);
        a.append('\0');
        return withCrc(a); // 14 bytes
    };

    switch (command) {
    case Frame::cmdGetLockStatus:
        return answer(block(command, m_lock.status.data(), LockStatusLayout::size), latency);
    case Frame::cmdGetLockConfig:
        return answer(block(command, m_lock.config.data(), LockConfigLayout::size), latency);
    case Frame::cmdGetLockIdentity: {
        namespace I = LockIdentityLayout;
        // 0x81, length, identity, filler, class characters, CRC.
        QByteArray a;
        a.append(char(Frame::recordMarker));
        a.append(char(I::answerLengthByte));
        a.append(reinterpret_cast<const char*>(m_lock.identity.data()), I::size);
        // Pads with spaces from the end of the identity up to where the class characters start.
        a.append(QByteArray(I::answerClassStart - a.size(), ' '));
        // One class character for each of the 104 user slots.
        a.append(m_lock.userClasses.data(), 104);
        return answer(withCrc(a), latency);
    }
    case Frame::cmdReadRecord: {
        const quint8 selector = at(frame, 3);
        const quint8 index = at(frame, 4);
        // Time-change slots run from 0 to 7, 8 bytes each. Firmware below 105 has none to give,
        // and the first all-zero slot ends the list.
        if (selector == Frame::selectorTimeChange) {
            if (index >= 8 || m_lock.firmwareNumber() < 105)
                return answer(noMore(), latency);
            const quint8* r = m_lock.timeChanges.data() + 8 * index;
            bool empty = true;
            for (int i = 0; i < 8; ++i)
                empty = empty && r[i] == 0;
            if (empty)
                return answer(noMore(), latency);
            quint8 ten[10] = {};
            // The 8 slot bytes fill the front of the 10-byte field, and the last two stay zero.
            std::copy(r, r + 8, ten);
            return answer(record(Frame::kindRecordB, ten), latency);
        }
        // Only selector first-event with index 0 restarts the event list at 0. An injected error
        // status answers without sending an event, and any other selector or index gets status 1.
        if (selector == Frame::selectorFirstEvent && index == 0) {
            m_nextEvent = 0;
            if (m_faults.lockErrorStatus != 0)
                return answer(status(m_faults.lockErrorStatus), latency);
        } else {
            return answer(status(1), latency);
        }
        // Falls through, so the first-event request also sends event 0 just as a next-event
        // request would.
        [[fallthrough]];
    }
    case Frame::cmdNextEvent: {
        // Past the last event the lock answers that there is no more, and the pointer stays at the
        // end.
        if (m_nextEvent >= m_lock.events.size())
            return answer(noMore(), latency);
        const auto& e = m_lock.events.at(m_nextEvent++);
        // m_advanced lets answerLost take this step back, and m_eventsRead arms the gain of new
        // events at the next keypad status request.
        m_advanced = true;
        m_eventsRead = true;
        // The stored bytes go out as they are whenever byte 1 already reads as a record (0, or
        // 4 to 128), so a download saves the file's event block unchanged; other values (older
        // files hold 0x02 there) would not be taken for a record and become a record kind.
        QByteArray a = record(e[1], e.data() + 2);
        const int c = classifyLockAnswer(u8(a), a.size());
        if (c != 0 && (c < 4 || c > 128))
            a = record(Frame::kindRecordA, e.data() + 2);
        return answer(a, latency);
    }
    case Frame::cmdGetUsersLogEntry: {
        const quint8 user = at(frame, 3);
        if (m_faults.noUsersLog)
            return answer(status(Frame::usersLogNotSupported), latency);
        // Slots run from 0 to 103, and a slot with no entry answers that there is no more.
        if (user >= 104 || !m_lock.usersLog[user].exists)
            return answer(noMore(), latency);
        const UsersLogEntry& e = m_lock.usersLog[user];
        namespace U = UsersLogLayout;
        quint8 ten[10] = {};
        // The layout gives answer positions, and subtracting the first field turns them into
        // indexes into the 10-byte field.
        const int first = U::answerFirstField;
        ten[U::answerYear - first] = e.year;
        ten[U::answerMonth - first] = e.month;
        ten[U::answerDay - first] = e.day;
        ten[U::answerHour - first] = e.hour;
        ten[U::answerMinute - first] = e.minute;
        ten[U::answerSecond - first] = e.second;
        ten[U::answerMarker - first] = e.marker;
        ten[U::answerInstaller - first] = e.installer;
        return answer(record(Frame::kindRecordA, ten), latency);
    }
    default:
        return silence(QStringLiteral("unknown lock command"));
    }
}

ProgrammerDevice::ProgrammerDevice(const DallasImageBytes& image, const ProgrammerFaults& faults,
                                   double latencyMs, QString dumpPath)
    : m_image(image), m_faults(faults), m_latency(latencyMs), m_dumpPath(std::move(dumpPath))
{
}

// Byte 0 is the whole frame length, at least 3. It returns 0 until that many bytes are buffered.
int ProgrammerDevice::frameLength(const QByteArray& buf) const
{
    if (buf.isEmpty())
        return 0;
    const int length = at(buf, 0);
    if (length < 3)
        return -1;
    return buf.size() >= length ? length : 0;
}

bool ProgrammerDevice::dump() const
{
    // With no path there is nothing to write, and that counts as success.
    if (m_dumpPath.isEmpty())
        return true;
    QSaveFile file(m_dumpPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 size = qint64(m_image.size());
    // commit() alone ignores a failed flush and would replace the old dump by a cut one.
    if (file.write(reinterpret_cast<const char*>(m_image.data()), size) != size || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

Reply ProgrammerDevice::handle(const QByteArray& frame, double nowMs)
{
    if (!answerCrcValid(u8(frame), frame.size()))
        return silence(QStringLiteral("request CRC wrong"));
    // The key goes on the programmer T ms after the program first asked for it: counted from
    // the first question, not from start, so a slow start cannot shorten the wait to nothing.
    if (at(frame, 1) == Frame::cmdKeyPresence && m_firstPresenceMs < 0)
        m_firstPresenceMs = nowMs;
    // Example: noKeyMs 2000 and a first presence request at 500 ms give no key until 2500 ms. A
    // noKeyMs of 0 or less means the key is always there.
    const bool keyPresent =
        m_faults.noKeyMs <= 0 ||
        (m_firstPresenceMs >= 0 && nowMs - m_firstPresenceMs >= m_faults.noKeyMs);
    // The key of another type stays until the first N presence requests have seen it.
    const bool otherKey = keyPresent && m_presenceAnswers < m_faults.otherKeyFirst;
    const int keyType = otherKey ? 0x0B : m_faults.keyType;
    // Prepends a length byte covering the payload, the length itself and the CRC, then appends
    // crc8 over all of it. For example, the 2-byte no-key payload becomes 4 bytes.
    auto reply = [](QByteArray a) {
        a.prepend(char(a.size() + 2));
        a.append(char(crc8(u8(a), a.size())));
        return a;
    };
    switch (at(frame, 1)) {
    case Frame::cmdKeyPresence: {
        if (!keyPresent)
            return answer(reply(QByteArray("\x06\x00", 2)), m_latency); // 4 bytes: no key
        ++m_presenceAnswers;
        QByteArray a("\x06", 1);
        a.append(char(keyType));
        a.append(QByteArray("\x17\x4A\x2C\x00\x00\x00\x91", 7)); // the key's ROM number
        return answer(reply(a), m_latency);                      // 11 bytes
    }
    case Frame::cmdReadKeyBlock: {
        // Bytes 2 and 3 hold the address, high byte first, and byte 4 holds the count. A read that
        // runs past the image or finds no valid key gets a bare 3-byte answer.
        const int address = (at(frame, 2) << 8) | at(frame, 3);
        const int count = at(frame, 4);
        if (!keyPresent || keyType != Frame::validKeyType || address + count > int(m_image.size()))
            return answer(reply(QByteArray("\x04", 1)), m_latency);
        QByteArray a("\x04", 1);
        a.append(reinterpret_cast<const char*>(m_image.data()) + address, count);
        a = reply(a);
        // The cut only hits a read that starts exactly at that block's address, and a negative
        // cutLength empties the answer.
        if (m_faults.cutBlock >= 0 && address == m_faults.cutBlock * Frame::keyBlockSize)
            a.truncate(qMax(0, m_faults.cutLength)); // the rest of the answer is lost
        return answer(a, m_latency);
    }
    case Frame::cmdWriteKeyBlock: {
        const int address = (at(frame, 2) << 8) | at(frame, 3);
        const int count = at(frame, 4);
        // A write frame is the length byte, the command, two address bytes, the count, the data
        // and the CRC, so it must be count plus 6 bytes long.
        if (!keyPresent || keyType != Frame::validKeyType || count + 6 != frame.size() ||
            address + count > int(m_image.size()))
            return answer(reply(QByteArray("\x05\xFF", 2)), m_latency); // not the 3-byte ack
        std::copy(frame.constData() + 5, frame.constData() + 5 + count,
                  reinterpret_cast<char*>(m_image.data()) + address);
        // Only a write that ends exactly at the image end saves the image, and the answer is the
        // same whether the dump succeeded or not.
        if (address + count == int(m_image.size()))
            dump();
        return answer(reply(QByteArray("\x05", 1)), m_latency); // 3 bytes
    }
    default:
        return silence(QStringLiteral("unknown programmer command"));
    }
}
