/*
 * Runs one Dallas key transfer on a link worker: it opens the programmer link, waits until a key
 * of the right type is on the programmer, then moves the clamped number of 32-byte blocks either
 * from the key into readInto or from writeFrom onto the key. Whether readInto is null chooses the
 * direction for every block. Before each block it emits the progress bar, its percentage and the
 * status text; the stop flag is checked before the first block and between blocks, so once the
 * last block is moved the run succeeds.
 */
#include "workers/DallasKeyWorker.h"

#include "link/Frames.h"
#include "workers/DallasTransfer.h"

using namespace DallasTransfer;

namespace {
// The data bytes of a block answer start here.
constexpr int dataOffset = 2;
} // namespace

DallasKeyWorker::DallasKeyWorker(BridgeBackend& bridge, DallasImageBuffer* readInto,
                                 const DallasImageBuffer* writeFrom, int blockCount,
                                 UsbLink::ReadMode readMode)
    : LinkWorker(bridge, readMode, nullptr), m_readInto(readInto), m_writeFrom(writeFrom),
      m_blockCount(usableBlockCount(blockCount, int(AuditStore::dallasImageSize)))
{
}

QString DallasKeyWorker::unableToOpenText()
{
    return tr("Unable to open USB interface");
}

QString DallasKeyWorker::waitingText()
{
    return tr("Waiting for Dallas key...");
}

QString DallasKeyWorker::doneText() const
{
    return tr("Done");
}

LinkWorker::Outcome DallasKeyWorker::run(UsbLink& link, LinkHandle& handle)
{
    if (!link.openLink(programmerDevice, handle, true, programmerBaud))
        return Outcome::failure(unableToOpenText());
    // Each answer without a usable key updates the status while the wait goes on: no key shows the
    // waiting text, a key of the wrong type shows its own text with the flag set.
    const KeyWait wait = waitForKey(link, handle, *m_stop, [this](KeyState state) {
        if (state == KeyState::NoKey)
            emit SetText(waitingText(), false);
        else
            emit SetText(tr("Dallas key not valid"), true);
    });
    if (wait == KeyWait::Stopped)
        return Outcome::stop();
    if (wait == KeyWait::CommunicationError)
        return Outcome::failure(tr("Communication error"));

    const QString text = m_readInto ? tr("Reading Dallas key...") : tr("Writing Dallas key...");
    emit SetText(text, false);
    // With zero blocks there is nothing to stop, and the loop is skipped straight to success.
    if (m_blockCount >= 1 && stopped())
        return Outcome::stop();
    for (int i = 0; i < m_blockCount; ++i) {
        emit setProgress(true);
        // With 4 blocks the bar shows 0, 33, 66 and 100 before blocks 0 to 3.
        emit updateProgress(blockProgress(i, m_blockCount));
        emit SetText(text, false);
        // Block i sits at byte i * 32 of both the key and the buffer: block 3 at 96.
        if (!transferBlock(link, handle, i * blockSize))
            return Outcome::failure(tr("Communication error"));
        // No stop check follows the last block, so a Cancel during it still ends in success.
        if (i + 1 < m_blockCount && stopped())
            return Outcome::stop();
    }
    return Outcome::success();
}

bool DallasKeyWorker::transferBlock(UsbLink& link, LinkHandle handle, int offset)
{
    // With readInto null, writeFrom must be non-null, and the data for this block is taken at the
    // same offset as the key address.
    if (!m_readInto)
        return writeBlock(link, handle, offset, m_writeFrom->data() + offset);
    // A block that is not read whole twice ends the read: a key image with a hole in it would
    // decode as wrong events behind a "Done".
    quint8 answer[Frame::answerCapacity];
    if (!readBlock(link, handle, offset, answer))
        return false;
    // Copies the 32 data bytes that follow the length byte and the command (answer bytes 2 to 33),
    // leaving the CRC behind.
    copyAnswerBytes(m_readInto->data() + offset, blockSize, answer, blockAnswerLength, dataOffset);
    return true;
}
