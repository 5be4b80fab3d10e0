/*
 * Serial-port bridge over POSIX terminals: ports() lists USB serial ports sorted by system path,
 * then the paths from CORVATEX_PORTS and those added through addPortPath(), and every call taking
 * an index resolves it against a fresh listing. open() puts the port in raw non-blocking mode and
 * hands out a handle number mapped to its descriptor in m_fds under m_mutex; read, write, flush
 * and the line settings look the descriptor up by handle, and close() removes it. The read and
 * write time-outs, shared by all handles, become deadlines on the monotonic clock that ppoll waits
 * out, so an interrupted wait never lengthens the total. Each open records its outcome per index
 * for openFailure().
 */
#include "link/SerialBridgeBackend.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Waits until fd is ready for the events or the deadline passes; returns poll's revents, 0 on
// time-out, -1 on error.
int waitFd(int fd, short events, qint64 deadlineNs)
{
    for (;;) {
        // Recomputed on each pass and clamped at 0, so a deadline already past makes ppoll check
        // once without blocking.
        const qint64 remaining = std::max<qint64>(0, deadlineNs - monotonicNs());
        timespec ts{time_t(remaining / 1000000000), long(remaining % 1000000000)};
        pollfd p{fd, events, 0};
        const int rc = ppoll(&p, 1, &ts, nullptr);
        // A signal only restarts the wait with the time that is left.
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return -1;
        // revents can hold POLLHUP or POLLERR without the requested event; callers check for it.
        return rc == 0 ? 0 : p.revents;
    }
}

speed_t speedOf(qint32 baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        // Any other rate maps to B0, which setBaudRate() reports as IoError: 14400 fails there.
        return B0;
    }
}

// A pseudo-terminal has no modem lines; the kernel refuses their ioctls there.
bool modemLineRefused(int err)
{
    return err == EINVAL || err == ENOTTY;
}

BridgeBackend::OpenFailure openFailureOf(int err)
{
    using OpenFailure = BridgeBackend::OpenFailure;
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return OpenFailure::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return OpenFailure::AccessDenied;
    case EBUSY:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a cleaned absolute path
    // stands in and can still be compared.
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
}

} // namespace

QList<SerialBridgeBackend::Port> SerialBridgeBackend::ports() const
{
    QList<Port> result;
    QList<QSerialPortInfo> usb;
    const auto available = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : available) {
        // Only ports with a vendor identifier are listed; sorting by path keeps indices the same
        // between calls while the set of ports does not change.
        if (info.hasVendorIdentifier())
            usb.append(info);
    }
    std::sort(usb.begin(), usb.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.systemLocation() < b.systemLocation();
    });
    for (const QSerialPortInfo& info : usb) {
        const QString description = info.description().trimmed();
        result.append(
            {info.systemLocation(), description.isEmpty() ? info.portName() : description});
    }
    const QString extra = qEnvironmentVariable("CORVATEX_PORTS");
    // Split on the platform's list separator; empty parts are dropped, so "a::b" gives two paths.
    QStringList paths = extra.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    {
        QMutexLocker lock(&m_mutex);
        // Added paths come after the environment's, so their index is the USB count plus the
        // environment count plus their position.
        paths += m_addedPaths;
    }
    // A pseudo-terminal has no product description; its file name tells the simulators apart.
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        result.append({path, name.isEmpty() ? path : name});
    }
    return result;
}

int SerialBridgeBackend::indexOfPath(const QString& path) const
{
    const auto list = ports();
    for (int i = 0; i < list.size(); ++i) {
        // Raw and canonical forms are both compared, so a symlink and its target find the same
        // index.
        if (list.at(i).path == path || canonical(list.at(i).path) == canonical(path))
            return i;
    }
    return -1;
}

int SerialBridgeBackend::addPortPath(const QString& path)
{
    const int index = indexOfPath(path);
    // A path already listed is not added a second time; an empty path is never added.
    if (index >= 0 || path.isEmpty())
        return index;
    {
        QMutexLocker lock(&m_mutex);
        m_addedPaths.append(path);
    }
    // Looked up again so the index returned is the one ports() now yields.
    return indexOfPath(path);
}

QString SerialBridgeBackend::portPath(int index)
{
    const auto list = ports();
    return (index >= 0 && index < list.size()) ? list.at(index).path : QString();
}

