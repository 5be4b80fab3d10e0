#pragma once

#include "dialogs/DallasKeyDialog.h"
#include "workers/ReadDallasWorker.h"

// Reads a Dallas audit key into the image buffer; the final "Done" sets the caller's done flag.
class ReadDallasDialog : public DallasKeyDialog
{
public:
    // The image buffer and the done flag must outlive the dialog. The worker talks through
    // bridge: the system's serial ports unless a test hands it another.
    ReadDallasDialog(QWidget* parent, const QString& deviceName, DallasImageBuffer* dallasImage,
                     int blockCount, bool* done, BridgeBackend& bridge = systemBridgeBackend())
        : DallasKeyDialog(
              parent,
              new ReadDallasWorker(bridge, dallasImage, blockCount, LinkWorker::linkReadMode()),
              done)
    {
        Q_UNUSED(deviceName)
    }
};
