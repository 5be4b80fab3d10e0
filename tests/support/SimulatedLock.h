#pragma once

// A keypad with a lock behind it, answering on the scripted bridge's virtual clock, with the
// faults of a bad line: the request lost before the lock, the answer lost, cut, late, sent twice,
// split in two bursts or with one bit flipped. The lock's read pointer, on an answer that did not
// arrive whole, is kept or moved (two kinds of lock). The workers and the event read run
// against it in-process, without real time.
//
//   SimulatedLock lock(SimulatedLock::content(40, 7));
//   lock.pointer = SimulatedLock::Pointer::Moved;
//   lock.faultAt = [](int n) { return n % 7 == 0 ? SimulatedLock::Fault::Cut : ...None; };
//   DownloadAuditWorker worker(lock, 0, ...);

#include "support/FakeBridge.h"

#include <QByteArray>
#include <QVector>

#include <array>
#include <functional>

class SimulatedLock : public FakeBridge
{
public:
    enum class Pointer
    {
        Kept,  // an answer that did not go out whole (lost, cut, garbled) leaves the pointer
        Moved, // every request the lock answered moves it
    };
    enum class Fault
    {
        None,
        RequestLost, // the request never reaches the lock
        AnswerLost,  // the lock answers, nothing arrives
        Cut,         // the first half of the answer arrives
        Late,        // the answer arrives lateMs after the request
        Doubled,     // the answer arrives, then again doubleGapMs after its end
        Split,       // the answer arrives in two bursts splitGapMs apart
        Flipped,     // one bit of the answer is flipped
    };

    struct Content
    {
        QVector<std::array<quint8, 12>> events; // newest first
        QByteArray status;                      // 5 bytes
        QByteArray config;                      // 64 bytes
        QByteArray identity;                    // 36 bytes (firmware 1.05)
        std::array<quint8, 64> timeChanges{};
        QVector<QByteArray> usersLog; // 104 answers' 10 data bytes, empty: no entry
    };

    // A lock with n events generated from seed, all different.
    static Content content(int events, int seed = 1);

    explicit SimulatedLock(Content content);

    Pointer pointer = Pointer::Kept;
    bool lockCrc = true; // the lock's answers end with a CRC
    double latencyMs = 30;
    int lateMs = 850;
    int doubleGapMs = 44;
    int splitGapMs = 60;
    // The fault of the n-th lock request (1-based), None by default.
    std::function<Fault(int request)> faultAt;
    // After this many lock requests the lock logs one event more (0: never).
    int logEventAfter = 0;

    const Content& lock() const { return m_content; }
    int lockRequests() const { return m_lockRequests; }
    int eventRequests() const { return m_eventRequests; }

    int write(quint32 handle, const quint8* data, int length, int& bytesWritten) override;
    void sleep(int ms) override { line.nowUs += qint64(qMax(0, ms)) * 1000; }

private:
    QByteArray lockAnswer(const QByteArray& frame, bool& movesPointer);

    Content m_content;
    int m_next = 0; // the read pointer
    int m_lockRequests = 0;
    int m_eventRequests = 0;
    bool m_logged = false;
};
