#include "PtyServer.h"

#include "link/LinkTrace.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
volatile sig_atomic_t stopRequested = 0;
sigset_t stopSignals;

void onStopSignal(int)
{
    stopRequested = 1;
}

// Bytes further apart than this do not belong to one request.
constexpr double interByteResetMs = 100.0;
// No device answers within this time of a request's end, whatever the speed factor: the program
// flushes its receive side right after writing, and on a busy machine the program may be held
// up that long between the two. Real devices take longer than this anyway.
constexpr double minimumTurnaroundMs = 20.0;
} // namespace

void installStopSignals()
{
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    struct sigaction sa
    {
    };
    sa.sa_handler = onStopSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Blocked except inside ppoll, so a signal always wakes the loop.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

PtyServer::PtyServer(Device& device, ServerOptions options)
    : m_device(device), m_options(std::move(options)), m_random(m_options.seed)
{
    if (m_options.speed <= 0)
        m_options.speed = 1.0;
}

PtyServer::~PtyServer()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    const QFileInfo link(m_options.linkPath);
    if (link.isSymLink() && link.symLinkTarget() == m_slaveName)
        QFile::remove(m_options.linkPath);
}

double PtyServer::nowMs() const
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

void PtyServer::sleepUntil(double ms) const
{
    timespec ts{};
    ts.tv_sec = time_t(ms / 1000.0);
    ts.tv_nsec = long((ms - double(ts.tv_sec) * 1000.0) * 1e6);
    if (ts.tv_nsec >= 1000000000) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

double PtyServer::byteMs() const
{
    return 10.0 * 1000.0 / double(m_device.baud()) / m_options.speed;
}

void PtyServer::log(const char* tag, const QByteArray& text)
{
    if (!m_log.isOpen())
        return;
    m_log.write(LinkTrace::timestamp() + ' ' + tag + ' ' + text + '\n');
    m_log.flush();
}

bool PtyServer::start()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        std::fprintf(stderr, "corvatex-devsim: cannot open a pseudo-terminal\n");
        return false;
    }
    m_slaveName = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) {
        std::fprintf(stderr, "corvatex-devsim: cannot open %s\n", qPrintable(m_slaveName));
        return false;
    }
    // Raw from the start: no echo of our answers back to us, no line editing.
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    const QFileInfo link(m_options.linkPath);
    if (link.isSymLink())
        QFile::remove(m_options.linkPath);
    else if (link.exists()) {
        std::fprintf(stderr, "corvatex-devsim: %s exists and is not a link\n",
                     qPrintable(m_options.linkPath));
        return false;
    }
    if (symlink(ptsname(m_master), QFile::encodeName(m_options.linkPath).constData()) != 0) {
        std::fprintf(stderr, "corvatex-devsim: cannot create %s\n", qPrintable(m_options.linkPath));
        return false;
    }
    if (!m_options.logPath.isEmpty()) {
        m_log.setFileName(m_options.logPath);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "corvatex-devsim: cannot write %s\n",
                         qPrintable(m_options.logPath));
            return false;
        }
    }
    m_startMs = nowMs();
    std::printf("READY %s\n", qPrintable(m_slaveName));
    std::fflush(stdout);
    return true;
}

void PtyServer::run()
{
    QByteArray pending;
    double lastByteMs = 0;
    sigset_t waitMask;
    sigprocmask(SIG_SETMASK, nullptr, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);

    while (!stopRequested) {
        if (m_unplugged) {
            ppoll(nullptr, 0, nullptr, &waitMask);
            continue;
        }
        pollfd p{m_master, POLLIN, 0};
        const int rc = ppoll(&p, 1, nullptr, &waitMask);
        if (rc <= 0)
            continue;
        quint8 buffer[512];
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        const double now = nowMs();
        if (!pending.isEmpty() && now - lastByteMs > interByteResetMs / m_options.speed) {
            log("DROP", LinkTrace::hex(reinterpret_cast<const quint8*>(pending.constData()),
                                       pending.size()));
            pending.clear();
        }
        lastByteMs = now;
        pending.append(reinterpret_cast<const char*>(buffer), int(got));
        for (;;) {
            const int length = m_device.frameLength(pending);
            if (length < 0) {
                log("DROP",
                    LinkTrace::hex(reinterpret_cast<const quint8*>(pending.constData()), 1));
                pending.remove(0, 1);
                continue;
            }
            if (length == 0)
                break;
            const QByteArray frame = pending.left(length);
            pending.remove(0, length);
            serveFrame(frame, now);
            if (m_unplugged || stopRequested)
                break;
        }
    }
}

