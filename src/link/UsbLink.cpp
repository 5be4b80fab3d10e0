/*
 * Runs one request/answer exchange at a time over a BridgeBackend. openLink sets the open
 * time-outs, opens the port, then sets flow control, baud rate and 8N1 line control, and flushes
 * both directions. exchange drains and flushes anything pending, writes the request and drains
 * again. It then reads the answer with an 800 ms window for the first byte and a 40 ms window for
 * each later one. Bytes that were drained are kept in m_stale, and the delay to the first byte
 * goes in m_firstByteMs. m_bridgeFailed tells whether the latest exchange or waitQuiet failed in
 * the bridge itself rather than for want of an answer.
 */
#include "link/UsbLink.h"

#include "link/BridgeBackend.h"
#include "link/LinkTrace.h"

#include <cstring>

UsbLink::UsbLink(BridgeBackend* backend, ReadMode mode)
    : m_backend(backend != nullptr ? backend : &systemBridgeBackend())
{
    setReadMode(mode);
}

QStringList UsbLink::enumerateDevices() const
{
    QStringList names;
    const int count = m_backend->deviceCount();
    for (int i = 0; i < count; ++i)
        names.append(QStringLiteral("%1 - %2").arg(m_backend->productDescription(i)).arg(i));
    return names;
}

void UsbLink::setReadMode(ReadMode mode)
{
    m_waitFullWindow = mode == ReadMode::WaitFullWindow;
}

bool UsbLink::waitsFullWindow() const
{
    return m_waitFullWindow;
}

bool UsbLink::isBridgeFailure(qint64 result)
{
    // NoAnswer and AnswerTooLong are negative but describe the device's reply, not the bridge;
    // zero and positive byte counts never count as failures.
    return result < 0 && result != NoAnswer && result != AnswerTooLong;
}

bool UsbLink::openLink(int deviceIndex, LinkHandle& handle, bool dtrActive, qint32 baudRate)
{
    // Reset here and never set by openLink, so it reads false after any open until the next
    // exchange or waitQuiet.
    m_bridgeFailed = false;
    // closeLink sets handle to 0, so a failed open below leaves the caller's handle at 0.
    if (handle != 0)
        closeLink(handle);
    LinkTrace::line("OPEN", QByteArray::number(deviceIndex) + " baud " +
                                QByteArray::number(baudRate) + " dtr " +
                                QByteArray::number(int(dtrActive)) +
                                (m_waitFullWindow ? " full-window" : ""));
    if (m_backend->setTimeouts(openReadTimeoutMs, openWriteTimeoutMs) != BridgeBackend::Success) {
        LinkTrace::line("OPEN", "failed: time-outs");
        return false;
    }
    LinkHandle opened = 0;
    // A successful status with handle 0 still counts as a failure, since 0 means no link; each
    // following && skips the remaining steps after the first failure.
    bool ok = m_backend->open(deviceIndex, opened) == BridgeBackend::Success && opened != 0;
    ok = ok && m_backend->setFlowControl(opened, dtrActive) == BridgeBackend::Success;
    ok = ok && m_backend->setBaudRate(opened, baudRate) == BridgeBackend::Success;
    ok = ok && m_backend->setLineControl(opened, lineControl8N1) == BridgeBackend::Success;
    if (!ok) {
        // A port that opened but could not be configured is closed again, so no handle is left
        // behind.
        if (opened != 0)
            m_backend->close(opened);
        LinkTrace::line("OPEN", "failed");
        return false;
    }
    // The flush status is ignored; clearing both directions gives the first exchange empty
    // buffers.
    m_backend->flush(opened, true, true);
    handle = opened;
    return true;
}

void UsbLink::closeLink(LinkHandle& handle)
{
    if (handle != 0) {
        m_backend->close(handle);
        LinkTrace::line("CLOSE", QByteArray());
    }
    handle = 0;
}

void UsbLink::sleep(int ms)
{
    m_backend->sleep(ms);
}

int UsbLink::drain(LinkHandle handle)
{
    int dropped = 0;
    quint8 chunk[readChunk];
    // Reads until a read returns no byte or drainLimit (2048) is reached; a read can add up to 128
    // bytes after the check, so the count may pass the limit by less than one chunk.
    while (dropped < drainLimit) {
        int got = 0;
        const int status = m_backend->read(handle, chunk, readChunk, got, true);
        if (status != BridgeBackend::Success && status != BridgeBackend::ReadTimedOut)
            return status;
        // Clamping keeps a negative or oversized count from the backend out of the trace, the
        // append and memcpy.
        got = qBound(0, got, readChunk);
        if (got == 0)
            break;
        LinkTrace::bytes("STALE", chunk, got);
        m_stale.append(reinterpret_cast<const char*>(chunk), got);
        dropped += got;
    }
    return BridgeBackend::Success;
}

qint64 UsbLink::waitQuiet(LinkHandle handle, int ms)
{
    const qint64 result = runWaitQuiet(handle, ms);
    // The flag reflects only this call and replaces what the previous exchange or wait left.
    m_bridgeFailed = isBridgeFailure(result);
    return result;
}

