#pragma once

#include "cli/DeviceCommand.h"

// Downloads a lock's audit through the keypad and writes it as an audit file, as Save would
// after the same download in the program.
class DownloadCommand : public DeviceCommand
{
public:
    DownloadCommand();

protected:
    int run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex) override;
};
