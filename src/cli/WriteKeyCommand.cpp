/*
 * Writes a blank audit image onto a Dallas key through the programmer. Unless --yes is given, it
 * asks for confirmation on stderr and reads the answer from stdin, which must be a terminal; then
 * prepareBlankDallasImage fills a fresh store's image and a WriteDallasWorker writes the number of
 * blocks it returned.
 */
#include "cli/WriteKeyCommand.h"

#include "audit/DallasImage.h"
#include "cli/ConsoleEcho.h"
#include "cli/TextOutput.h"
#include "workers/WriteDallasWorker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {
const QString yesOption = QStringLiteral("yes");
} // namespace

WriteKeyCommand::WriteKeyCommand() : DeviceCommand(Partner::Programmer, false)
{
    name = QStringLiteral("write-key");
    description = QStringLiteral("Create a Dallas audit key: write the blank audit image.");
    options << QCommandLineOption({QStringLiteral("y"), yesOption},
                                  QStringLiteral("Do not ask for confirmation."));
}

int WriteKeyCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    Q_UNUSED(deviceIndex) // the programmer is bridge 0
    if (!parser.isSet(yesOption)) {
        // Without a terminal no answer can be typed, so piped input is refused instead of being
        // read as a reply.
        if (!ConsoleEcho::inputIsTerminal()) {
            errorStream() << QStringLiteral("Confirmation needs a terminal; use --yes\n");
            return UsageError;
        }
        errorStream() << QStringLiteral("Warning: this operation will delete all data in Dallas "
                                        "key. Do you want to proceed?")
                      << " [y/N] ";
        errorStream().flush();
        QTextStream in(stdin);
        // Only y or yes, in any letter case and with surrounding spaces, proceeds; an empty line
        // or anything else returns Declined.
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            return Declined;
    }

    auto store = std::make_unique<AuditStore>();
    const int blocks = prepareBlankDallasImage(*store);

    WriteDallasWorker worker(bridge, &store->dallasImage, blocks, LinkWorker::linkReadMode());
    if (!runKeyWorker(worker))
        return DeviceFailure;
    return Success;
}
