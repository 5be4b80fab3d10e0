#pragma once

#include "workers/LinkWorker.h"
#include "workers/RawBlocks.h"

// Reads a Dallas audit key into the key image buffer, or writes the buffer onto a key, block by
// block through the programmer: one transfer, two directions.
class DallasKeyWorker : public LinkWorker
{
    Q_OBJECT

public:
    enum class Direction
    {
        Read,
        Write
    };

    Direction direction() const { return m_readInto ? Direction::Read : Direction::Write; }
    int blockCount() const { return m_blockCount; }

    // "Unable to open USB interface" and "Waiting for Dallas key..." as the worker says them.
    static QString unableToOpenText();
    static QString waitingText();

protected:
    // Reads into readInto, or (readInto nullptr) writes writeFrom. The bridge and the buffer
    // must outlive the worker; blockCount is limited to what the buffer holds.
    DallasKeyWorker(BridgeBackend& bridge, DallasImageBuffer* readInto,
                    const DallasImageBuffer* writeFrom, int blockCount, UsbLink::ReadMode readMode);

    Outcome run(UsbLink& link, LinkHandle& handle) override;
    QString doneText() const override;

private:
    bool transferBlock(UsbLink& link, LinkHandle handle, int offset);

    DallasImageBuffer* m_readInto;
    const DallasImageBuffer* m_writeFrom;
    int m_blockCount;
};
