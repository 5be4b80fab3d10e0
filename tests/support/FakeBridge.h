#pragma once

// A scripted bridge with a virtual clock (microseconds). Each write takes the next scripted
// answer: bursts of bytes arriving at given offsets after the write. Reads follow the bridge's
// rules against that clock (VirtualLine), so the exchange rules are checked without real time.

#include "link/BridgeBackend.h"
#include "support/VirtualLine.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

class FakeBridge : public BridgeBackend
{
public:
    struct Burst
    {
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

    VirtualLine line; // its nowUs is the bridge's clock
    QStringList descriptions{QStringLiteral("Bridge")};
    QList<QList<Burst>> answers;
    QList<QByteArray> written;
    QList<quint32> closed;
    QList<quint32> opened;
    Fault fault = NoFault;
    // What a failed open says, and where the bridges are (none: a bridge without a path).
    OpenFailure failOpenWith = OpenFailure::NotFound;
    QStringList paths;
    int timeoutCalls = 0;
    std::function<void(int writes)> onWrite; // called after each write

    int deviceCount() override { return descriptions.size(); }
    QString productDescription(int index) override { return descriptions.value(index); }
    int open(int index, quint32& handle) override
    {
        if (fault == FailOpen || index < 0 || index >= descriptions.size()) {
            m_openFailure = fault == FailOpen ? failOpenWith : OpenFailure::NotFound;
            return DeviceNotFound;
        }
        m_openFailure = OpenFailure::NoFailure;
        handle = m_next++;
        opened.append(handle);
        return Success;
    }
    QString portPath(int index) override { return paths.value(index); }
    OpenFailure openFailure(int) override { return m_openFailure; }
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
        line.setReadTimeoutMs(readMs);
        Q_UNUSED(writeMs);
        return Success;
    }
    int setBaudRate(quint32, qint32) override { return fault == FailBaud ? IoError : Success; }
    int setLineControl(quint32, quint16 word) override
    {
        return word == 0x0800 ? Success : IoError;
    }
    int setFlowControl(quint32, bool) override { return Success; }

    int flush(quint32, bool transmit, bool receive) override
    {
        if (fault == FailFlush || (fault == FailRxFlush && receive && !transmit))
            return IoError;
        if (receive)
            line.dropArrived();
        return Success;
    }

    int write(quint32, const quint8* data, int length, int& bytesWritten) override
    {
        written.append(QByteArray(reinterpret_cast<const char*>(data), length));
        bytesWritten = fault == ShortWrite ? length - 1 : length;
        if (!answers.isEmpty()) {
            const auto bursts = answers.takeFirst();
            for (const Burst& burst : bursts)
                line.schedule(line.nowUs + burst.atMs * 1000, burst.bytes);
        }
        if (onWrite)
            onWrite(written.size());
        return Success;
    }

    // Pauses pass on the virtual clock.
    void sleep(int ms) override { line.nowUs += qint64(qMax(0, ms)) * 1000; }
    qint64 nowUs() override { return line.nowUs; }

    int read(quint32, quint8* buffer, int maxBytes, int& bytesReturned, bool returnEarly) override
    {
        bytesReturned = 0;
        if (fault == FailRead)
            return IoError;
        return line.read(buffer, maxBytes, bytesReturned, returnEarly);
    }

private:
    quint32 m_next = 0x1000;
    OpenFailure m_openFailure = OpenFailure::NoFailure;
};
