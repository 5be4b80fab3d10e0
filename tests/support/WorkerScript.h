#pragma once

// Answers of the keypad, the lock and the key programmer for worker tests over FakeBridge.

#include "audit/Settings.h"
#include "link/Frames.h"
#include "support/FakeBridge.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>

#include <functional>

namespace WorkerScript {

inline QByteArray withCrc(QByteArray bytes)
{
    bytes.append(char(crc8(reinterpret_cast<const quint8*>(bytes.constData()), bytes.size())));
    return bytes;
}

// Keypad status: 3 header bytes, 12 info bytes (info byte 1 is answer byte 4), CRC.
inline QByteArray keypadAnswer(bool downloadMode = true, bool goodCrc = true)
{
    QByteArray a = QByteArray::fromHex("7E 10 A4");
    for (int i = 0; i < 12; ++i)
        a.append(char(0x30 + i));
    a[4] = char(downloadMode ? 0x81 : 0x01);
    a = withCrc(a);
    if (!goodCrc)
        a[a.size() - 1] = char(a.at(a.size() - 1) ^ 0xFF);
    return a;
}

// Lock answers end with a CRC, as the simulated lock's do; lockWithoutCrc() strips it off for
// the tests of a lock that sends none.
inline QByteArray lockStatusAnswer()
{
    return withCrc(QByteArray::fromHex("01 09 28 0A 0B 0C 0D 0E"));
}

inline QByteArray lockConfigAnswer()
{
    QByteArray a = QByteArray::fromHex("01 44 89");
    for (int i = 0; i < 64; ++i)
        a.append(char(0x40 + i));
    return withCrc(a);
}

// Identity answer: block bytes 2..37 carry serial, name and the version text; bytes 55..158 the
// users-log class characters.
inline QByteArray lockIdentityAnswer(const QByteArray& version = "1.05",
                                     const QByteArray& classes = QByteArray(104, '0'))
{
    QByteArray block = QByteArray::fromHex("00 01 02 03 04 05") + "123456\r\nLOCK01xx" + version;
    block = block.leftJustified(36, ' ');
    QByteArray a = QByteArray::fromHex("01 00") + block;
    a = a.leftJustified(55, '\0');
    return withCrc(a + classes);
}

inline QByteArray eventAnswer(int n)
{
    // 81 43, date 2024-03-05 10:20:n, code, user, two more bytes, then the CRC (not stored).
    QByteArray a = QByteArray::fromHex("81 43 18 03 05 0A 14");
    a.append(char(n)).append(char(0x10 + n)).append(char(n)).append(char(0xA0)).append(char(0xA1));
    return withCrc(a);
}

inline QByteArray timeChangeAnswer(int i)
{
    QByteArray a = QByteArray::fromHex("81 43 18 03 05 0A 14");
    return withCrc(a.append(char(i)).append(char(226)).append(char(i + 1)));
}

inline QByteArray noMoreRecords()
{
    return withCrc(QByteArray::fromHex("81 80 00"));
}

// A status answer of the lock (byte 1 0x16, the status in byte 2).
inline QByteArray statusAnswer(quint8 status)
{
    return withCrc(QByteArray::fromHex("81 16") + char(status));
}

// The same answer from a lock that sends no CRC.
inline QByteArray lockWithoutCrc(const QByteArray& answer)
{
    return answer.left(answer.size() - 1);
}

// Calls onWrite before each request is taken, so that a test can act between exchanges.
struct HookedBridge : FakeBridge
{
    std::function<void(int requestNumber)> onWrite;
    int write(quint32 handle, const quint8* data, int length, int& bytesWritten) override
    {
        if (onWrite)
            onWrite(written.size());
        return FakeBridge::write(handle, data, length, bytesWritten);
    }
};

// The scripted bridge a test hands to the worker or dialog it drives.
struct Script
{
    HookedBridge bridge;

    Script()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Every setting at its default (the read mode of the link, the display formats), whatever
        // an earlier test program left in the same home.
        QFile::remove(settingsFilePath());
    }

    void answer(const QByteArray& bytes) { bridge.answers.append({{5, bytes}}); }
    void silent() { bridge.answers.append(QList<FakeBridge::Burst>()); }
    // One answer per request in order; "-" stands for a request left unanswered.
    void answers(const QList<QByteArray>& list)
    {
        for (const QByteArray& a : list) {
            if (a == "-")
                silent();
            else
                answer(a);
        }
    }

    // Requests written with the given command byte (at the command position of its family).
    int countWritten(int position, quint8 command) const
    {
        int n = 0;
        for (const QByteArray& w : bridge.written)
            n += (w.size() > position && quint8(w.at(position)) == command) ? 1 : 0;
        return n;
    }
    bool linkClosed() const { return bridge.closed.size() >= bridge.opened.size(); }
};

} // namespace WorkerScript
