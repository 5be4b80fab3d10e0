#pragma once

#include "link/UsbLink.h"

#include <QtGlobal>

#include <atomic>
#include <functional>

// Shared rules of the key read and write through the key programmer.
namespace DallasTransfer {

constexpr int programmerDevice = 0; // the programmer is always the first bridge
constexpr qint32 programmerBaud = 19200;
constexpr int blockSize = 32;
constexpr qint64 presenceNoKey = 4;
constexpr qint64 presenceKey = 11;

// Percentage shown before block i of count blocks; one block shows 100 at once.
int blockProgress(int i, int count);

// The block count limited to what a buffer of bufferSize bytes holds (never negative).
int usableBlockCount(int requested, int bufferSize);

enum class KeyWait
{
    KeyReady,
    Stopped,
    CommunicationError
};

enum class KeyState
{
    NoKey,
    WrongKey
};

// A whole answer to a block read: length byte, command, the 32 data bytes, CRC.
constexpr qint64 blockAnswerLength = 35;

// True when a block read answer is whole: as long as a block answer is, as long as its own
// length byte says, and its frame CRC holds.
bool blockAnswerWhole(const quint8* answer, qint64 length);

// Reads the block at the given key address into answer (capacity Frame::answerCapacity). An
// answer that is missing, cut short or fails its CRC is asked for once more; false when the
// repeat fails too, and then nothing of it may be used.
bool readBlock(UsbLink& link, LinkHandle handle, int address, quint8* answer);

// Writes the blockSize bytes of data at the given key address; true when the programmer
// acknowledges it.
bool writeBlock(UsbLink& link, LinkHandle handle, int address, const quint8* data);

// Asks the programmer for a key until a key of the right type is on it. onState is told about
// every answer without a usable key. The stop flag is checked before every request.
KeyWait waitForKey(UsbLink& link, LinkHandle handle, const std::atomic_bool& stop,
                   const std::function<void(KeyState)>& onState);

} // namespace DallasTransfer
