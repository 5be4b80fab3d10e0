#pragma once

// Runs corvatex-devsim for a test: starts it on a pty link in a private temporary folder, waits
// for its READY line, and stops it (SIGTERM) when the object goes.
//
//   DevsimProcess sim;
//   QVERIFY2(sim.start("keypad", {"--speed", "10", "--bad-crc", "1"}), sim.error());
//   qputenv("CORVATEX_PORTS", sim.linkPath().toLocal8Bit());   // or sim.exportPorts()
//   const int index = sim.deviceIndex();                      // its place in the device list
//   ... run the link code or a worker against it ...
//   QVERIFY(!sim.log().contains("REQ 01"));                   // requests it received, in hex
//
// The simulator logs every request (REQ), answer (ANS) and unanswered request (NOANS).

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class DevsimProcess
{
public:
    DevsimProcess();
    ~DevsimProcess();

    // device: "keypad" or "programmer"; --link and --log are added. Waits up to timeoutMs for
    // the READY line.
    bool start(const QString& device, const QStringList& args, int timeoutMs = 10000);
    void stop();
    // Stops the simulator and starts it again on the same link path: the cable pulled and
    // plugged back in. The log starts afresh.
    bool replug(const QString& device, const QStringList& args, int timeoutMs = 10000);

    QString linkPath() const { return m_dir.filePath(m_name); }
    // How the interface list names this simulator: its link's file name.
    QString interfaceName() const { return m_name; }
    QString slavePath() const { return m_slave; }
    QString logPath() const { return m_dir.filePath(m_name + QStringLiteral(".log")); }
    QString dirPath() const { return m_dir.path(); }
    QByteArray log() const;
    // The keypad requests in the log that fetch events: ReadRecord of the first event and
    // NextEvent.
    int eventRequests() const;
    QString error() const { return m_error; }

    // Sets CORVATEX_PORTS to this simulator's link (and the given ones after it).
    void exportPorts(const QStringList& more = {}) const;
    // Index of this simulator in UsbLink's device list, -1 when it is not there.
    int deviceIndex() const;

    static QString executable();

private:
    bool launch(const QString& device, const QStringList& args, int timeoutMs);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_name;
    QString m_slave;
    QString m_error;
    static int s_counter;
};
