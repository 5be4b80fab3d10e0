#pragma once

#include "cli/DeviceCommand.h"

// Downloads the lock's users log through the keypad and prints its table as CSV.
class UsersLogCommand : public DeviceCommand
{
public:
    UsersLogCommand();

protected:
    int run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex) override;
};
