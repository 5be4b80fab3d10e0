#pragma once

// Serves one device on a pseudo-terminal: PATH becomes a symbolic link to the slave, requests are
// framed from the bytes the program writes, answers go out paced like the real line (10 bits a
// byte at the device's baud rate, after the request's own wire time and the device latency).
// Every delay is divided by the speed factor.

#include "Devices.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>

struct ServerOptions
{
    QString linkPath;
    QString logPath;
    double speed = 1.0;
    int unplugAfter = 0;      // requests; then the device disappears (0: never)
    double splitGapMs = 0;    // answers in two bursts this far apart (0: one burst)
    int splitEvery = 0;       // only every K-th answer split so (0: every one)
    int garbageEvery = 0;     // every K-th answer replaced by as many random bytes (0: never)
    int truncateEvery = 0;    // every K-th answer cut to its first half (0: never)
    int flipEvery = 0;        // every K-th answer with one bit flipped (0: never)
    int loseRequestEvery = 0; // every K-th request lost before it reaches the device (0: never)
    int lateEvery = 0;        // every K-th answer sent lateMs late (0: never)
    double lateMs = 850;
    int doubleEvery = 0; // every K-th answer sent again doubleGapMs after its end (0: never)
    double doubleGapMs = 44;
    quint32 seed = 1; // of the random bytes
};

class PtyServer
{
public:
    PtyServer(Device& device, ServerOptions options);
    ~PtyServer();

    // Creates the pty and the link and prints "READY <slave>". False with a message on stderr.
    bool start();
    // Serves until SIGTERM/SIGINT.
    void run();

private:
    void serveFrame(const QByteArray& frame, double frameEndMs);
    // Sends the bytes paced like the line from startMs (in two bursts gapMs apart when gapMs is
    // above 0); the time the last one has gone out.
    double sendPaced(const QByteArray& bytes, double startMs, double gapMs);
    QByteArray damaged(QByteArray answer);
    static bool every(int k, int n); // n is a multiple of k (k above 0)
    // Why the line as the program set it cannot carry a request to this device; empty when it can.
    QByteArray lineProblem() const;
    void unplug();
    void log(const char* tag, const QByteArray& text);
    double nowMs() const;
    void sleepUntil(double ms) const;
    double byteMs() const;

    Device& m_device;
    ServerOptions m_options;
    int m_master = -1;
    int m_slave = -1; // kept open so the master never sees a hang-up between programs
    QString m_slaveName;
    QFile m_log;
    double m_startMs = 0;
    int m_requests = 0;
    int m_answers = 0;
    QRandomGenerator m_random;
    bool m_unplugged = false;
};

// Installed by main(): SIGTERM/SIGINT end run().
void installStopSignals();
