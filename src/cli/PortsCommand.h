#pragma once

#include "cli/Command.h"

// Lists the interfaces as the program's interface list shows them, one per line.
class PortsCommand : public Command
{
public:
    PortsCommand();

protected:
    int perform(const QCommandLineParser& parser) override;
};
