/*
 * Plays the lock side of the exchange for tests. content() builds a lock's events, blocks, time
 * changes and users log from a seed. write() takes each request frame, answers it from that
 * content through lockAnswer(), and schedules the answer's bytes on the virtual line, shaped by
 * the scripted fault. The read pointer m_next is shared by both: a record read resets it, each
 * next-event request advances it, and write() can step it back or past a newly logged event.
 */
#include "support/SimulatedLock.h"

#include "audit/LockLayout.h"
#include "link/Frames.h"

namespace {

// Out-of-range indexes read as 0, so a short or empty frame falls to the default case of
// lockAnswer instead of reading past its end.
quint8 at(const QByteArray& a, int i)
{
    return i >= 0 && i < a.size() ? quint8(a.at(i)) : quint8(0);
}

// Time on the wire of n bytes at 4800 baud, 10 bits each.
double wireMs(int bytes)
{
    // For example, 12 bytes take 12 * 10 * 1000 / 4800 = 25 ms.
    return bytes * 10.0 * 1000.0 / 4800.0;
}

} // namespace

SimulatedLock::Content SimulatedLock::content(int events, int seed)
{
    Content c;
    for (int i = 0; i < events; ++i) {
        // Newest first: one event every 37 seconds back from 2024-06-30 23:59:59.
        const int back = i * 37 + seed;
        std::array<quint8, 12> e{};
        e[0] = Frame::recordMarker;
        e[1] = Frame::kindRecordA;
        e[2] = 24;
        e[3] = 6;
        // The day cycles every 28 days back, so it stays between 3 and 30.
        e[4] = quint8(30 - (back / 86400) % 28);
        e[5] = quint8(23 - (back / 3600) % 24);
        e[6] = quint8(59 - (back / 60) % 60);
        e[7] = quint8(59 - back % 60);
        e[8] = quint8(1 + (i * 7 + seed) % 40); // event code
        e[9] = quint8((i * 13 + seed) % 30);    // user
        // The last two bytes carry i, low byte first, which keeps events different even when time,
        // code and user repeat.
        e[10] = quint8(i & 0xFF);
        e[11] = quint8((i >> 8) & 0xFF);
        c.events.append(e);
    }
    c.status = QByteArray::fromHex("0A0B0C0D0E");
    for (int i = 0; i < 64; ++i)
        c.config.append(char(0x40 + ((i + seed) & 0x3F)));
    c.identity =
        (QByteArray::fromHex("000102030405") + "123456\r\nLOCK01xx1.05").leftJustified(36, ' ');
    // Three records fill the first 24 bytes and the rest stay zero; a zero record is what ends the
    // time-change read in lockAnswer.
    for (int i = 0; i < 3; ++i) {
        const quint8 record[8] = {24, quint8(3 + i), 31, 2, 0, 0, quint8(226 + i), 1};
        std::copy(record, record + 8, c.timeChanges.begin() + 8 * i);
    }
    for (int u = 0; u < 104; ++u) {
        // Every third user (u = 2, 5, 8, ...) has no entry, so reading that user gets the no-more
        // answer.
        if (u % 3 == 2) {
            c.usersLog.append(QByteArray());
            continue;
        }
        QByteArray d(10, '\0');
        d[0] = char(23);
        d[1] = char(1 + u % 12);
        d[2] = char(1 + u % 28);
        d[3] = char(u % 24);
        d[4] = char(u % 60);
        d[5] = char((u * 7) % 60);
        d[6] = char(u % 5 == 0 ? 0x12 : 0x80);
        d[7] = char((u * 5 + seed) % 30);
        c.usersLog.append(d);
    }
    return c;
}

SimulatedLock::SimulatedLock(Content content) : m_content(std::move(content)) {}

QByteArray SimulatedLock::lockAnswer(const QByteArray& frame, bool& movesPointer)
{
    movesPointer = false;
    // When lockCrc is set, finish appends crc8 over the whole answer; every answer, including
    // no-more, passes through it.
    const auto finish = [this](QByteArray a) {
        if (lockCrc)
            a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
        return a;
    };
    const auto block = [&finish](quint8 command, const QByteArray& data) {
        QByteArray a;
        // The length byte is the data size plus 4; for example, the 5 status bytes give 9.
        a.append(char(Frame::recordMarker)).append(char(data.size() + 4)).append(char(command));
        return finish(a + data);
    };
    const auto noMore = [&finish] { return finish(QByteArray::fromHex("818000")); };
    const auto record = [&finish](quint8 kind, const QByteArray& ten) {
        QByteArray a;
        a.append(char(Frame::recordMarker)).append(char(kind));
        // The payload is cut or padded to exactly 10 bytes and followed by one zero byte, so a
        // record is 13 bytes before the CRC.
        return finish(a + ten.leftJustified(10, '\0', true) + QByteArray(1, '\0'));
    };
    const auto nextEvent = [&] {
        // Past the last event the answer is no-more, and movesPointer stays false.
        if (m_next >= m_content.events.size())
            return noMore();
        const auto& e = m_content.events.at(m_next++);
        movesPointer = true;
        return record(e[1], QByteArray(reinterpret_cast<const char*>(e.data()) + 2, 10));
    };
    // The command sits in frame byte 2; an unknown command gets an empty answer, which write()
    // treats as no answer at all.
    switch (at(frame, 2)) {
    case Frame::cmdGetLockStatus:
        return block(Frame::cmdGetLockStatus, m_content.status);
    case Frame::cmdGetLockConfig:
        return block(Frame::cmdGetLockConfig, m_content.config);
    case Frame::cmdGetLockIdentity: {
        QByteArray a;
        a.append(char(Frame::recordMarker)).append(char(0x20));
        a.append(m_content.identity);
        a = a.leftJustified(LockIdentityLayout::answerClassStart, ' ');
        a.append(QByteArray(104, '1'));
        return finish(a);
    }
    case Frame::cmdReadRecord: {
        const int index = at(frame, 4);
        // Index 8 or more, or an all-zero record, ends the list; qMin keeps the slice inside the
        // 64-byte array.
        if (at(frame, 3) == Frame::selectorTimeChange) {
            const QByteArray r(reinterpret_cast<const char*>(m_content.timeChanges.data()) +
                                   8 * qMin(index, 7),
                               8);
            return index >= 8 || r == QByteArray(8, '\0') ? noMore()
                                                          : record(Frame::kindRecordB, r);
        }
        // Any other selector restarts the event read, so the answer is always the newest event.
        m_next = 0;
        return nextEvent();
    }
    case Frame::cmdNextEvent:
        // Only next-event requests are counted; the first event of a record read is not.
        ++m_eventRequests;
        return nextEvent();
    case Frame::cmdGetUsersLogEntry: {
        const int user = at(frame, 3);
        const QByteArray d = m_content.usersLog.value(user);
        return d.isEmpty() ? noMore() : record(Frame::kindRecordA, d);
    }
    default:
        return QByteArray();
    }
}

