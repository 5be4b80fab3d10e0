#pragma once

#include "RawBlocks.h"
#include "StopFlag.h"
#include "UsbLink.h"

#include <QObject>
#include <QString>

// Downloads the lock's users log (104 records of 8 bytes) through the keypad.
class UsersLogWorker : public QObject
{
    Q_OBJECT

public:
    // The bridge, the buffer and the success flag must outlive the worker. readMode: the
    // caller's "LinkWaitFullWindow" choice.
    UsersLogWorker(BridgeBackend& bridge, int deviceIndex, UsersLogBuffer* usersLogBuffer,
                   bool* success, UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival);

    StopFlag stopFlag() const { return m_stop; }

signals:
    void updateProgress(int progress);
    void setProgress(bool set);
    void finished();
    void ErrorCritical(QString message);
    void ErrorInformation(QString message);

public slots:
    void doWork();
    void stopWork();

private:
    bool stopped() const { return m_stop->load(); }

    BridgeBackend* m_bridge;
    int m_deviceIndex;
    UsersLogBuffer* m_usersLogBuffer;
    bool* m_success;
    UsbLink::ReadMode m_readMode;
    StopFlag m_stop = makeStopFlag();
};
