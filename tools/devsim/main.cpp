// corvatex-devsim: the keypad (with the lock behind it) or the Dallas key programmer on a
// pseudo-terminal, for tests, the demo and training without hardware.

#include "Devices.h"
#include "KeyImage.h"
#include "LockContent.h"
#include "PtyServer.h"

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// Prints the message prefixed with the program name and returns 2, which main uses as its exit
// status for every argument or file error; a server that cannot start exits with 1 instead.
int fail(const QString& message)
{
    std::fprintf(stderr, "corvatex-devsim: %s\n", qPrintable(message));
    return 2;
}

// Leaves out untouched when the option is absent, so the caller's default stands. It is false for
// text that is not a number or that is negative; 0 is accepted, so callers that need a positive
// value must check it themselves.
bool readNumber(const QCommandLineParser& p, const QString& name, double& out)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    out = p.value(name).toDouble(&ok);
    return ok && out >= 0;
}

// Base 0 follows the C prefixes: "0x83" gives 131, and a leading 0 reads as octal, so "010" gives
// 8. A negative number or any text that is not a number makes it false; an absent option keeps the
// default.
bool readInt(const QCommandLineParser& p, const QString& name, int& out)
{
    if (!p.isSet(name))
        return true;
    bool ok = false;
    out = p.value(name).toInt(&ok, 0); // 0x83 or 131
    return ok && out >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    // QCommandLineParser::process needs the application object, and the application name set here
    // appears in its help and error output.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvatex-devsim"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Plays the keypad and lock (keypad) or the Dallas key programmer (programmer) on a "
        "pseudo-terminal linked at --link PATH. Prints READY <slave> and serves until SIGTERM or "
        "SIGINT. --speed F divides every delay."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("device"), QStringLiteral("keypad or programmer"));
    const QList<QCommandLineOption> options = {
        {QStringLiteral("link"), QStringLiteral("Symbolic link to create."),
         QStringLiteral("PATH")},
        {QStringLiteral("log"), QStringLiteral("Log requests and answers in hex."),
         QStringLiteral("FILE")},
        {QStringLiteral("speed"), QStringLiteral("Divide every delay by F (default 1)."),
         QStringLiteral("F")},
        {QStringLiteral("latency"),
         QStringLiteral("Device latency in ms (keypad 15, programmer 10)."), QStringLiteral("MS")},
        {QStringLiteral("relay-latency"),
         QStringLiteral("Extra latency of a lock request in ms (default 25)."),
         QStringLiteral("MS")},
        {QStringLiteral("split"), QStringLiteral("Send every answer in two bursts G ms apart."),
         QStringLiteral("G")},
        {QStringLiteral("split-every"),
         QStringLiteral("With --split, split only every K-th answer."), QStringLiteral("K")},
        {QStringLiteral("flip-every"), QStringLiteral("Flip one bit of every K-th answer."),
         QStringLiteral("K")},
        {QStringLiteral("lose-request-every"),
         QStringLiteral("Every K-th request is lost before it reaches the device."),
         QStringLiteral("K")},
        {QStringLiteral("late-every"),
         QStringLiteral("Send every K-th answer late (--late-ms, default 850)."),
         QStringLiteral("K")},
        {QStringLiteral("late-ms"), QStringLiteral("How late a late answer comes."),
         QStringLiteral("MS")},
        {QStringLiteral("double-every"),
         QStringLiteral("Send every K-th answer twice, the copy --double-ms (default 44) after "
                        "its end."),
         QStringLiteral("K")},
        {QStringLiteral("double-ms"), QStringLiteral("Gap before a doubled answer's copy."),
         QStringLiteral("MS")},
        {QStringLiteral("pointer"),
         QStringLiteral("What the lock does with its read pointer when its answer does not go "
                        "out whole (cut, garbled, flipped, lost): kept (default) or moved."),
         QStringLiteral("kept|moved")},
        {QStringLiteral("garbage-every"),
         QStringLiteral("Replace every K-th answer by as many random bytes."), QStringLiteral("K")},
        {QStringLiteral("truncate-every"),
         QStringLiteral("Cut every K-th answer to its first half."), QStringLiteral("K")},
        {QStringLiteral("unplug-after"),
         QStringLiteral("Disappear (close the pty) after N requests."), QStringLiteral("N")},
        // keypad
        {QStringLiteral("audit"), QStringLiteral("Lock (keypad) or key (programmer) audit file."),
         QStringLiteral("FILE.caud")},
        {QStringLiteral("events"), QStringLiteral("Generated events (default 300)."),
         QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the generated content (default 1)."),
         QStringLiteral("S")},
        {QStringLiteral("firmware"), QStringLiteral("Lock firmware text (default 1.05)."),
         QStringLiteral("X.YY")},
        {QStringLiteral("no-download-mode"), QStringLiteral("Keypad function 7 is off.")},
        {QStringLiteral("silent-keypad"), QStringLiteral("Nothing answers.")},
        {QStringLiteral("bad-crc"), QStringLiteral("Wrong CRC on the first N keypad answers."),
         QStringLiteral("N")},
        {QStringLiteral("silent-lock"), QStringLiteral("The lock never answers.")},
        {QStringLiteral("silent-lock-after"),
         QStringLiteral("The lock answers N lock requests, then falls silent."),
         QStringLiteral("N")},
        {QStringLiteral("drop-every"),
         QStringLiteral("The answer to every K-th lock request is lost (the next one is not)."),
         QStringLiteral("K")},
        {QStringLiteral("log-event-after"),
         QStringLiteral("The lock logs one event more after N lock requests."),
         QStringLiteral("N")},
        {QStringLiteral("lock-error"),
         QStringLiteral("Status answered to the first event read (e.g. 0x83)."),
         QStringLiteral("STATUS")},
        {QStringLiteral("empty-log"), QStringLiteral("The lock holds no events.")},
        {QStringLiteral("no-users-log"), QStringLiteral("Users log not supported (0x8A).")},
        {QStringLiteral("gain"),
         QStringLiteral("After each session that read events, the lock gains N newer ones "
                        "(generated from the seed), seen from the next keypad contact on."),
         QStringLiteral("N")},
        // programmer
        {QStringLiteral("image"), QStringLiteral("Raw 8192-byte key image."),
         QStringLiteral("FILE")},
        {QStringLiteral("blank"), QStringLiteral("A blank audit key.")},
        {QStringLiteral("dump"),
         QStringLiteral("Write the key image here after a full write and at exit."),
         QStringLiteral("OUT")},
        {QStringLiteral("no-key"),
         QStringLiteral("No key on the programmer for T ms from the first presence request."),
         QStringLiteral("T")},
        {QStringLiteral("key-type"), QStringLiteral("Type byte of the key (default 0x0C)."),
         QStringLiteral("TYPE")},
        {QStringLiteral("other-key-first"),
         QStringLiteral("A key of another type (0x0B) for the first N presence requests."),
         QStringLiteral("N")},
        {QStringLiteral("cut-block"),
         QStringLiteral("Cut the answer to the read of block N short."), QStringLiteral("N")},
        {QStringLiteral("cut-length"),
         QStringLiteral("Bytes left of that answer (default 20 of 35)."), QStringLiteral("BYTES")},
    };
    p.addOptions(options);
    // On an unknown option, a missing option value or --help, process prints to the console and
    // ends the program, so no later code sees those cases.
    p.process(app);

    // Exactly one positional argument is allowed, and it must name one of the two devices.
    const QStringList positional = p.positionalArguments();
    if (positional.size() != 1 || (positional.first() != QLatin1String("keypad") &&
                                   positional.first() != QLatin1String("programmer")))
        return fail(QStringLiteral("the first argument is keypad or programmer"));
    const bool keypad = positional.first() == QLatin1String("keypad");
    // The link is required because PtyServer::start creates the symbolic link at this path and
    // fails without one.
    if (!p.isSet(QStringLiteral("link")))
        return fail(QStringLiteral("--link PATH is required"));

    ServerOptions server;
    server.linkPath = p.value(QStringLiteral("link"));
    server.logPath = p.value(QStringLiteral("log"));
    // The default latency depends on the device, as the help text says: 15 ms for the keypad and
    // 10 ms for the programmer. --latency replaces it.
    double latency = keypad ? 15.0 : 10.0;
    double relayLatency = 25.0;
    // The chain stops at the first failure. readNumber accepts 0, so speed gets its own check
    // here: every delay is divided by it, and --speed 0 is rejected, not run with a division by
    // zero.
    if (!readNumber(p, QStringLiteral("speed"), server.speed) || server.speed <= 0 ||
        !readNumber(p, QStringLiteral("latency"), latency) ||
        !readNumber(p, QStringLiteral("relay-latency"), relayLatency) ||
        !readNumber(p, QStringLiteral("split"), server.splitGapMs) ||
        !readInt(p, QStringLiteral("unplug-after"), server.unplugAfter) ||
        !readInt(p, QStringLiteral("garbage-every"), server.garbageEvery) ||
        !readInt(p, QStringLiteral("truncate-every"), server.truncateEvery) ||
        !readInt(p, QStringLiteral("split-every"), server.splitEvery) ||
        !readInt(p, QStringLiteral("flip-every"), server.flipEvery) ||
        !readInt(p, QStringLiteral("lose-request-every"), server.loseRequestEvery) ||
        !readInt(p, QStringLiteral("late-every"), server.lateEvery) ||
        !readNumber(p, QStringLiteral("late-ms"), server.lateMs) ||
        !readInt(p, QStringLiteral("double-every"), server.doubleEvery) ||
        !readNumber(p, QStringLiteral("double-ms"), server.doubleGapMs))
        return fail(QStringLiteral("bad number in the options"));
    // An empty value means the option was not given and the pointer is kept. The value is checked
    // for both devices but is only used by the keypad faults below.
    const QString pointer = p.value(QStringLiteral("pointer"));
    if (!pointer.isEmpty() && pointer != QLatin1String("kept") && pointer != QLatin1String("moved"))
        return fail(QStringLiteral("--pointer is kept or moved"));

    // device owns whichever device is built. programmer is a non-owning pointer to the same
    // object, kept so the key image can be dumped after the server has ended; it stays valid until
    // main returns.
    std::unique_ptr<Device> device;
    ProgrammerDevice* programmer = nullptr;
    int events = 300;
    // The seed is read as a non-negative int, so hex is accepted but values above INT_MAX are not.
    // It then seeds the server's random bytes, the keypad faults and the generated content alike.
    int seed = 1;
    if (!readInt(p, QStringLiteral("events"), events) || !readInt(p, QStringLiteral("seed"), seed))
        return fail(QStringLiteral("bad --events or --seed"));
    server.seed = quint32(seed);
    // This stays empty when --firmware is absent. The generated content then gets "1.05", while
    // fromAuditFile receives the empty text as it is.
    const QString firmware = p.value(QStringLiteral("firmware"));

    if (keypad) {
        KeypadFaults faults;
        faults.noDownloadMode = p.isSet(QStringLiteral("no-download-mode"));
        faults.silentKeypad = p.isSet(QStringLiteral("silent-keypad"));
        faults.silentLock = p.isSet(QStringLiteral("silent-lock"));
        faults.noUsersLog = p.isSet(QStringLiteral("no-users-log"));
        faults.seed = quint32(seed);
        faults.pointerMoved = pointer == QLatin1String("moved");
        // The lock error is a status byte, so values above 255 are rejected after they have been
        // parsed; 0 passes.
        if (!readInt(p, QStringLiteral("bad-crc"), faults.badCrcAnswers) ||
            !readInt(p, QStringLiteral("log-event-after"), faults.logEventAfter) ||
            !readInt(p, QStringLiteral("drop-every"), faults.dropEvery) ||
            !readInt(p, QStringLiteral("silent-lock-after"), faults.silentLockAfter) ||
            !readInt(p, QStringLiteral("lock-error"), faults.lockErrorStatus) ||
            !readInt(p, QStringLiteral("gain"), faults.gainEvents) || faults.lockErrorStatus > 255)
            return fail(QStringLiteral("bad fault option"));
        LockContent lock;
        // An audit file takes precedence over generation, so --events has no effect on the lock
        // content then. The seed is still used for the keypad faults.
        if (p.isSet(QStringLiteral("audit"))) {
            QString error;
            if (!LockContent::fromAuditFile(p.value(QStringLiteral("audit")), firmware, lock,
                                            error))
                return fail(p.value(QStringLiteral("audit")) + QStringLiteral(": ") + error);
        } else {
            lock = LockContent::generate(events, quint32(seed),
                                         firmware.isEmpty() ? QStringLiteral("1.05") : firmware);
        }
        // The events are cleared after either source, so --empty-log also empties a lock loaded
        // from an audit file.
        if (p.isSet(QStringLiteral("empty-log")))
            lock.events.clear();
        device = std::make_unique<KeypadDevice>(lock, faults, latency, relayLatency);
    } else {
        ProgrammerFaults faults;
        // The key type must fit in one byte. --no-key is read as a number of milliseconds and may
        // be fractional.
        if (!readNumber(p, QStringLiteral("no-key"), faults.noKeyMs) ||
            !readInt(p, QStringLiteral("key-type"), faults.keyType) || faults.keyType > 255 ||
            !readInt(p, QStringLiteral("other-key-first"), faults.otherKeyFirst) ||
            !readInt(p, QStringLiteral("cut-block"), faults.cutBlock) ||
            !readInt(p, QStringLiteral("cut-length"), faults.cutLength))
            return fail(QStringLiteral("bad programmer fault option"));
        DallasImageBytes image{};
        // The image sources are tried in a fixed order: --blank, then --image, then --audit, and
        // otherwise generated content. Only the first one that is set is used.
        if (p.isSet(QStringLiteral("blank"))) {
            image = blankKeyImage();
        } else if (p.isSet(QStringLiteral("image"))) {
            QFile file(p.value(QStringLiteral("image")));
            // The size is checked before reading, so the copy below always fills the 8192-byte
            // image exactly and never writes past it.
            if (!file.open(QIODevice::ReadOnly) || file.size() != qint64(image.size()))
                return fail(QStringLiteral("--image needs a readable file of 8192 bytes"));
            const QByteArray bytes = file.readAll();
            std::copy(bytes.constBegin(), bytes.constEnd(), reinterpret_cast<char*>(image.data()));
        } else if (p.isSet(QStringLiteral("audit"))) {
            auto store = std::make_unique<AuditStore>();
            AuditFile file;
            // A readable file that holds an audit taken from a lock is rejected as well, because
            // the programmer needs a key image.
            if (!file.load(p.value(QStringLiteral("audit")), *store) || store->auditFromLock)
                return fail(p.value(QStringLiteral("audit")) +
                            QStringLiteral(": not a readable key audit file"));
            image = store->dallasImage;
        } else {
            // With no image source given, the key is filled from a generated lock with the same
            // events, seed and firmware as the keypad would use. At most 1200 events are passed:
            // --events 5000 gives 1200.
            image = filledKeyImage(
                LockContent::generate(events, quint32(seed),
                                      firmware.isEmpty() ? QStringLiteral("1.05") : firmware),
                qMin(events, 1200));
        }
        auto dev = std::make_unique<ProgrammerDevice>(image, faults, latency,
                                                      p.value(QStringLiteral("dump")));
        // The raw pointer is taken before ownership moves into device, because dev is empty after
        // the move.
        programmer = dev.get();
        device = std::move(dev);
    }

    // This must come before run: it blocks SIGTERM and SIGINT outside ppoll, so a stop request
    // wakes the loop. It also ignores SIGPIPE, so writes to a pty the program has closed do not
    // kill the simulator.
    installStopSignals();
    int status = 0;
    {
        // The block scope makes the server's destructor run before the dump. The destructor closes
        // the pty and removes the link only when the link still points at this pty's slave.
        PtyServer serverLoop(*device, server);
        // start has already printed its reason to stderr, so this returns 1 without a message. No
        // dump is written, because the server never served.
        if (!serverLoop.start())
            return 1;
        serverLoop.run();
    }
    // The key image is written once more at exit, after any writes made during the session. A
    // failure here turns a clean run into exit status 2.
    if (programmer != nullptr && !programmer->dump())
        status = fail(QStringLiteral("cannot write the dump"));
    return status;
}
