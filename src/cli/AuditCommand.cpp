/*
 * Runs the part shared by every command that prints an audit. It reads the display settings and
 * lets --date-format, --hour-format and --audit-type override them. It checks the optional --dst
 * list, then loads and decodes the file. Last, it hands the store to the subclass's writeAudit,
 * whose return value becomes the exit code.
 */
#include "cli/AuditCommand.h"

#include "audit/DstCorrection.h"
#include "cli/AuditLoading.h"
#include "cli/CliLanguage.h"
#include "cli/TextOutput.h"

#include <QCommandLineParser>

#include <memory>
#include <optional>

namespace {

const QString auditTypeOption = QStringLiteral("audit-type");
const QString dstOption = QStringLiteral("dst");

} // namespace

AuditCommand::AuditCommand()
{
    options << displayFormatOptions()
            << QCommandLineOption(auditTypeOption,
                                  QStringLiteral("0: full audit, 1: simple audit "
                                                 "(default: the \"AuditType\" setting)."),
                                  QStringLiteral("N"))
            << QCommandLineOption(
                   dstOption,
                   QStringLiteral("Apply the daylight-saving correction before printing. The "
                                  "eight panel list indexes (0-based) in the order From, "
                                  "FromDay, FromMonth, To, ToDay, ToMonth, AddSub, Hours; for "
                                  "example 4,0,2,4,0,9,0,2."),
                   QStringLiteral("LIST"))
            << CliLanguage::option();
    positionalArguments << PositionalArgument{QStringLiteral("file"),
                                              QStringLiteral("Audit file (.caud) to read."),
                                              QStringLiteral("FILE.caud")};
}

int AuditCommand::perform(const QCommandLineParser& parser)
{

    DisplaySettings settings = DisplaySettings::read();
    // Binds each option name to the settings field it overrides, so one loop parses all three; an
    // absent option keeps the stored setting, and a non-integer stops with UsageError before any
    // file is opened.
    const struct
    {
        const QString& option;
        int& value;
    } overrides[] = {{dateFormatOption, settings.dateFormat},
                     {hourFormatOption, settings.hourFormat},
                     {auditTypeOption, settings.auditType}};
    for (const auto& o : overrides) {
        if (!intOption(parser, o.option, o.value))
            return UsageError;
    }

    std::optional<DstPanelIndexes> dst;
    if (parser.isSet(dstOption)) {
        // An empty result means the list was refused, which becomes a usage error here, before any
        // file is read.
        dst = dstIndexesFromOption(parser.value(dstOption));
        if (!dst) {
            errorStream() << QStringLiteral("Invalid value for --%1: %2\n")
                                 .arg(dstOption, parser.value(dstOption));
            return UsageError;
        }
    }

    // loadAuditFile resets and fills this store; its warnings are printed even when loading
    // succeeds, and a failed status is turned into the command's exit code by exitCodeFor.
    auto store = std::make_unique<AuditStore>();
    const AuditLoadResult result =
        loadAuditFile(parser.positionalArguments().first(), *store, settings.auditType);
    for (const QString& warning : result.warnings)
        errorStream() << warning << '\n';
    if (result.status != AuditLoadResult::Loaded) {
        errorStream() << result.error << '\n';
        return exitCodeFor(result.status);
    }

    // The correction works on the already decoded store and runs only when --dst was given.
    if (dst)
        applyDaylightSaving(*store, dstRuleFromIndexes(*dst));

    // m_parser is set only around writeAudit, so parser() is non-null just while a subclass
    // prints; it is cleared afterwards because it points at the caller's parser.
    m_parser = &parser;
    const int written = writeAudit(*store, settings, outputStream());
    m_parser = nullptr;
    return written;
}
