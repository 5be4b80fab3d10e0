/*
 * Fake bridge backend for fuzzing: each write reads control bytes from the fuzz input and
 * schedules the answer bytes on a VirtualLine whose clock moves only through writes and sleep.
 * Reads drain that line. A fault byte stores m_fault for the current exchange; setTimeouts, flush
 * or read consumes it once, and the next write clears any fault left over. open and close track a
 * single handle, and the other line calls reject any other handle. answer and fault build bytes in
 * the same input format for seed files.
 */
#include "FuzzBridge.h"

#include <algorithm>

namespace {
// Control bytes 0xF8 to 0xFF are faults, one for each of the eight Fault values; the split and
// long-length bits apply only below 0xF8.
constexpr int faultBase = 0xF8;
constexpr int splitBit = 0x40;
constexpr int longLengthBit = 0x80;
constexpr int delayStepMs = 15;
constexpr qint64 lateMs = 900;
} // namespace

QByteArray FuzzBridge::answer(const QByteArray& bytes, int delayMs)
{
    QByteArray out;
    // The delay is rounded down to 15 ms steps and clamped to 0..63. The default 30 ms gives 2,
    // and 1000 ms gives 63 (945 ms).
    const int delay = std::clamp(delayMs / delayStepMs, 0, 0x3F);
    // Answers over 255 bytes use the two-byte length. For example, 300 bytes at 30 ms gives 0x82,
    // 0x01, 0x2C, followed by the bytes.
    if (bytes.size() > 0xFF) {
        out.append(char(delay | longLengthBit));
        out.append(char((bytes.size() >> 8) & 0xFF));
    } else {
        out.append(char(delay));
    }
    out.append(char(bytes.size() & 0xFF));
    return out + bytes;
}

QByteArray FuzzBridge::fault(Fault fault)
{
    // For example, Late (7) becomes the single byte 0xFF.
    return QByteArray(1, char(faultBase + int(fault)));
}

QString FuzzBridge::productDescription(int index)
{
    return index == 0 ? QStringLiteral("Fuzz bridge") : QString();
}

int FuzzBridge::open(int index, quint32& handle)
{
    if (openFails || index != 0)
        return DeviceNotFound;
    ++opens;
    // Handles start at 0x101, so they never equal 0, which m_openHandle uses for none open.
    handle = 0x100 + quint32(opens);
    m_openHandle = handle;
    return Success;
}

int FuzzBridge::close(quint32 handle)
{
    // Counted even when the handle does not match, so the harness's opens == closes check counts
    // close calls, not successful closes.
    ++closes;
    if (handle != m_openHandle)
        return InvalidHandle;
    m_openHandle = 0;
    return Success;
}

int FuzzBridge::setTimeouts(int readMs, int writeMs)
{
    Q_UNUSED(writeMs);
    if (m_fault == FailTimeouts) {
        m_fault = -1;
        return IoError;
    }
    m_line.setReadTimeoutMs(readMs);
    return Success;
}

void FuzzBridge::sleep(int ms)
{
    // Negative pauses count as zero. Paused time adds up over the whole run, and once past
    // maxPausedMs every further sleep reports exhaustion again.
    m_line.nowUs += qint64(std::max(0, ms)) * 1000;
    m_pausedMs += std::max(0, ms);
    if (m_pausedMs > maxPausedMs)
        reportExhausted();
}

int FuzzBridge::setBaudRate(quint32 handle, qint32 baud)
{
    return handle == m_openHandle && baud > 0 ? Success : InvalidHandle;
}

int FuzzBridge::setLineControl(quint32 handle, quint16 lineControl)
{
    return handle == m_openHandle && lineControl == 0x0800 ? Success : IoError;
}

int FuzzBridge::setFlowControl(quint32 handle, bool)
{
    return handle == m_openHandle ? Success : InvalidHandle;
}

int FuzzBridge::flush(quint32 handle, bool transmit, bool receive)
{
    if (handle != m_openHandle)
        return InvalidHandle;
    // FailRxFlush hits only a receive-only flush; FailFlush hits any flush.
    if (m_fault == FailFlush || (m_fault == FailRxFlush && receive && !transmit)) {
        m_fault = -1;
        return IoError;
    }
    if (receive)
        m_line.dropArrived();
    return Success;
}

void FuzzBridge::reportExhausted()
{
    // Every time, so that a worker started after the input ran out is stopped as well.
    if (onExhausted)
        onExhausted();
}

int FuzzBridge::takeByte()
{
    // Returns -1 at the end of the input; callers clamp it to 0, so missing gap or length bytes
    // read as 0.
    if (m_pos >= m_size)
        return -1;
    return m_data[m_pos++];
}

int FuzzBridge::write(quint32 handle, const quint8* data, int length, int& bytesWritten)
{
    bytesWritten = 0;
    ++requests;
    // Clears a fault no operation consumed, so it cannot leak into this exchange.
    m_fault = -1;
    if (handle != m_openHandle || data == nullptr || length < 1) {
        reportExhausted(); // a loop that cannot make progress must still end
        return handle != m_openHandle ? InvalidHandle : IoError;
    }
    // Time on the wire of the request at 4800 baud, roughly.
    m_line.nowUs += qint64(length) * 2000;

    const int control = takeByte();
    if (control < 0) {
        reportExhausted();
        bytesWritten = length;
        return Success;
    }
    // A fault exchange schedules no answer, except Late, which queues a fixed three-byte answer
    // 900 ms later. FailWrite writes nothing, and ShortWrite reports one byte short.
    if (control >= faultBase) {
        m_fault = control - faultBase;
        if (m_fault == FailWrite)
            return IoError;
        bytesWritten = m_fault == ShortWrite ? length - 1 : length;
        if (m_fault == Late)
            m_line.schedule(m_line.nowUs + lateMs * 1000, QByteArray::fromHex("7E0000"));
        return Success;
    }

    // For example, control 0x42 means split, delay 2, so the first byte arrives 30 ms after the
    // write.
    const qint64 startUs = m_line.nowUs + qint64(control & 0x3F) * delayStepMs * 1000;
    int gapMs = -1;
    if (control & splitBit)
        gapMs = std::max(0, takeByte());
    int answerLength = std::max(0, takeByte());
    if (control & longLengthBit)
        answerLength = (answerLength << 8) | std::max(0, takeByte());
    const std::size_t available = m_size - m_pos;
    const std::size_t n = std::min(std::size_t(answerLength), available);
    const QByteArray bytes(reinterpret_cast<const char*>(m_data + m_pos), int(n));
    m_pos += n;

    if (gapMs < 0) {
        m_line.schedule(startUs, bytes);
    } else {
        // The first burst gets the lower half and the second the rest: 5 bytes arrive as 2 then 3.
        // A one-byte answer makes the first burst empty.
        const int split = bytes.size() / 2;
        m_line.schedule(startUs, bytes.left(split));
        m_line.schedule(startUs + qint64(gapMs) * 1000, bytes.mid(split));
    }
    bytesWritten = length;
    return Success;
}

int FuzzBridge::read(quint32 handle, quint8* buffer, int maxBytes, int& bytesReturned,
                     bool returnEarly)
{
    bytesReturned = 0;
    if (handle != m_openHandle || buffer == nullptr || maxBytes < 0)
        return InvalidHandle;
    if (m_fault == FailRead) {
        m_fault = -1;
        return IoError;
    }
    // Timing and early return are left to the virtual line.
    return m_line.read(buffer, maxBytes, bytesReturned, returnEarly);
}
