/*
 * Reads a Dallas key into the key image buffer over the programmer link. It opens the link, waits
 * for a valid key while reporting the key's state as text, then reads the usable number of blocks
 * one by one and copies each answer's data bytes into the image. Every way out closes the link
 * once it is open and emits finished() exactly once: "Unable to open" before the link exists,
 * "Communication error" for a failed wait or block, nothing for a stop, and "Done" after the last
 * block.
 */
#include "ReadDallasWorker.h"

#include "DallasTransfer.h"
#include "Frames.h"
#include "UsbLink.h"

using namespace DallasTransfer;

namespace {
// The data bytes of a block answer start here.
constexpr int dataOffset = 2;
} // namespace

ReadDallasWorker::ReadDallasWorker(BridgeBackend& bridge, DallasImageBuffer* dallasImage,
                                   int blockCount, UsbLink::ReadMode readMode)
    : m_bridge(&bridge), m_dallasImage(dallasImage),
      m_blockCount(usableBlockCount(blockCount, int(dallasImage->size()))), m_readMode(readMode)
{
}

void ReadDallasWorker::stopWork()
{
    m_stop->store(true);
}

void ReadDallasWorker::doWork()
{
    UsbLink link(m_bridge, m_readMode);
    LinkHandle handle = 0;
    // The link was never opened here, so there is nothing to close.
    if (!link.openLink(programmerDevice, handle, true, programmerBaud)) {
        emit ErrorCritical(tr("Unable to open USB interface"));
        emit finished();
        return;
    }
    // Both lambdas close the handle opened above and end the run, so any later return can use them
    // in place of repeating the cleanup.
    const auto communicationError = [&] {
        link.closeLink(handle);
        emit ErrorCritical(tr("Communication error"));
        emit finished();
    };
    const auto cancelled = [&] {
        link.closeLink(handle);
        emit finished();
    };

    // The callback shows a plain waiting text while no key is present, and an error text for any
    // other state the wait reports.
    const KeyWait wait = waitForKey(link, handle, *m_stop, [this](KeyState state) {
        if (state == KeyState::NoKey)
            emit SetText(tr("Waiting for Dallas key..."), false);
        else
            emit SetText(tr("Dallas key not valid"), true);
    });
    if (wait == KeyWait::Stopped)
        return cancelled();
    if (wait == KeyWait::CommunicationError)
        return communicationError();

    const QString text = tr("Reading Dallas key...");
    emit SetText(text, false);
    // A block count of zero or less skips the read and goes straight to "Done" with the image
    // untouched.
    if (m_blockCount >= 1) {
        if (m_stop->load())
            return cancelled();
        quint8 answer[Frame::answerCapacity];
        for (int i = 0; i < m_blockCount; ++i) {
            emit setProgress(true);
            emit updateProgress(blockProgress(i, m_blockCount));
            emit SetText(text, false);
            // Block i fills the image from i * blockSize, so block 3 starts at 3 * blockSize.
            const int offset = i * blockSize;
            // A block that is not read whole twice ends the read: a key image with a hole in
            // it would decode as wrong events behind a "Done".
            if (!readBlock(link, handle, offset, answer))
                return communicationError();
            // Only blockSize data bytes are taken, starting at dataOffset in the answer.
            copyAnswerBytes(m_dallasImage->data() + offset, blockSize, answer, blockAnswerLength,
                            dataOffset);
            // No stop check follows the last block: a stop asked for while it is being read still
            // ends with "Done".
            if (i + 1 < m_blockCount && m_stop->load())
                return cancelled();
        }
    }

    link.closeLink(handle);
    emit ErrorInformation(tr("Done"), true);
    emit finished();
}
