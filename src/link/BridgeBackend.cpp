#include "link/BridgeBackend.h"

#include "link/SerialBridgeBackend.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

BridgeBackend::~BridgeBackend() = default;

void BridgeBackend::sleep(int ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

qint64 BridgeBackend::nowUs()
{
    static QElapsedTimer clock;
    static const bool started = (clock.start(), true);
    Q_UNUSED(started);
    return clock.nsecsElapsed() / 1000;
}

BridgeBackend& systemBridgeBackend()
{
    static SerialBridgeBackend serial;
    return serial;
}
