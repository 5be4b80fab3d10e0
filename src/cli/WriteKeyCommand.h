#pragma once

#include "cli/DeviceCommand.h"

// Writes the blank audit image onto a Dallas key, after a confirmation unless --yes.
class WriteKeyCommand : public DeviceCommand
{
public:
    WriteKeyCommand();

protected:
    int run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex) override;
};
