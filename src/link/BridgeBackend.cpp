#include "BridgeBackend.h"

#include "SerialBridgeBackend.h"

#include <atomic>

BridgeBackend::~BridgeBackend() = default;

namespace {
std::atomic<BridgeBackend*> installedBackend{nullptr};
}

BridgeBackend& defaultBridgeBackend()
{
    if (BridgeBackend* backend = installedBackend.load())
        return *backend;
    static SerialBridgeBackend serial;
    return serial;
}

void setDefaultBridgeBackend(BridgeBackend* backend)
{
    installedBackend.store(backend);
}
