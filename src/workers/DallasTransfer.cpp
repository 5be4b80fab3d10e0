/*
 * Shared steps of key transfers through the programmer: the progress and block-count arithmetic, a
 * completeness check for block read answers, a block read asked at most twice, a block write asked
 * once, and a poll for a present key. Every exchange builds its request frame in a stack buffer of
 * Frame::answerCapacity bytes and judges the answer first by its length. Callers wait for the key
 * before reading or writing blocks.
 */
#include "workers/DallasTransfer.h"

#include "link/Frames.h"

namespace DallasTransfer {

int blockProgress(int i, int count)
{
    // Zero or one block shows 100 at once.
    if (count <= 1)
        return 100;
    // The product is widened before the multiplication so a large i cannot overflow; with count 5,
    // i = 2 gives 2 * 100 / 4 = 50.
    return int(qint64(i) * 100 / (count - 1));
}

int usableBlockCount(int requested, int bufferSize)
{
    // Integer division drops a partial block at the end: a 100-byte buffer holds 3 blocks.
    const int capacity = bufferSize / blockSize;
    if (requested < 0)
        return 0;
    return requested > capacity ? capacity : requested;
}

bool blockAnswerWhole(const quint8* answer, qint64 length)
{
    // The length is checked before anything else, so the length byte and the CRC are only read
    // from an answer that is the full 35 bytes long.
    return length == blockAnswerLength && answer[0] == blockAnswerLength &&
           answerCrcValid(answer, length);
}

bool readBlock(UsbLink& link, LinkHandle handle, int address, quint8* answer)
{
    quint8 frame[Frame::answerCapacity];
    const int length = buildReadKeyBlock(frame, int(sizeof frame), quint16(address));
    // One request and one repeat; on failure answer still holds the bytes of the last attempt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const qint64 got = link.exchange(handle, frame, length, answer, Frame::answerCapacity);
        if (got > 0 && blockAnswerWhole(answer, got))
            return true;
    }
    return false;
}

bool writeBlock(UsbLink& link, LinkHandle handle, int address, const quint8* data)
{
    // The programmer acknowledges a written block with exactly this many bytes.
    constexpr qint64 writeAnswerLength = 3;
    quint8 frame[Frame::answerCapacity];
    quint8 answer[Frame::answerCapacity];
    const int length =
        buildWriteKeyBlock(frame, int(sizeof frame), quint16(address), data, blockSize);
    // Only the byte count of the acknowledgement is checked, not its content; any other count,
    // errors included, means the block is not taken as written.
    return link.exchange(handle, frame, length, answer, int(sizeof answer)) == writeAnswerLength;
}

KeyWait waitForKey(UsbLink& link, LinkHandle handle, const std::atomic_bool& stop,
                   const std::function<void(KeyState)>& onState)
{
    quint8 frame[Frame::answerCapacity];
    const int length = buildKeyPresence(frame, int(sizeof frame));
    quint8 answer[Frame::answerCapacity];
    // The poll has no limit of its own: only the stop flag, a valid key or an answer of any other
    // length ends it.
    for (;;) {
        if (stop.load())
            return KeyWait::Stopped;
        const qint64 got = link.exchange(handle, frame, length, answer, int(sizeof answer));
        // An answer of 4 bytes means no key, one of 11 bytes means a key is present, with its type
        // at byte 2.
        if (got == presenceNoKey) {
            onState(KeyState::NoKey);
        } else if (got == presenceKey) {
            if (answer[2] == Frame::validKeyType)
                return KeyWait::KeyReady;
            onState(KeyState::WrongKey);
        } else {
            return KeyWait::CommunicationError;
        }
    }
}

} // namespace DallasTransfer
