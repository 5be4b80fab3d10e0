#pragma once

// One request/answer exchange over the USB-to-serial bridge.
//
//   UsbLink link;                                  // the system's bridges
//   const QStringList names = link.enumerateDevices();   // "<description> - <index>"
//   LinkHandle handle = 0;
//   if (!link.openLink(index, handle, false, 4800)) -> "Unable to open USB interface"
//   quint8 answer[256];
//   const qint64 got = link.exchange(handle, request, requestLength, answer, sizeof answer);
//   if (got < 1) -> no usable answer (got is one of the Result codes)
//   link.closeLink(handle);                        // handle is 0 afterwards
//
// The first answer byte must come within 800 ms; the answer ends at the first 40 ms without a
// byte. By default a read returns as soon as bytes have arrived, so an exchange costs its wire
// time plus 40 ms; ReadMode::WaitFullWindow (the caller's choice, e.g. from its settings) makes
// every read wait out its whole window as the bridge maker's library does, for devices that pause
// inside an answer.
//
// One answer per request: whatever arrives before the request and while it is written is read and
// dropped, and counted (staleBytes()): bytes there are the tail of an earlier answer, so the
// exchange before this one is in doubt.

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

class BridgeBackend;

using LinkHandle = quint32; // 0: no link open

class UsbLink
{
public:
    enum Result : qint64
    {
        TimeoutsFailed = -102,
        FlushFailed = -120,
        WriteFailed = -121,
        ReadFailed = -122,
        NoAnswer = -123,
        AnswerTooLong = -124,
    };
    enum class ReadMode
    {
        ReturnOnArrival, // a read returns once bytes have arrived
        WaitFullWindow,  // a read waits for 128 bytes or its whole time-out
    };

    static constexpr int openReadTimeoutMs = 500;
    static constexpr int openWriteTimeoutMs = 500;
    static constexpr int firstReadTimeoutMs = 800;
    static constexpr int nextReadTimeoutMs = 40;
    static constexpr int exchangeWriteTimeoutMs = 600;
    static constexpr int readChunk = 128;
    // The read window of a drain: what has already arrived, not what may still come.
    static constexpr int drainReadTimeoutMs = 0;
    // A drain stops after this many bytes (a line that never falls silent).
    static constexpr int drainLimit = 16 * readChunk;
    static constexpr quint16 lineControl8N1 = 0x0800;

    // nullptr: the serial ports of the system.
    explicit UsbLink(BridgeBackend* backend = nullptr, ReadMode mode = ReadMode::ReturnOnArrival);

    // One "%1 - %2" entry per bridge (description, index), in index order.
    QStringList enumerateDevices() const;

    // Closes a handle that is still set, opens and configures the bridge; on false handle is 0.
    bool openLink(int deviceIndex, LinkHandle& handle, bool dtrActive, qint32 baudRate);
    void closeLink(LinkHandle& handle);

    // The number of answer bytes (at least 1) or a Result code. Never writes past capacity.
    qint64 exchange(LinkHandle handle, const quint8* request, int requestLength, quint8* answer,
                    int capacity);

    // Bytes that arrived after the previous answer's end and were dropped by the last exchange
    // (before its request or while it was written).
    int staleBytes() const { return m_stale.size(); }
    const QByteArray& staleData() const { return m_stale; }
    // Milliseconds from the end of the last exchange's request to its answer's first byte (-1
    // without an answer).
    double firstByteMs() const { return m_firstByteMs; }
    // Waits up to ms for any byte: 0 when the line stayed quiet, the number of bytes that came
    // (read and dropped), or a Result code.
    qint64 waitQuiet(LinkHandle handle, int ms);
    // A pause on the backend's clock.
    void sleep(int ms);

    void setReadMode(ReadMode mode);
    bool waitsFullWindow() const;

    // The last exchange or wait failed in the bridge itself (a read, write, flush or time-out
    // error), not for want of an answer: the interface was unplugged or its port failed.
    bool bridgeFailed() const { return m_bridgeFailed; }
    static bool isBridgeFailure(qint64 result);

private:
    // Reads and drops what has arrived, keeping it in m_stale. A bridge status.
    int drain(LinkHandle handle);
    qint64 runWaitQuiet(LinkHandle handle, int ms);
    qint64 runExchange(LinkHandle handle, const quint8* request, int requestLength, quint8* answer,
                       int capacity);
    BridgeBackend* m_backend;
    bool m_waitFullWindow = false;
    QByteArray m_stale;
    double m_firstByteMs = -1;
    bool m_bridgeFailed = false;
};