BridgeBackend::OpenFailure SerialBridgeBackend::openFailure(int index)
{
    QMutexLocker lock(&m_mutex);
    // An index never opened reports NoFailure.
    return m_openFailures.value(index, OpenFailure::NoFailure);
}

int SerialBridgeBackend::failOpen(int index, OpenFailure why, int status)
{
    QMutexLocker lock(&m_mutex);
    m_openFailures.insert(index, why);
    return status;
}

SerialBridgeBackend::~SerialBridgeBackend()
{
    for (int fd : qAsConst(m_fds))
        ::close(fd);
}

int SerialBridgeBackend::deviceCount()
{
    return ports().size();
}

QString SerialBridgeBackend::productDescription(int index)
{
    const auto list = ports();
    return (index >= 0 && index < list.size()) ? list.at(index).description : QString();
}

int SerialBridgeBackend::open(int index, quint32& handle)
{
    handle = 0;
    const auto list = ports();
    if (index < 0 || index >= list.size())
        return failOpen(index, OpenFailure::NotFound, DeviceNotFound);
    const QByteArray path = list.at(index).path.toLocal8Bit();
    // Non-blocking, so every wait is done by ppoll against a deadline; O_NOCTTY keeps the port
    // from becoming the controlling terminal, and O_CLOEXEC keeps it out of child processes.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failOpen(index, openFailureOf(errno), DeviceNotFound);
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        // A file that is not a terminal fails tcgetattr with ENOTTY or EINVAL and is reported as
        // NotSerialPort.
        const OpenFailure why =
            errno == ENOTTY || errno == EINVAL ? OpenFailure::NotSerialPort : OpenFailure::Other;
        ::close(fd);
        return failOpen(index, why, IoError);
    }
    // Raw mode with no echo or translation; CLOCAL ignores modem lines, CREAD enables the
    // receiver, and VMIN and VTIME of 0 make a read return at once with whatever is there.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return failOpen(index, OpenFailure::Other, IoError);
    }
    QMutexLocker lock(&m_mutex);
    // A success clears the failure an earlier open left for this index.
    m_openFailures.insert(index, OpenFailure::NoFailure);
    handle = m_nextHandle++;
    // 0 is skipped on wrap-around: it is the value a failed open leaves in handle.
    if (m_nextHandle == 0)
        m_nextHandle = 1;
    m_fds.insert(handle, fd);
    return Success;
}

int SerialBridgeBackend::close(quint32 handle)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_fds.find(handle);
    // An unknown or already closed handle closes nothing and reports InvalidHandle.
    if (it == m_fds.end())
        return InvalidHandle;
    ::close(it.value());
    m_fds.erase(it);
    return Success;
}

int SerialBridgeBackend::fdOf(quint32 handle)
{
    QMutexLocker lock(&m_mutex);
    return m_fds.value(handle, -1);
}

int SerialBridgeBackend::read(quint32 handle, quint8* buffer, int maxBytes, int& bytesReturned,
                              bool returnEarly)
{
    bytesReturned = 0;
    const int fd = fdOf(handle);
    if (fd < 0)
        return InvalidHandle;
    // One deadline for the whole read: with a 100 ms time-out and bytes trickling in, the call
    // ends at 100 ms with ReadTimedOut, and bytesReturned holds what did arrive.
    const qint64 deadline = monotonicNs() + qint64(m_readTimeoutMs) * 1000000;
    while (bytesReturned < maxBytes) {
        const int revents = waitFd(fd, POLLIN, deadline);
        if (revents < 0)
            return IoError;
        if (revents == 0)
            return ReadTimedOut;
        if (!(revents & POLLIN))
            return IoError; // hang-up or error: the device is gone
        const ssize_t got = ::read(fd, buffer + bytesReturned, size_t(maxBytes - bytesReturned));
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return IoError;
        }
        // Zero bytes after POLLIN is end of file: the device is gone.
        if (got == 0)
            return IoError;
        bytesReturned += int(got);
        // Returns after the first read that yields bytes, with however many it gave.
        if (returnEarly)
            return Success;
    }
    return Success;
}

