#include "ReadDallasWorker.h"

#include "DallasTransfer.h"
#include "Frames.h"
#include "UsbLink.h"

using namespace DallasTransfer;

namespace {
// The data bytes of a block answer start here; an answer of 5 bytes or more is accepted.
constexpr int dataOffset = 2;
constexpr qint64 minBlockAnswer = 5;
} // namespace

ReadDallasWorker::ReadDallasWorker(DallasImageBuffer* dallasImage, int blockCount)
    : m_dallasImage(dallasImage),
      m_blockCount(usableBlockCount(blockCount, int(dallasImage->size())))
{
}

void ReadDallasWorker::stopWork()
{
    m_stop->store(true);
}

void ReadDallasWorker::doWork()
{
    UsbLink link;
    LinkHandle handle = 0;
    if (!link.openLink(programmerDevice, handle, true, programmerBaud)) {
        emit ErrorCritical(tr("Unable to open USB interface"));
        emit finished();
        return;
    }
    const auto communicationError = [&] {
        link.closeLink(handle);
        emit ErrorCritical(tr("Communication error"));
        emit finished();
    };
    const auto cancelled = [&] {
        link.closeLink(handle);
        emit finished();
    };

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
    if (m_blockCount >= 1) {
        if (m_stop->load())
            return cancelled();
        quint8 frame[Frame::answerCapacity];
        quint8 answer[Frame::answerCapacity];
        for (int i = 0; i < m_blockCount; ++i) {
            emit setProgress(true);
            emit updateProgress(blockProgress(i, m_blockCount));
            emit SetText(text, false);
            const int offset = i * blockSize;
            const int length = buildReadKeyBlock(frame, int(sizeof frame), quint16(offset));
            const qint64 got = link.exchange(handle, frame, length, answer, int(sizeof answer));
            if (got < minBlockAnswer)
                return communicationError();
            // A short answer fills the rest of its block with zeros, never with older bytes.
            copyAnswerBytes(m_dallasImage->data() + offset, blockSize, answer, got, dataOffset);
            if (i + 1 < m_blockCount && m_stop->load())
                return cancelled();
        }
    }

    link.closeLink(handle);
    emit ErrorInformation(tr("Done"), true);
    emit finished();
}