void PtyServer::serveFrame(const QByteArray& frame, double frameSeenMs)
{
    log("REQ", LinkTrace::hex(reinterpret_cast<const quint8*>(frame.constData()), frame.size()));
    ++m_requests;
    if (m_options.unplugAfter > 0 && m_requests > m_options.unplugAfter) {
        unplug();
        return;
    }
    // A device on a line set to another speed or framing hears noise, not a request.
    const QByteArray problem = lineProblem();
    if (!problem.isEmpty()) {
        log("NOANS", problem);
        return;
    }
    if (every(m_options.loseRequestEvery, m_requests)) {
        log("NOANS", "request lost before the device");
        return;
    }
    const Reply reply = m_device.handle(frame, (frameSeenMs - m_startMs) * m_options.speed);
    if (!reply.answered) {
        log("NOANS", reply.note.toUtf8());
        return;
    }
    // The program's write returns at once on a pty; on the line the request still takes its wire
    // time, then the device thinks.
    const double requestEnd = frameSeenMs + frame.size() * byteMs();
    double start = requestEnd + reply.latencyMs / m_options.speed;
    start = qMax(start, frameSeenMs + minimumTurnaroundMs);
    ++m_answers;
    const QByteArray sent = damaged(reply.bytes);
    // An answer that does not go out whole is lost to the device too (what it does with its
    // read pointer then is its own affair); one sent late, twice or in two parts went out.
    if (sent != reply.bytes)
        m_device.answerLost();
    if (every(m_options.lateEvery, m_answers)) {
        log("LATE", QByteArray::number(m_options.lateMs));
        start += m_options.lateMs / m_options.speed;
    }
    const double gap = m_options.splitGapMs > 0 &&
                               (m_options.splitEvery == 0 || every(m_options.splitEvery, m_answers))
                           ? m_options.splitGapMs
                           : 0;
    const double end = sendPaced(sent, start, gap);
    if (every(m_options.doubleEvery, m_answers)) {
        log("DOUBLE", QByteArray::number(m_options.doubleGapMs));
        sendPaced(sent, end + m_options.doubleGapMs / m_options.speed, 0);
    }
}

bool PtyServer::every(int k, int n)
{
    return k > 0 && n % k == 0;
}

QByteArray PtyServer::damaged(QByteArray answer)
{
    if (every(m_options.garbageEvery, m_answers)) {
        for (char& c : answer)
            c = char(m_random.bounded(256));
        // Never a record's first byte, so a garbled record answer is always told apart.
        if (!answer.isEmpty() && quint8(answer.at(0)) == 0x81)
            answer[0] = char(0x18);
        log("GARBAGE", QByteArray());
    } else if (every(m_options.truncateEvery, m_answers)) {
        answer.truncate(qMax(1, answer.size() / 2));
        log("CUT", QByteArray());
    } else if (every(m_options.flipEvery, m_answers) && !answer.isEmpty()) {
        const int at = int(m_random.bounded(answer.size() * 8));
        answer[at / 8] = char(answer.at(at / 8) ^ (1 << (at % 8)));
        log("FLIP", QByteArray::number(at));
    }
    return answer;
}

double PtyServer::sendPaced(const QByteArray& bytes, double startMs, double gapMs)
{
    const int half = gapMs > 0 ? bytes.size() / 2 : bytes.size();
    const double gap = gapMs / m_options.speed;
    const double perByte = byteMs();
    double t = startMs;
    for (int i = 0; i < bytes.size();) {
        // Bytes are sent when their last bit has arrived; several at once when a byte takes less
        // than a millisecond, so the pacing does not drift.
        if (i == half && i > 0)
            t += gap;
        int n = qMax(1, int(1.0 / perByte));
        if (i < half)
            n = qMin(n, half - i);
        n = qMin(n, bytes.size() - i);
        t += n * perByte;
        sleepUntil(t);
        const char* p = bytes.constData() + i;
        int left = n;
        while (left > 0) {
            const ssize_t put = ::write(m_master, p, size_t(left));
            if (put < 0 && errno != EAGAIN && errno != EINTR)
                return t;
            if (put > 0) {
                p += put;
                left -= int(put);
            }
        }
        i += n;
    }
    log("ANS", LinkTrace::hex(reinterpret_cast<const quint8*>(bytes.constData()), bytes.size()));
    return t;
}

namespace {
int baudOf(speed_t speed)
{
    switch (speed) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return -1;
    }
}
} // namespace

QByteArray PtyServer::lineProblem() const
{
    // The program sets the line on the slave side; DTR cannot be seen on a pseudo-terminal.
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0)
        return QByteArrayLiteral("line settings cannot be read");
    const int in = baudOf(cfgetispeed(&tio));
    const int out = baudOf(cfgetospeed(&tio));
    const int wanted = m_device.baud();
    if (out != wanted || (in != wanted && cfgetispeed(&tio) != B0)) {
        return QStringLiteral("wrong line speed %1 baud (the device talks at %2)")
            .arg(out)
            .arg(wanted)
            .toUtf8();
    }
    if ((tio.c_cflag & CSIZE) != CS8 || (tio.c_cflag & PARENB) != 0 || (tio.c_cflag & CSTOPB) != 0)
        return QByteArrayLiteral("wrong line framing (the device talks 8N1)");
    return QByteArray();
}

void PtyServer::unplug()
{
    log("UNPLUG", QByteArray());
    ::close(m_master);
    ::close(m_slave);
    m_master = -1;
    m_slave = -1;
    m_unplugged = true;
}
