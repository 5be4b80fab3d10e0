/*
 * Prints each name that a fresh UsbLink's enumerateDevices returns, one per line on standard
 * output, and always reports Success; the parser is not consulted.
 */
#include "cli/PortsCommand.h"

#include "cli/TextOutput.h"
#include "link/UsbLink.h"

#include <QCommandLineParser>

PortsCommand::PortsCommand()
{
    name = QStringLiteral("ports");
    description = QStringLiteral("List the interfaces, one per line, as the program shows them.");
}

int PortsCommand::perform(const QCommandLineParser& parser)
{
    Q_UNUSED(parser)
    const QStringList names = UsbLink().enumerateDevices();
    for (const QString& entry : names)
        outputStream() << entry << '\n';
    return Success;
}
