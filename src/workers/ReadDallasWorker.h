#pragma once

#include "RawBlocks.h"
#include "StopFlag.h"
#include "UsbLink.h"

#include <QObject>
#include <QString>

// Reads a Dallas audit key, block by block, into the key image buffer through the programmer.
class ReadDallasWorker : public QObject
{
    Q_OBJECT

public:
    // The bridge and the image buffer must outlive the worker. blockCount is limited to what the
    // buffer holds.
    ReadDallasWorker(BridgeBackend& bridge, DallasImageBuffer* dallasImage, int blockCount,
                     UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival);

    StopFlag stopFlag() const { return m_stop; }
    int blockCount() const { return m_blockCount; }

signals:
    void updateProgress(int progress);
    void setProgress(bool set);
    void finished();
    void ErrorCritical(QString message);
    void ErrorInformation(QString message, bool done = false);
    void SetText(QString message, bool isError);

public slots:
    void doWork();
    void stopWork();

private:
    BridgeBackend* m_bridge;
    DallasImageBuffer* m_dallasImage;
    int m_blockCount;
    UsbLink::ReadMode m_readMode;
    StopFlag m_stop = makeStopFlag();
};
