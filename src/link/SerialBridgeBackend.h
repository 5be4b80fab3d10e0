#pragma once

// Bridges on Linux: the USB serial ports the system knows (ttyUSB*, ttyACM*, in a stable order)
// followed by the paths listed in the environment variable CORVATEX_PORTS (separated by ':', the
// platform's list separator; pseudo-terminals of the device simulator and plain serial ports),
// then the paths added by addPortPath(). I/O is termios + poll() with millisecond time-outs on
// the monotonic clock; a failed open keeps its errno as an OpenFailure.

#include "link/BridgeBackend.h"

#include <QMap>
#include <QMutex>
#include <QStringList>

class SerialBridgeBackend : public BridgeBackend
{
public:
    ~SerialBridgeBackend() override;

    int deviceCount() override;
    QString productDescription(int index) override;
    int open(int index, quint32& handle) override;
    int close(quint32 handle) override;
    int read(quint32 handle, quint8* buffer, int maxBytes, int& bytesReturned,
             bool returnEarly) override;
    int write(quint32 handle, const quint8* data, int length, int& bytesWritten) override;
    int flush(quint32 handle, bool transmit, bool receive) override;
    int setTimeouts(int readMs, int writeMs) override;
    int setBaudRate(quint32 handle, qint32 baud) override;
    int setLineControl(quint32 handle, quint16 lineControl) override;
    int setFlowControl(quint32 handle, bool dtrActive) override;
    QString portPath(int index) override;
    OpenFailure openFailure(int index) override;
    int addPortPath(const QString& path) override;

private:
    struct Port
    {
        QString path;
        QString description;
    };
    // The ports in bridge index order, as they are now.
    QList<Port> ports() const;
    int indexOfPath(const QString& path) const;
    int fdOf(quint32 handle);
    // Keeps why the open of index failed; returns status.
    int failOpen(int index, OpenFailure why, int status);

    mutable QMutex m_mutex;
    QMap<quint32, int> m_fds;
    QStringList m_addedPaths;
    QMap<int, OpenFailure> m_openFailures;
    quint32 m_nextHandle = 1;
    int m_readTimeoutMs = 500;
    int m_writeTimeoutMs = 500;
};
