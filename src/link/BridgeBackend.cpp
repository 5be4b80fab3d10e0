#include "BridgeBackend.h"

#include "SerialBridgeBackend.h"

BridgeBackend::~BridgeBackend() = default;

BridgeBackend& systemBridgeBackend()
{
    static SerialBridgeBackend serial;
    return serial;
}
