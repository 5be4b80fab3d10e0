#pragma once

#include "UsbLink.h"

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

// Asks the programmer for a key until a key of the right type is on it. onState is told about
// every answer without a usable key. The stop flag is checked before every request.
KeyWait waitForKey(UsbLink& link, LinkHandle handle, const std::atomic_bool& stop,
                   const std::function<void(KeyState)>& onState);

} // namespace DallasTransfer
