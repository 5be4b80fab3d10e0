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

    void setReadMode(ReadMode mode);
    bool waitsFullWindow() const;

private:
    qint64 runExchange(LinkHandle handle, const quint8* request, int requestLength, quint8* answer,
                       int capacity);
    BridgeBackend* m_backend;
    bool m_waitFullWindow = false;
};