qint64 UsbLink::runWaitQuiet(LinkHandle handle, int ms)
{
    // qMax keeps a zero or negative ms from becoming a zero window, which would only collect bytes
    // that have already arrived.
    if (m_backend->setTimeouts(qMax(1, ms), exchangeWriteTimeoutMs) != BridgeBackend::Success)
        return TimeoutsFailed;
    quint8 chunk[readChunk];
    int got = 0;
    const int status = m_backend->read(handle, chunk, readChunk, got, true);
    if (status != BridgeBackend::Success && status != BridgeBackend::ReadTimedOut)
        return ReadFailed;
    got = qBound(0, got, readChunk);
    if (got == 0)
        return 0;
    LinkTrace::bytes("STALE", chunk, got);
    // Replaced, not appended, so m_stale holds only this wait's bytes; the drain then adds what
    // has already arrived, e.g. 5 bytes here plus 12 drained returns 17.
    m_stale = QByteArray(reinterpret_cast<const char*>(chunk), got);
    if (m_backend->setTimeouts(drainReadTimeoutMs, exchangeWriteTimeoutMs) !=
        BridgeBackend::Success)
        return TimeoutsFailed;
    if (drain(handle) != BridgeBackend::Success)
        return ReadFailed;
    return m_stale.size();
}

qint64 UsbLink::exchange(LinkHandle handle, const quint8* request, int requestLength,
                         quint8* answer, int capacity)
{
    LinkTrace::bytes("TX", request, requestLength);
    // Cleared first so staleData() and firstByteMs() describe only this exchange, even when it
    // fails early.
    m_stale.clear();
    m_firstByteMs = -1;
    const qint64 result = runExchange(handle, request, requestLength, answer, capacity);
    m_bridgeFailed = isBridgeFailure(result);
    if (result > 0)
        LinkTrace::bytes("RX", answer, result);
    else
        LinkTrace::line("RX", "result " + QByteArray::number(result));
    return result;
}

qint64 UsbLink::runExchange(LinkHandle handle, const quint8* request, int requestLength,
                            quint8* answer, int capacity)
{
    // Whatever is on its way in before the request is not its answer: read it off (so that it is
    // seen), then flush as the bridge expects.
    if (m_backend->setTimeouts(drainReadTimeoutMs, exchangeWriteTimeoutMs) !=
        BridgeBackend::Success)
        return TimeoutsFailed;
    if (drain(handle) != BridgeBackend::Success)
        return ReadFailed;
    if (m_backend->flush(handle, true, true) != BridgeBackend::Success)
        return FlushFailed;
    int written = 0;
    // A null or empty request fails before anything is sent, and a short write fails the same way.
    if (request == nullptr || requestLength < 1 ||
        m_backend->write(handle, request, requestLength, written) != BridgeBackend::Success ||
        written < requestLength)
        return WriteFailed;
    // Nor is whatever came in while the request was written.
    if (drain(handle) != BridgeBackend::Success)
        return ReadFailed;
    // Only the receive side is flushed here, so the request just written is not dropped from the
    // transmit side.
    if (m_backend->flush(handle, false, true) != BridgeBackend::Success)
        return FlushFailed;
    if (m_backend->setTimeouts(firstReadTimeoutMs, exchangeWriteTimeoutMs) !=
        BridgeBackend::Success)
        return TimeoutsFailed;

    const bool returnEarly = !m_waitFullWindow;
    // Taken once the request has been written and the receive side flushed, so the first-byte
    // delay covers only the wait for the answer.
    const qint64 sentUs = m_backend->nowUs();
    qint64 total = 0;
    quint8 chunk[readChunk];
    for (;;) {
        int got = 0;
        const int status = m_backend->read(handle, chunk, readChunk, got, returnEarly);
        if (status != BridgeBackend::Success && status != BridgeBackend::ReadTimedOut)
            return ReadFailed;
        got = qBound(0, got, readChunk);
        // The first read decides whether there is an answer: nothing within 800 ms gives NoAnswer;
        // otherwise the window drops to 40 ms, so the answer ends at its first 40 ms of silence.
        if (total == 0) {
            if (got == 0)
                return NoAnswer;
            // In the full-window mode a read returns at its window's end, not at the first byte.
            if (returnEarly)
                m_firstByteMs = double(m_backend->nowUs() - sentUs) / 1000.0;
            if (m_backend->setTimeouts(nextReadTimeoutMs, exchangeWriteTimeoutMs) !=
                BridgeBackend::Success)
                return TimeoutsFailed;
        }
        // Reached with total at least 1, so a successful exchange returns a positive count.
        if (got == 0)
            return total;
        // Checked before copying, so nothing is written past capacity; with capacity 256, 200
        // bytes held and 128 more arriving, the call returns AnswerTooLong and leaves the first
        // 200 bytes in the buffer.
        if (answer == nullptr || total + got > capacity)
            return AnswerTooLong;
        std::memcpy(answer + total, chunk, size_t(got));
        total += got;
    }
}
