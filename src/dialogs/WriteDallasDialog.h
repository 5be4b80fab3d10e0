#pragma once

#include "dialogs/DallasKeyDialog.h"
#include "workers/WriteDallasWorker.h"

// Writes the image buffer onto a Dallas key; the final "Done" is not shown, the caller asks
// succeeded() and says so its own way.
class WriteDallasDialog : public DallasKeyDialog
{
public:
    // The image buffer must outlive the dialog. The worker talks through bridge: the system's
    // serial ports unless a test hands it another.
    WriteDallasDialog(QWidget* parent, const QString& deviceName,
                      const DallasImageBuffer* dallasImage, int blockCount,
                      BridgeBackend& bridge = systemBridgeBackend())
        : DallasKeyDialog(
              parent,
              new WriteDallasWorker(bridge, dallasImage, blockCount, LinkWorker::linkReadMode()),
              &m_written)
    {
        Q_UNUSED(deviceName)
    }

    // The whole image was written and acknowledged.
    bool succeeded() const { return m_written; }

private:
    bool m_written = false;
};
