/*
 * Stands in for the USB bridge in tests, with a virtual clock in nowUs instead of real time. Each
 * write is logged in written and takes the next entry of answers, turning its bursts into timed
 * bytes. Reads hand those bytes out against the clock and the last read time-out, moving nowUs
 * forward as real waiting would. fault picks one kind of call to fail or misreport, and opened,
 * closed, timeoutCalls and onWrite let a test watch or steer the exchange.
 */
#pragma once

// A scripted bridge with a virtual clock (microseconds). Each write takes the next scripted
// answer: bursts of bytes arriving at given offsets after the write. Reads follow the bridge's
// rules against that clock, so the exchange rules are checked without real time.

#include "BridgeBackend.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>

class FakeBridge : public BridgeBackend
{
public:
    struct Burst
    {
        // Milliseconds: write multiplies by 1000 and adds nowUs, so a burst at 5 after a write at
        // nowUs 2000 arrives at 7000.
        qint64 atMs; // after the end of the write
        QByteArray bytes;
    };
    enum Fault
    {
        NoFault,
        FailTimeouts,
        FailFlush,
        FailRxFlush,
        ShortWrite,
        FailRead,
        FailOpen,
        FailBaud
    };

    qint64 nowUs = 0;
    QStringList descriptions{QStringLiteral("Bridge")};
    QList<QList<Burst>> answers;
    QList<QByteArray> written;
    QList<quint32> closed;
    QList<quint32> opened;
    Fault fault = NoFault;
    int timeoutCalls = 0;
    std::function<void(int writes)> onWrite; // called after each write

    int deviceCount() override { return descriptions.size(); }
    QString productDescription(int index) override { return descriptions.value(index); }
    int open(int index, quint32& handle) override
    {
        // An out-of-range index or FailOpen returns DeviceNotFound without using up a handle.
        if (fault == FailOpen || index < 0 || index >= descriptions.size())
            return DeviceNotFound;
        // Handles count up from 0x1000, so the first open gives 0x1000 and the next 0x1001.
        handle = m_next++;
        opened.append(handle);
        return Success;
    }
    int close(quint32 handle) override
    {
        closed.append(handle);
        return Success;
    }
    int setTimeouts(int readMs, int writeMs) override
    {
        ++timeoutCalls;
        // Let the open's time-outs pass so that the exchange's own setting fails.
        if (fault == FailTimeouts && timeoutCalls > 1)
            return IoError;
        // Only the read time-out is kept, in microseconds; it sets each read's deadline.
        m_readUs = qint64(readMs) * 1000;
        Q_UNUSED(writeMs);
        return Success;
    }
    int setBaudRate(quint32, qint32) override { return fault == FailBaud ? IoError : Success; }
    int setLineControl(quint32, quint16 word) override
    {
        // Only this exact line-control word succeeds; any other returns IoError.
        return word == 0x0800 ? Success : IoError;
    }
    int setFlowControl(quint32, bool) override { return Success; }

    int flush(quint32, bool transmit, bool receive) override
    {
        if (fault == FailFlush || (fault == FailRxFlush && receive && !transmit))
            return IoError;
        // Only bytes that have already arrived by nowUs are dropped; bytes scheduled later stay,
        // so an answer still on its way survives a flush.
        if (receive) {
            m_rx.erase(std::remove_if(m_rx.begin(), m_rx.end(),
                                      [this](const Byte& b) { return b.atUs <= nowUs; }),
                       m_rx.end());
        }
        return Success;
    }

    int write(quint32, const quint8* data, int length, int& bytesWritten) override
    {
        written.append(QByteArray(reinterpret_cast<const char*>(data), length));
        // One byte fewer is reported, yet the whole frame is logged and still draws its answer.
        bytesWritten = fault == ShortWrite ? length - 1 : length;
        if (!answers.isEmpty()) {
            // One scripted answer is used per write, in order; once none are left, a write gets no
            // reply.
            const auto bursts = answers.takeFirst();
            for (const Burst& burst : bursts) {
                for (char c : burst.bytes)
                    m_rx.append({nowUs + burst.atMs * 1000, quint8(c)});
            }
            // The sort merges the new bytes with any still pending; because it is stable, bytes
            // due at the same moment keep their order.
            std::stable_sort(m_rx.begin(), m_rx.end(),
                             [](const Byte& a, const Byte& b) { return a.atUs < b.atUs; });
        }
        // Runs after the answer is queued, so the callback can change the clock or the script
        // before the next read.
        if (onWrite)
            onWrite(written.size());
        return Success;
    }

    int read(quint32, quint8* buffer, int maxBytes, int& bytesReturned, bool returnEarly) override
    {
        bytesReturned = 0;
        if (fault == FailRead)
            return IoError;
        const qint64 deadline = nowUs + m_readUs;
        if (returnEarly) {
            // Early return: a byte must arrive strictly before the deadline. With nowUs 0, a 100
            // ms time-out and bursts at 30 and 60 ms, the clock moves to 30000 and only the first
            // burst is returned.
            if (m_rx.isEmpty() || m_rx.first().atUs >= deadline) {
                nowUs = deadline;
                return ReadTimedOut;
            }
            nowUs = std::max(nowUs, m_rx.first().atUs);
            while (!m_rx.isEmpty() && m_rx.first().atUs <= nowUs && bytesReturned < maxBytes)
                buffer[bytesReturned++] = m_rx.takeFirst().value;
            return Success;
        }
        // Waiting for maxBytes: bytes arriving before the deadline are taken, moving the clock to
        // each. If they run short, the clock ends at the deadline and the partial count comes back
        // with ReadTimedOut.
        while (!m_rx.isEmpty() && m_rx.first().atUs < deadline && bytesReturned < maxBytes) {
            nowUs = std::max(nowUs, m_rx.first().atUs);
            buffer[bytesReturned++] = m_rx.takeFirst().value;
        }
        if (bytesReturned == maxBytes)
            return Success;
        nowUs = deadline;
        return ReadTimedOut;
    }

private:
    struct Byte
    {
        // Absolute time on the virtual clock; m_rx is kept sorted by it.
        qint64 atUs;
        quint8 value;
    };
    QList<Byte> m_rx;
    qint64 m_readUs = 0;
    quint32 m_next = 0x1000;
};
