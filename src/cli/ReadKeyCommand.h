#pragma once

#include "cli/DeviceCommand.h"

// Waits for a Dallas audit key on the programmer, reads it and writes it as a key audit file.
class ReadKeyCommand : public DeviceCommand
{
public:
    ReadKeyCommand();

protected:
    int run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex) override;
};
