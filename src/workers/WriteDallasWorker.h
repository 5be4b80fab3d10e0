#pragma once

#include "RawBlocks.h"
#include "StopFlag.h"
#include "UsbLink.h"

#include <QObject>
#include <QString>

// Writes the key image buffer onto a Dallas key, block by block, through the programmer.
class WriteDallasWorker : public QObject
{
    Q_OBJECT

public:
    // The bridge and the image buffer must outlive the worker. blockCount is limited to what the
    // buffer holds.
    WriteDallasWorker(BridgeBackend& bridge, const DallasImageBuffer* dallasImage, int blockCount,
                      UsbLink::ReadMode readMode = UsbLink::ReadMode::ReturnOnArrival);

    StopFlag stopFlag() const { return m_stop; }
    int blockCount() const { return m_blockCount; }

signals:
    void updateProgress(int progress);
    void setProgress(bool set);
    void finished();
    void ErrorCritical(QString message);
    void ErrorInformation(QString message);
    void SetText(QString message, bool isError);

public slots:
    void doWork();
    void stopWork();

private:
    BridgeBackend* m_bridge;
    const DallasImageBuffer* m_dallasImage;
    int m_blockCount;
    UsbLink::ReadMode m_readMode;
    StopFlag m_stop = makeStopFlag();
};
