// Time per event of a run of NextEvent exchanges against the device simulator at its real
// pacing, beside the floor of the same run: request bytes + device latency + answer bytes on the
// wire, + the 40 ms of silence that ends every answer. Prints figures; never fails on time.
//
//   bench_link_events [--events N] [--full-window-events M]

#include "link/Frames.h"
#include "link/KeypadExchange.h"
#include "link/UsbLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The floor counts each byte as ten bit times, so at this rate one byte takes 10 * 1000 / 4800 ≈
// 2.083 ms on the wire.
constexpr double baud = 4800.0;
constexpr double latencyMs = 15.0 + 25.0; // keypad + relay to the lock (simulator defaults)
constexpr double silenceMs = 40.0;

// Accumulates over one run; print divides both sums by events, so it is only called once at least
// one event was counted.
struct Run
{
    int events = 0;
    double measuredMs = 0;
    double floorMs = 0;
};

// Opens the link at index, makes one contact pass and needs a ReadRecord with both arguments zero
// to succeed before the timed loop. Returns false if any of these fails or if not even one
// NextEvent was counted.
bool runEvents(UsbLink::ReadMode mode, int index, int count, Run& run)
{
    UsbLink link;
    link.setReadMode(mode);
    KeypadExchange keypad(&link);
    if (!keypad.openKeypadLink(index))
        return false;
    std::atomic<bool> stop{false};
    if (keypad.contactKeypad(KeypadExchange::OnePass, &stop).outcome != KeypadContact::Answered)
        return false;
    // One buffer serves both requests: the ReadRecord frame is overwritten by the NextEvent frame,
    // which is then resent unchanged on every pass.
    quint8 frame[256];
    int length = buildReadRecord(frame, sizeof frame, 0x00, 0x00);
    if (!keypad.recordRequest(frame, length, Frame::eventAnswerLength).ok())
        return false;
    length = buildNextEvent(frame, sizeof frame);
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        // The timer is restarted for each exchange, so only exchangeOnce is measured, not the
        // classification of its answer.
        timer.start();
        const qint64 got = keypad.exchangeOnce(frame, length);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // The first empty or non-record answer ends the run, and that exchange is added to neither
        // sum.
        if (got < 1 || classifyRecordAnswer(keypad.answer(), got, Frame::eventAnswerLength).kind !=
                           RecordResult::Record)
            break;
        run.measuredMs += ms;
        // For example, if request and answer together come to 26 bytes, this adds 26 * 10 * 1000 /
        // 4800 ≈ 54.2 ms, plus 40 ms latency and 40 ms silence, giving ≈ 134.2 ms.
        run.floorMs += double(length + got) * 10.0 * 1000.0 / baud + latencyMs + silenceMs;
        ++run.events;
    }
    keypad.close();
    return run.events > 0;
}

void print(const char* name, const Run& run)
{
    const double perEvent = run.measuredMs / run.events;
    const double floor = run.floorMs / run.events;
    std::printf("%-28s %5d events  %8.1f ms/event  floor %6.1f ms/event  ratio %.3f\n", name,
                run.events, perEvent, floor, perEvent / floor);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int events = 200;
    int fullEvents = 20;
    const QStringList args = app.arguments();
    // A flag given as the last argument, without a value, is ignored. A value of zero or below for
    // --full-window-events skips the second run.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--events"))
            events = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--full-window-events"))
            fullEvents = args.at(i + 1).toInt();
    }

    QTemporaryDir dir;
    const QString linkPath = dir.filePath(QStringLiteral("keypad"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator is asked for both runs' events plus ten to spare.
    sim.start(QStringLiteral(CORVATEX_DEVSIM_EXECUTABLE),
              {QStringLiteral("keypad"), QStringLiteral("--link"), linkPath,
               QStringLiteral("--events"), QString::number(events + fullEvents + 10)});
    QDeadlineTimer deadline(10000);
    QByteArray out;
    // Waits up to 10 s for the first output line and stops early if the simulator exits; the line
    // must begin with "READY ".
    while (!out.contains('\n') && !deadline.hasExpired() && sim.state() != QProcess::NotRunning) {
        sim.waitForReadyRead(100);
        out += sim.readAllStandardOutput();
    }
    if (!out.startsWith("READY ")) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    qputenv("CORVATEX_PORTS", linkPath.toLocal8Bit());
    // The last device enumerated after pointing CORVATEX_PORTS at the link is the one both runs
    // open.
    const int index = UsbLink().enumerateDevices().size() - 1;

    Run early;
    Run full;
    // The full-window run starts only if the default run succeeded.
    const bool ok =
        runEvents(UsbLink::ReadMode::ReturnOnArrival, index, events, early) &&
        (fullEvents <= 0 || runEvents(UsbLink::ReadMode::WaitFullWindow, index, fullEvents, full));
    // The simulator is stopped before ok is checked, so it ends on failure as well as on success.
    sim.terminate();
    sim.waitForFinished(5000);
    if (!ok) {
        std::fprintf(stderr, "the exchange with the simulator failed\n");
        return 1;
    }
    std::printf("NextEvent exchanges at 4800 baud, device latency %.0f ms\n", latencyMs);
    print("default (return on arrival)", early);
    if (full.events > 0)
        print("LinkWaitFullWindow = 1", full);
    std::printf("goal: default ratio at most 1.10\n");
    return 0;
}
