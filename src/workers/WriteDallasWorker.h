#pragma once

#include "workers/DallasKeyWorker.h"

// Writes the key image buffer onto a Dallas key.
class WriteDallasWorker : public DallasKeyWorker
{
public:
    WriteDallasWorker(BridgeBackend& bridge, const DallasImageBuffer* dallasImage, int blockCount,
                      UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival)
        : DallasKeyWorker(bridge, nullptr, dallasImage, blockCount, readMode)
    {
    }
};
