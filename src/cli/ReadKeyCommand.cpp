/*
 * Reads a Dallas audit key through the programmer into a fresh AuditStore, decodes it as a key
 * audit and saves it to the file given by --output. The output path is checked before the device
 * is used, the worker fills the store's dallasImage, and every decoding message goes to stderr
 * whether or not decoding succeeds.
 */
#include "cli/ReadKeyCommand.h"

#include "audit/AuditDecoding.h"
#include "audit/Settings.h"
#include "cli/TextOutput.h"
#include "workers/ReadDallasWorker.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <memory>

namespace {
const QString outputOption = QStringLiteral("output");
} // namespace

ReadKeyCommand::ReadKeyCommand() : DeviceCommand(Partner::Programmer, false)
{
    name = QStringLiteral("read-key");
    description = QStringLiteral("Read a Dallas audit key into a key audit file.");
    options << QCommandLineOption({QStringLiteral("o"), outputOption},
                                  QStringLiteral("Audit file to write."),
                                  QStringLiteral("OUT.caud"));
}

int ReadKeyCommand::run(const QCommandLineParser& parser, BridgeBackend& bridge, int deviceIndex)
{
    const QString output = parser.value(outputOption);
    // Checked before the key is read, so a bad path fails without a read; any non-Success code
    // from checkOutput is returned as it is.
    if (const int code = checkOutput(output); code != Success)
        return code;
    Q_UNUSED(deviceIndex) // the programmer is bridge 0

    auto store = std::make_unique<AuditStore>();
    // Reads all DallasImage::blockCount blocks straight into the store's image.
    ReadDallasWorker worker(bridge, &store->dallasImage, DallasImage::blockCount,
                            LinkWorker::linkReadMode());
    if (!runKeyWorker(worker))
        return DeviceFailure;

    // What the main window does after a completed key read.
    store->auditFromLock = false;
    const DallasParseResult parsed = decodeKeyAudit(*store, DisplaySettings::read().auditType);
    for (const DallasMessage& message : parsed.messages)
        errorStream() << message.text << '\n';
    // A failed decode returns KeyDataError after its messages were printed, and nothing is saved.
    if (!parsed.ok)
        return KeyDataError;
    return saveShownAudit(*store, output);
}
