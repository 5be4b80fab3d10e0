#pragma once

#include "cli/Command.h"

#include "link/BridgeBackend.h"
#include "link/UsbLink.h"
#include "workers/StopFlag.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class DallasKeyWorker;
class QCommandLineParser;
struct AuditStore;

// A command that talks to a device through a bridge: the keypad with the lock behind it, or the
// Dallas key programmer. --port picks the bridge by its place in the interface list or by the
// path of its serial port; --trace writes every exchange to a file in hex; --wait bounds the wait
// for the keypad or the key (the window waits for ever).
class DeviceCommand : public Command
{
public:
    // Exit code of the device commands beside those of Command (DeviceFailure: the operation
    // failed, its message is on standard error).
    enum DeviceExitCode
    {
        Declined = 1, // the confirmation was answered with no
    };

protected:
    int perform(const QCommandLineParser& parser) final;

    enum class Partner
    {
        Keypad,    // the selected bridge, as the main window's device selection
        Programmer // always bridge 0; --port makes the chosen bridge that bridge 0
    };
    DeviceCommand(Partner partner, bool portRequired);

    // Runs the operation on the bridge with the given index in the interface list, through
    // bridge (the system's serial ports, remapped for the programmer).
    virtual int run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex) = 0;

    // --wait in seconds; 0 waits for ever.
    int waitSeconds() const { return m_waitSeconds; }

    // False (with the message printed) when the audit file cannot be written: its folder is
    // missing or not writable, or the path is not a writable file. Checked before the device is
    // talked to, so an hour's download is not lost at the end.
    static bool outputWritable(const QString& path);
    // Success, or UsageError with the message printed: no -o given, or its place not writable.
    static int checkOutput(const QString& path);

    // Ends a device wait that outlasts --wait by setting the worker's stop flag. The wait runs
    // from construction until passed() (the worker's first percentage).
    class WaitLimit
    {
    public:
        WaitLimit(const StopFlag& stop, int seconds);
        ~WaitLimit();
        WaitLimit(const WaitLimit&) = delete;
        WaitLimit& operator=(const WaitLimit&) = delete;
        void passed();
        bool expired() const { return m_expired; }

    private:
        StopFlag m_stop;
        std::mutex m_mutex;
        std::condition_variable m_wake;
        bool m_waiting = true;
        std::atomic<bool> m_expired{false};
        std::thread m_thread;
    };

    // Writes the audit file Save would write of a decoded audit (labelled with the keypad date,
    // given back in label when asked). ExportFailed when it cannot: the device part is done.
    static int saveShownAudit(const AuditStore& store, const QString& output,
                              QString* label = nullptr);

    // Ctrl-C sets this flag while the operation runs (the worker stops at its next check).
    static void watchInterrupt(const StopFlag& stop);
    static void stopWatchingInterrupt();

    // Prints a worker's texts and percentages to standard error as they change.
    class ProgressPrinter
    {
    public:
        void text(const QString& message);
        void percent(int value, bool determinate);

    private:
        QString m_text;
        int m_percent = -1;
    };

    // Runs a key read or write as the tool shows it: texts and percentages on standard error,
    // the wait for the key limited by --wait, Ctrl-C honoured. True when it ended with "Done";
    // otherwise the reason is printed and false returned.
    bool runKeyWorker(DallasKeyWorker& worker);

private:
    Partner m_partner;
    bool m_portRequired;
    int m_waitSeconds = 120;
};