int SerialBridgeBackend::write(quint32 handle, const quint8* data, int length, int& bytesWritten)
{
    bytesWritten = 0;
    const int fd = fdOf(handle);
    if (fd < 0)
        return InvalidHandle;
    const qint64 deadline = monotonicNs() + qint64(m_writeTimeoutMs) * 1000000;
    while (bytesWritten < length) {
        const ssize_t put = ::write(fd, data + bytesWritten, size_t(length - bytesWritten));
        // A partial write goes on from where it stopped.
        if (put > 0) {
            bytesWritten += int(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR)
            return IoError;
        // Reached only when the write took nothing, waiting for room until the shared deadline.
        const int revents = waitFd(fd, POLLOUT, deadline);
        if (revents < 0 || (revents != 0 && !(revents & POLLOUT)))
            return IoError;
        if (revents == 0)
            return WriteTimedOut;
    }
    // Waits until the bytes have left the port, so a following read's time-out starts after the
    // request is sent; an interrupted drain counts as success.
    if (tcdrain(fd) != 0 && errno != EINTR)
        return IoError;
    return Success;
}

int SerialBridgeBackend::flush(quint32 handle, bool transmit, bool receive)
{
    const int fd = fdOf(handle);
    if (fd < 0)
        return InvalidHandle;
    if (!transmit && !receive)
        return Success;
    // Both directions, output only or input only, as asked.
    const int which = (transmit && receive) ? TCIOFLUSH : (transmit ? TCOFLUSH : TCIFLUSH);
    return tcflush(fd, which) == 0 ? Success : IoError;
}

int SerialBridgeBackend::setTimeouts(int readMs, int writeMs)
{
    // Zero is accepted: a read then checks once and returns without waiting.
    if (readMs < 0 || writeMs < 0)
        return IoError;
    m_readTimeoutMs = readMs;
    m_writeTimeoutMs = writeMs;
    return Success;
}

int SerialBridgeBackend::setBaudRate(quint32 handle, qint32 baud)
{
    const int fd = fdOf(handle);
    const speed_t speed = speedOf(baud);
    if (fd < 0 || speed == B0)
        return fd < 0 ? InvalidHandle : IoError;
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return IoError;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? Success : IoError;
}

int SerialBridgeBackend::setLineControl(quint32 handle, quint16 lineControl)
{
    const int fd = fdOf(handle);
    if (fd < 0)
        return InvalidHandle;
    // Word length in the high byte, parity in bits 4-7 (0 none, 1 odd, 2 even), stop bits in
    // bits 0-3 (0 one, 2 two).
    const int dataBits = lineControl >> 8;
    // 0x0800 gives 8 bits, no parity, one stop bit; 0x0712 gives 7 bits, odd parity, two stop
    // bits.
    const int parity = (lineControl >> 4) & 0x0F;
    const int stop = lineControl & 0x0F;
    // A stop-bit value of 1 is rejected, as are parity values above 2.
    if (dataBits < 5 || dataBits > 8 || parity > 2 || (stop != 0 && stop != 2))
        return IoError;
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return IoError;
    // Cleared first so bits from an earlier setting do not linger.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= dataBits == 8 ? CS8 : dataBits == 7 ? CS7 : dataBits == 6 ? CS6 : CS5;
    if (parity != 0)
        tio.c_cflag |= PARENB | (parity == 1 ? PARODD : 0);
    if (stop == 2)
        tio.c_cflag |= CSTOPB;
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? Success : IoError;
}

int SerialBridgeBackend::setFlowControl(quint32 handle, bool dtrActive)
{
    const int fd = fdOf(handle);
    if (fd < 0)
        return InvalidHandle;
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return IoError;
    // Hardware and software flow control are both turned off, then RTS is raised and DTR raised or
    // dropped as dtrActive asks.
    tio.c_cflag &= ~CRTSCTS;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return IoError;
    int rts = TIOCM_RTS;
    // A refused modem-line ioctl is ignored, so a pseudo-terminal still sets up.
    if (ioctl(fd, TIOCMBIS, &rts) != 0 && !modemLineRefused(errno))
        return IoError;
    int dtr = TIOCM_DTR;
    if (ioctl(fd, dtrActive ? TIOCMBIS : TIOCMBIC, &dtr) != 0 && !modemLineRefused(errno))
        return IoError;
    return Success;
}
