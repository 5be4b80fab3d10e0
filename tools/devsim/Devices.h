#pragma once

// The devices behind the simulated bridge: the keypad (relaying to the lock) and the Dallas key
// programmer. Each turns one request frame into an answer, or into silence.

#include "LockContent.h"
#include "audit/DallasImage.h"

#include <QByteArray>
#include <QString>

struct Reply
{
    bool answered = false;
    QByteArray bytes;
    double latencyMs = 0; // device time before the first answer byte
    QString note;         // why there is no answer, for the log
};

class Device
{
public:
    virtual ~Device() = default;
    virtual int baud() const = 0;
    // Length of the frame at the start of buf: 0 when more bytes are needed, -1 when the first
    // byte cannot start a frame.
    virtual int frameLength(const QByteArray& buf) const = 0;
    virtual Reply handle(const QByteArray& frame, double nowMs) = 0;
    // The answer to the last request did not go out whole (the line cut, garbled or lost it).
    virtual void answerLost() {}
};

struct KeypadFaults
{
    bool noDownloadMode = false;
    bool silentKeypad = false;
    int badCrcAnswers = 0; // wrong CRC on the first N keypad answers
    bool silentLock = false;
    int silentLockAfter = 0; // the lock falls silent after N lock requests (0: never)
    int dropEvery = 0;       // every K-th lock answer lost (the answer to its repeat is not)
    int lockErrorStatus = 0; // status of the first event read (0: none)
    bool noUsersLog = false;
    // Not a fault: the lock gains this many newer events after each session that read events
    // (seen at the next keypad status request).
    int gainEvents = 0;
    // Not a fault either: the lock logs one event more after this many lock requests.
    int logEventAfter = 0;
    quint32 seed = 1;
    // What the lock does with its read pointer when an answer did not go out whole: keep it
    // (the keypad tells it), or move it as for every request it answered.
    bool pointerMoved = false;
};

class KeypadDevice : public Device
{
public:
    KeypadDevice(const LockContent& lock, const KeypadFaults& faults, double keypadLatencyMs,
                 double relayLatencyMs);
    int baud() const override { return 4800; }
    int frameLength(const QByteArray& buf) const override;
    Reply handle(const QByteArray& frame, double nowMs) override;
    void answerLost() override;

private:
    Reply keypadAnswer(const QByteArray& frame);
    Reply lockAnswer(const QByteArray& frame);
    Reply lockReply(const QByteArray& frame); // the lock's answer itself, without the faults
    static QByteArray withCrc(QByteArray answer);

    LockContent m_lock;
    KeypadFaults m_faults;
    double m_keypadLatency;
    double m_relayLatency;
    int m_keypadAnswers = 0;
    int m_lockRequests = 0;
    bool m_lastDropped = false;
    int m_nextEvent = 0;
    bool m_advanced = false;   // the last request moved on to the next event
    bool m_eventsRead = false; // since the lock last gained events
    int m_visits = 0;
    bool m_logged = false;
};

struct ProgrammerFaults
{
    double noKeyMs = 0; // no key on the programmer for this long after the first presence request
    int keyType = 0x0C; // the type byte of the key presented
    int otherKeyFirst = 0; // the first N presence requests find a key of another type (0x0B)
    int cutBlock = -1;     // the answer to the read of this block is cut short
    int cutLength = 20;    // to this many bytes (a whole one has 35)
};

class ProgrammerDevice : public Device
{
public:
    ProgrammerDevice(const DallasImageBytes& image, const ProgrammerFaults& faults,
                     double latencyMs, QString dumpPath);
    int baud() const override { return 19200; }
    int frameLength(const QByteArray& buf) const override;
    Reply handle(const QByteArray& frame, double nowMs) override;

    bool dump() const; // writes the image to the dump path (if any)

private:
    DallasImageBytes m_image;
    ProgrammerFaults m_faults;
    int m_presenceAnswers = 0;
    double m_firstPresenceMs = -1;
    double m_latency;
    QString m_dumpPath;
};
