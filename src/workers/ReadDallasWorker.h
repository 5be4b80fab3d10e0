#pragma once

#include "workers/DallasKeyWorker.h"

// Reads a Dallas audit key into the key image buffer.
class ReadDallasWorker : public DallasKeyWorker
{
public:
    ReadDallasWorker(BridgeBackend& bridge, DallasImageBuffer* dallasImage, int blockCount,
                     UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival)
        : DallasKeyWorker(bridge, dallasImage, nullptr, blockCount, readMode)
    {
    }
};
