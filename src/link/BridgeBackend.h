#pragma once

// The operations of the USB-to-serial bridge that UsbLink is built on. One implementation drives
// serial ports (SerialBridgeBackend); tests plug in a scripted one.
//
//   BridgeBackend& bridge = systemBridgeBackend();
//   quint32 h = 0;
//   if (bridge.open(0, h) == BridgeBackend::Success) ...
//
// Every operation returns a status: Success, ReadTimedOut (read only: the bytes returned are
// valid) or any other value for a failure. Time-outs are process-wide, as in the bridge maker's
// library. A backend of real ports also says where a bridge is (portPath) and why it would not
// open (openFailure), so that callers word their messages without asking the system themselves.

#include <QString>
#include <QtGlobal>

class BridgeBackend
{
public:
    enum Status : int
    {
        Success = 0,
        ReadTimedOut = 13,
        InvalidHandle = 1,
        DeviceNotFound = 2,
        IoError = 4,
        WriteTimedOut = 18,
    };
    // Why the last open() of a bridge failed, as far as the system tells.
    enum class OpenFailure
    {
        NoFailure,     // it opened, or was not tried
        NotFound,      // no such port (or no such bridge in the list)
        AccessDenied,  // the system refuses this user the port
        Busy,          // another program holds it
        NotSerialPort, // the path is there but is no serial port
        Other,
    };

    virtual ~BridgeBackend();

    virtual int deviceCount() = 0;
    virtual QString productDescription(int index) = 0;
    virtual int open(int index, quint32& handle) = 0;
    virtual int close(quint32 handle) = 0;

    // Waits at most the read time-out. With returnEarly false it returns only when maxBytes have
    // arrived or the time-out has passed (the bridge library's behaviour); with returnEarly true
    // it also returns as soon as some bytes have arrived. A time-out of 0 does not wait: it
    // returns what has already arrived.
    virtual int read(quint32 handle, quint8* buffer, int maxBytes, int& bytesReturned,
                     bool returnEarly) = 0;
    // Sends all bytes and waits until they have left (within the write time-out).
    virtual int write(quint32 handle, const quint8* data, int length, int& bytesWritten) = 0;
    virtual int flush(quint32 handle, bool transmit, bool receive) = 0;
    virtual int setTimeouts(int readMs, int writeMs) = 0;
    virtual int setBaudRate(quint32 handle, qint32 baud) = 0;
    // 0x0800: 8 data bits, no parity, 1 stop bit (the only word in use).
    virtual int setLineControl(quint32 handle, quint16 lineControl) = 0;
    // RTS held active, DTR held active or inactive, CTS/DSR/DCD plain inputs, no XON/XOFF.
    virtual int setFlowControl(quint32 handle, bool dtrActive) = 0;

    // A pause between attempts (the keypad wait). Scripted backends pass it on their own clock,
    // so nothing that drives one waits for real.
    virtual void sleep(int ms);
    // The bridge's clock in microseconds (monotonic), for timing answers.
    virtual qint64 nowUs();

    // The path of the port behind a listed bridge; empty when there is none or the backend has
    // no paths (a scripted one).
    virtual QString portPath(int index);
    // Why the last open(index) failed; a backend that cannot tell says Other.
    virtual OpenFailure openFailure(int index);
    // The index of the bridge whose port is at path (a port named on the command line), the path
    // listed after the others first when no bridge has it yet; -1 when the backend takes no
    // paths.
    virtual int addPortPath(const QString& path);
};

// The serial ports of the system as one object for the whole process: its handles and its
// time-outs belong to every link on a real port, and listing the ports (the window's and the
// command-line tool's interface lists) needs no worker. Nothing can replace it: a test hands its
// scripted backend to the link or worker it drives.
BridgeBackend& systemBridgeBackend();
