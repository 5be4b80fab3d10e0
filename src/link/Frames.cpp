/*
 * Builds request frames for the keypad/lock and the key programmer, checks answer CRCs and sorts
 * record answers by kind. Addressed frames hold destination, total length, command, parameters and
 * CRC; programmer frames start with their length and have no destination. Both builders write the
 * CRC over every byte before the last, the same span answerCrcValid checks on answers, and each
 * public builder only chooses address, command and parameters.
 */
#include "link/Frames.h"

#include <cstring>

quint8 crc8(const quint8* data, qint64 length)
{
    // Reflected bitwise form: each byte is XORed in, then eight right shifts XOR the polynomial
    // whenever the bit shifted out was 1. Empty input returns the initial value.
    quint8 crc = 0x15;
    for (qint64 i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint8((crc >> 1) ^ 0x8C) : quint8(crc >> 1);
    }
    return crc;
}

bool answerCrcValid(const quint8* answer, qint64 length)
{
    // An answer needs more than its CRC byte and one other to count, so fewer than 3 bytes are
    // refused whatever their last byte.
    if (answer == nullptr || length < 3)
        return false;
    return answer[length - 1] == crc8(answer, length - 1);
}

void copyAnswerBytes(quint8* dest, int count, const quint8* answer, qint64 length, int first)
{
    // Goes through answerByte, so a short answer fills the rest of dest with zeros instead of
    // reading past length; dest must hold count bytes.
    for (int i = 0; i < count; ++i)
        dest[i] = answerByte(answer, length, first + i);
}

namespace {

// Header, parameters, CRC. Nothing is written unless the whole frame fits.
int addressedFrame(quint8* out, int capacity, quint8 destination, quint8 command,
                   const quint8* params, int paramCount)
{
    // Destination, length, command and CRC plus the parameters: ReadRecord with 2 parameters gives
    // 6 bytes.
    const int length = 4 + paramCount;
    if (out == nullptr || capacity < length)
        return 0;
    out[0] = destination;
    out[1] = quint8(length);
    out[2] = command;
    if (paramCount > 0)
        std::memcpy(out + 3, params, size_t(paramCount));
    out[length - 1] = crc8(out, length - 1);
    return length;
}

int programmerFrame(quint8* out, int capacity, quint8 command, const quint8* head, int headCount,
                    const quint8* data, int dataCount)
{
    // The length goes into one byte, so longer frames are refused; a 32-byte key block write gives
    // 3 + 3 + 32 = 38.
    const int length = 3 + headCount + dataCount;
    if (out == nullptr || capacity < length || length > 255)
        return 0;
    out[0] = quint8(length);
    out[1] = command;
    if (headCount > 0)
        std::memcpy(out + 2, head, size_t(headCount));
    if (dataCount > 0)
        std::memcpy(out + 2 + headCount, data, size_t(dataCount));
    out[length - 1] = crc8(out, length - 1);
    return length;
}

} // namespace

int buildGetKeypadStatus(quint8* out, int capacity)
{
    return addressedFrame(out, capacity, Frame::keypadAddress, Frame::cmdGetKeypadStatus, nullptr,
                          0);
}

int buildGetLockStatus(quint8* out, int capacity)
{
    return addressedFrame(out, capacity, Frame::lockAddress, Frame::cmdGetLockStatus, nullptr, 0);
}

int buildGetLockConfig(quint8* out, int capacity)
{
    return addressedFrame(out, capacity, Frame::lockAddress, Frame::cmdGetLockConfig, nullptr, 0);
}

int buildGetLockIdentity(quint8* out, int capacity)
{
    return addressedFrame(out, capacity, Frame::lockAddress, Frame::cmdGetLockIdentity, nullptr, 0);
}

int buildReadRecord(quint8* out, int capacity, quint8 selector, quint8 index)
{
    const quint8 params[2] = {selector, index};
    return addressedFrame(out, capacity, Frame::lockAddress, Frame::cmdReadRecord, params, 2);
}

int buildNextEvent(quint8* out, int capacity)
{
    return addressedFrame(out, capacity, Frame::lockAddress, Frame::cmdNextEvent, nullptr, 0);
}

int buildGetUsersLogEntry(quint8* out, int capacity, quint8 user)
{
    return addressedFrame(out, capacity, Frame::lockAddress, Frame::cmdGetUsersLogEntry, &user, 1);
}

int buildKeyPresence(quint8* out, int capacity)
{
    return programmerFrame(out, capacity, Frame::cmdKeyPresence, nullptr, 0, nullptr, 0);
}

int buildReadKeyBlock(quint8* out, int capacity, quint16 address, quint8 count)
{
    const quint8 head[3] = {quint8(address >> 8), quint8(address & 0xFF), count};
    return programmerFrame(out, capacity, Frame::cmdReadKeyBlock, head, 3, nullptr, 0);
}

int buildWriteKeyBlock(quint8* out, int capacity, quint16 address, const quint8* data, int count)
{
    // Checked here as well because quint8(count) in the head would wrap before programmerFrame saw
    // the length; 249 bytes give the largest frame, 255.
    if (count < 0 || count > 255 - 6 || (count > 0 && data == nullptr))
        return 0;
    const quint8 head[3] = {quint8(address >> 8), quint8(address & 0xFF), quint8(count)};
    return programmerFrame(out, capacity, Frame::cmdWriteKeyBlock, head, 3, data, count);
}

int classifyLockAnswer(const quint8* answer, qint64 length)
{
    // Byte 0 is not checked here; fewer than two bytes carry no kind.
    if (length < 2)
        return 3;
    switch (answer[1]) {
    case Frame::kindRecordA:
    case Frame::kindRecordB:
        return 0;
    case Frame::kindNoMoreRecords:
        return 2;
    case Frame::kindStatus:
        // A status answer that ends before its status byte carries no status.
        return length < 3 ? 3 : int(answer[2]);
    default:
        return 3;
    }
}