int SimulatedLock::write(quint32, const quint8* data, int length, int& bytesWritten)
{
    const QByteArray frame(reinterpret_cast<const char*>(data), length);
    written.append(frame);
    bytesWritten = length;
    if (onWrite)
        onWrite(written.size());
    // Answers are timed from when the request has left the line; for example, a 6-byte request
    // adds 12.5 ms.
    const qint64 now = line.nowUs + qint64(wireMs(length) * 1000);
    // Bytes arrive one at a time as the line carries them, the last at afterMs.
    const auto schedule = [this, now](double afterMs, const QByteArray& bytes) {
        for (int i = 0; i < bytes.size(); ++i) {
            // The last byte lands at afterMs and each earlier one a byte's wire time sooner. For
            // example, 3 bytes at afterMs 40 arrive at about 35.8, 37.9 and 40 ms.
            const double at = afterMs - wireMs(bytes.size() - 1 - i);
            line.schedule(now + qint64(at * 1000), bytes.mid(i, 1));
        }
    };
    // Keypad frames get a fixed answer and are neither counted as lock requests nor faulted, so
    // faultAt and logEventAfter see lock requests only.
    if (at(frame, 0) == Frame::keypadAddress) {
        QByteArray a =
            QByteArray::fromHex("7E10A4") + QByteArray::fromHex("30B132333435363738393A3B");
        a.append(char(crc8(reinterpret_cast<const quint8*>(a.constData()), a.size())));
        schedule(latencyMs + wireMs(a.size()), a);
        return Success;
    }
    ++m_lockRequests;
    // This happens once, on the first lock request beyond logEventAfter. The new event copies
    // event 0 (a zeroed record if there are none) with its second byte one higher, wrapping at 60,
    // and a fixed code.
    if (logEventAfter > 0 && m_lockRequests > logEventAfter && !m_logged) {
        // The newest event goes first; the read pointer stays on the record it was on.
        m_logged = true;
        auto e = m_content.events.value(0);
        e[0] = Frame::recordMarker;
        e[1] = Frame::kindRecordA;
        e[7] = quint8((e[7] + 1) % 60);
        e[8] = 0x3F;
        m_content.events.prepend(e);
        ++m_next;
    }
    // faultAt receives the 1-based lock request count, including this request.
    const Fault answerFault = faultAt ? faultAt(m_lockRequests) : Fault::None;
    // A lost request never reaches lockAnswer, so the pointer and the event count stay unchanged.
    if (answerFault == Fault::RequestLost)
        return Success;
    bool moved = false;
    QByteArray a = lockAnswer(frame, moved);
    if (a.isEmpty())
        return Success;
    // A lock that keeps its pointer does so for an answer that did not go out whole; one that
    // went out late, twice or in two parts was delivered.
    const bool notWhole = answerFault == Fault::AnswerLost || answerFault == Fault::Cut ||
                          answerFault == Fault::Flipped;
    // Only a Kept lock steps back, and only when this answer moved the pointer.
    if (notWhole && moved && pointer == Pointer::Kept)
        --m_next;
    // This is when the last byte of the whole answer arrives, counted from the end of the request.
    const double end = latencyMs + wireMs(a.size());
    switch (answerFault) {
    case Fault::None:
    case Fault::RequestLost:
        schedule(end, a);
        break;
    case Fault::AnswerLost:
        break;
    case Fault::Cut:
        // Only the first half goes out (7 bytes of a 14-byte answer), timed as if it were the
        // whole answer.
        schedule(latencyMs + wireMs(a.size() / 2), a.left(a.size() / 2));
        break;
    case Fault::Late:
        // lateMs is the arrival of the last byte, with no latency added.
        schedule(lateMs, a);
        break;
    case Fault::Doubled:
        schedule(end, a);
        // The second copy starts arriving doubleGapMs after the first copy's last byte.
        schedule(end + doubleGapMs + wireMs(a.size()), a);
        break;
    case Fault::Split:
        schedule(latencyMs + wireMs(a.size() / 2), a.left(a.size() / 2));
        // The second half ends splitGapMs after the whole answer would have ended; an odd-sized
        // answer puts the extra byte in this second burst.
        schedule(end + splitGapMs, a.mid(a.size() / 2));
        break;
    case Fault::Flipped:
        // Bit 4 of the middle byte (byte 7 of a 14-byte answer) is flipped after finish has
        // appended the CRC.
        a[a.size() / 2] = char(a.at(a.size() / 2) ^ 0x10);
        schedule(end, a);
        break;
    }
    return Success;
}
