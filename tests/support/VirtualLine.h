#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// The receive side of a bridge on a virtual clock (microseconds): answer bytes are scheduled to
// arrive at given times, and reads follow the bridge's rules against that clock, so exchanges
// are checked without real waiting. The scripted bridge of the link and worker tests and the
// fuzz bridge both read through it.
class VirtualLine
{
public:
    qint64 nowUs = 0;

    // The read window of the next reads.
    void setReadTimeoutMs(int readMs) { m_readUs = qint64(readMs) * 1000; }
    // Bytes that arrive at atUs, after those already on their way at that time.
    void schedule(qint64 atUs, const QByteArray& bytes);
    // A receive flush: whatever has arrived by now is dropped, later bytes still come.
    void dropArrived();
    // A bridge read (BridgeBackend's result codes). With returnEarly it hands over what has
    // arrived as soon as anything has; otherwise it fills the buffer or waits the whole window.
    int read(quint8* buffer, int maxBytes, int& bytesReturned, bool returnEarly);

private:
    struct Byte
    {
        qint64 atUs;
        quint8 value;
    };
    QList<Byte> m_rx;
    qint64 m_readUs = 0;
};
