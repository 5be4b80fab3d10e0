#pragma once

#include "link/BridgeBackend.h"
#include "link/UsbLink.h"
#include "workers/StopFlag.h"

#include <QObject>
#include <QString>

// What every worker shares: the bridge it is handed, the read mode, the stop flag, the signals
// its dialog or command listens to, and the one way out of a run. A run only decides how it
// ended; doWork() then closes the link, reports the one message and emits finished().
class LinkWorker : public QObject
{
    Q_OBJECT

public:
    StopFlag stopFlag() const { return m_stop; }
    BridgeBackend& bridge() const { return *m_bridge; }

    // For the callers that start workers (the window's dialogs, the command-line tool): the read
    // mode the "LinkWaitFullWindow" setting asks for (1: wait out every read window). A worker
    // itself reads no setting; it is handed this.
    static UsbLink::ReadMode linkReadMode();
    // The failure of a run whose bridge failed under way (unplugged, or a port error), instead
    // of the message the run itself ended with.
    static QString disconnectedText();

signals:
    void updateProgress(int progress);
    void setProgress(bool set);
    void finished();
    void ErrorCritical(QString message);
    // done: the message is the final "Done" of a run that succeeded.
    void ErrorInformation(QString message, bool done = false);
    void SetText(QString message, bool isError);

public slots:
    void doWork();
    void stopWork();

protected:
    struct Outcome
    {
        enum Kind
        {
            Succeeded,
            Failed, // message holds the one critical text
            Stopped // asked to stop: no message
        };
        Kind kind = Stopped;
        QString message;

        static Outcome success() { return {Succeeded, QString()}; }
        static Outcome failure(const QString& message) { return {Failed, message}; }
        static Outcome stop() { return {Stopped, QString()}; }
    };

    // success (may be nullptr) is set false when a run starts and true when it succeeds.
    LinkWorker(BridgeBackend& bridge, UsbLink::ReadMode readMode, bool* success);

    // The operation. It opens the link into handle and never closes it: doWork() does.
    virtual Outcome run(UsbLink& link, LinkHandle& handle) = 0;
    // The message a success reports, or nothing.
    virtual QString doneText() const = 0;

    bool stopped() const { return m_stop->load(); }

    const StopFlag m_stop = makeStopFlag();

private:
    BridgeBackend* m_bridge;
    UsbLink::ReadMode m_readMode;
    bool* m_success;
};
