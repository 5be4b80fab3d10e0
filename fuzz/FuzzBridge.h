#pragma once

// A bridge whose every answer comes from the fuzz input, on a virtual clock (no real waiting).
//
// Each written request takes the next answer from the input:
//   control byte c
//     c >= 0xF8: a fault in this exchange (c - 0xF8 picks it, see Fault), no answer bytes
//     otherwise: the first byte arrives (c & 0x3F) * 15 ms after the write;
//                bit 6: one more byte g follows: the answer comes in two bursts, the second
//                       g ms after the first (past 40 ms the answer is cut there and the rest
//                       lands in the next exchange, as bursts of a real line do);
//                bit 7: the length is two bytes (big-endian) instead of one;
//   length, then that many answer bytes (cut to what the input still holds).
// A fault fails the next operation it applies to, once. Once the input is used up, requests get
// no answer and onExhausted runs at each of them (the harness stops the worker there, as a user
// would press Cancel).

#include "link/BridgeBackend.h"
#include "support/VirtualLine.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <functional>

class FuzzBridge : public BridgeBackend
{
public:
    enum Fault
    {
        FailTimeouts,
        FailFlush,
        ShortWrite,
        FailWrite,
        FailRead,
        FailRxFlush,
        Silent,
        Late,
    };

    FuzzBridge(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool openFails = false;
    std::function<void()> onExhausted;
    int requests = 0;
    int opens = 0; // successful ones
    int closes = 0;

    // Builds one answer in the input format (for seeds).
    static QByteArray answer(const QByteArray& bytes, int delayMs = 30);
    static QByteArray fault(Fault fault);

    int deviceCount() override { return 1; }
    QString productDescription(int index) override;
    int open(int index, quint32& handle) override;
    int close(quint32 handle) override;
    int read(quint32 handle, quint8* buffer, int maxBytes, int& bytesReturned,
             bool returnEarly) override;
    int write(quint32 handle, const quint8* data, int length, int& bytesWritten) override;
    int flush(quint32 handle, bool transmit, bool receive) override;
    int setTimeouts(int readMs, int writeMs) override;
    // Pauses pass on the virtual clock; past maxPausedMs in all, the harness is told to stop
    // (a keypad wait on a bridge that never comes back would otherwise go on for ever).
    void sleep(int ms) override;
    qint64 nowUs() override { return m_line.nowUs; }
    static constexpr qint64 maxPausedMs = 30000;
    int setBaudRate(quint32 handle, qint32 baud) override;
    int setLineControl(quint32 handle, quint16 lineControl) override;
    int setFlowControl(quint32 handle, bool dtrActive) override;

private:
    int takeByte();
    void reportExhausted();

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;

    VirtualLine m_line;
    int m_fault = -1; // the fault of the exchange in progress
    qint64 m_pausedMs = 0;
    quint32 m_openHandle = 0;
};
