/*
 * Default bodies for the optional bridge operations, which suit a backend without real ports, and
 * the one serial backend that the whole process shares.
 */
#include "link/BridgeBackend.h"

#include "link/SerialBridgeBackend.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

BridgeBackend::~BridgeBackend() = default;

void BridgeBackend::sleep(int ms)
{
    // A zero or negative pause returns at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

qint64 BridgeBackend::nowUs()
{
    static QElapsedTimer clock;
    // The comma expression starts the clock during the static's one-time initialisation, so every
    // later call measures from the first call.
    static const bool started = (clock.start(), true);
    Q_UNUSED(started);
    // Nanoseconds to microseconds, truncated.
    return clock.nsecsElapsed() / 1000;
}

QString BridgeBackend::portPath(int index)
{
    Q_UNUSED(index)
    return QString();
}

BridgeBackend::OpenFailure BridgeBackend::openFailure(int index)
{
    Q_UNUSED(index)
    return OpenFailure::Other;
}

// -1 tells callers that this backend takes no paths.
int BridgeBackend::addPortPath(const QString& path)
{
    Q_UNUSED(path)
    return -1;
}

BridgeBackend& systemBridgeBackend()
{
    // Built on the first call and kept until the process ends.
    static SerialBridgeBackend serial;
    return serial;
}
