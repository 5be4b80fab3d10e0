#include "AuditCommand.h"

#include "AuditLoading.h"
#include "TextOutput.h"

#include <QCommandLineParser>

#include <memory>

namespace {

const QString dateFormatOption = QStringLiteral("date-format");
const QString hourFormatOption = QStringLiteral("hour-format");
const QString auditTypeOption = QStringLiteral("audit-type");

// An option's integer, or the stored setting when the option is absent. False when the value
// is not an integer.
bool settingValue(const QCommandLineParser& parser, const QString& option, int& value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int parsed = parser.value(option).toInt(&ok);
    if (ok)
        value = parsed;
    return ok;
}

} // namespace

AuditCommand::AuditCommand()
{
    options << QCommandLineOption(dateFormatOption,
                                  QStringLiteral("0: day/month/year, 1: month/day/year "
                                                 "(default: the \"DateFormat\" setting)."),
                                  QStringLiteral("N"))
            << QCommandLineOption(hourFormatOption,
                                  QStringLiteral("0: 24-hour clock, 1: 12-hour clock with AM/PM "
                                                 "(default: the \"HourFormat\" setting)."),
                                  QStringLiteral("N"))
            << QCommandLineOption(auditTypeOption,
                                  QStringLiteral("0: full audit, 1: simple audit "
                                                 "(default: the \"AuditType\" setting)."),
                                  QStringLiteral("N"));
    positionalArguments << PositionalArgument{QStringLiteral("file"),
                                              QStringLiteral("Audit file (.caud) to read."),
                                              QStringLiteral("FILE.caud")};
}

int AuditCommand::execute(const QStringList& arguments)
{
    int exitCode = Success;
    const auto parser = parse(arguments, exitCode);
    if (!parser)
        return exitCode;

    DisplaySettings settings = DisplaySettings::read();
    const struct
    {
        const QString& option;
        int& value;
    } overrides[] = {{dateFormatOption, settings.dateFormat},
                     {hourFormatOption, settings.hourFormat},
                     {auditTypeOption, settings.auditType}};
    for (const auto& o : overrides) {
        if (!settingValue(*parser, o.option, o.value)) {
            errorStream() << QStringLiteral("Invalid value for --%1: %2\n")
                                 .arg(o.option, parser->value(o.option));
            return UsageError;
        }
    }

    auto store = std::make_unique<AuditStore>();
    const AuditLoadResult result =
        loadAuditFile(parser->positionalArguments().first(), *store, settings.auditType);
    for (const QString& warning : result.warnings)
        errorStream() << warning << '\n';
    if (result.status != AuditLoadResult::Loaded) {
        errorStream() << result.error << '\n';
        return exitCodeFor(result.status);
    }

    writeAudit(*store, settings, outputStream());
    return Success;
}
