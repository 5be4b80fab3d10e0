/*
 * Holds the machinery shared by every command, plus the registry of commands. execute builds a
 * parser from a command's options and positional arguments and stops on errors or --help. It then
 * installs the language and calls the subclass's perform. find looks a command up by name in a
 * list created on first use. intOption and displayFormatOptions serve the commands that print
 * dates.
 */
#include "cli/Command.h"

#include "cli/ArchiveCommand.h"
#include "cli/CliLanguage.h"
#include "cli/DownloadCommand.h"
#include "cli/EventsCommand.h"
#include "cli/ExportCommand.h"
#include "cli/InfoCommand.h"
#include "cli/PortsCommand.h"
#include "cli/ReadKeyCommand.h"
#include "cli/TextOutput.h"
#include "cli/UsersCommand.h"
#include "cli/UsersLogCommand.h"
#include "cli/WriteKeyCommand.h"

#include <QCommandLineParser>
#include <QCoreApplication>

Command::~Command() = default;

int Command::execute(const QStringList& arguments)
{
    int exitCode = Success;
    // A null parser means parse already printed the help or an error; exitCode tells which,
    // Success for --help.
    const auto parser = parse(arguments, exitCode);
    if (!parser)
        return exitCode;
    if (!CliLanguage::apply(*parser, options))
        return UsageError;
    return perform(*parser);
}

QSharedPointer<QCommandLineParser> Command::parse(const QStringList& arguments, int& exitCode) const
{
    auto parser = QSharedPointer<QCommandLineParser>::create();
    parser->setApplicationDescription(description);
    // Single-dash words such as -lang are read as long options, not as groups of one-letter flags.
    parser->setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const PositionalArgument& argument : positionalArguments)
        parser->addPositionalArgument(argument.name, argument.description, argument.syntax);
    for (const QCommandLineOption& option : options)
        parser->addOption(option);
    const QCommandLineOption help = parser->addHelpOption();

    exitCode = Success;
    if (!parser->parse(arguments)) {
        errorStream() << parser->errorText() << "\n\n" << helpText(*parser);
        exitCode = UsageError;
        return {};
    }
    if (parser->isSet(help)) {
        outputStream() << helpText(*parser);
        return {};
    }
    const int given = parser->positionalArguments().size();
    const int expected = positionalArguments.size();
    // With openEndedArguments only a lower bound holds, since the last argument may be absent or
    // repeated: with three declared arguments, two or more pass; otherwise the count must match
    // exactly.
    if (openEndedArguments ? given < expected - 1 : given != expected) {
        errorStream() << helpText(*parser);
        exitCode = UsageError;
        return {};
    }
    return parser;
}

QString Command::helpText(const QCommandLineParser& parser) const
{
    // The parser's usage line names the program by its path; name it and the command instead.
    QStringList usage{QCoreApplication::applicationName(), name, QStringLiteral("[options]")};
    for (const PositionalArgument& argument : positionalArguments)
        usage << argument.syntax;
    // section(..., 1) drops the parser's own first line, its usage line naming the program's path,
    // and keeps everything after it.
    const QString rest = parser.helpText().section(QLatin1Char('\n'), 1);
    return QStringLiteral("Usage: ") + usage.join(QLatin1Char(' ')) + QLatin1Char('\n') + rest;
}

// The list is built once, on the first call, and the same instances are returned for the rest of
// the run.
const QList<QSharedPointer<Command>>& Command::commands()
{
    // A new command is one class and one line here.
    // clang-format off
    static const QList<QSharedPointer<Command>> all{
        QSharedPointer<EventsCommand>::create(),
        QSharedPointer<InfoCommand>::create(),
        QSharedPointer<UsersCommand>::create(),
        QSharedPointer<ExportCommand>::create(),
        QSharedPointer<PortsCommand>::create(),
        QSharedPointer<DownloadCommand>::create(),
        QSharedPointer<UsersLogCommand>::create(),
        QSharedPointer<ReadKeyCommand>::create(),
        QSharedPointer<WriteKeyCommand>::create(),
        QSharedPointer<ArchiveCommand>::create(),
    };
    // clang-format on
    return all;
}

// Linear search by exact, case-sensitive name; an empty pointer when no command matches.
QSharedPointer<Command> Command::find(const QString& name)
{
    for (const QSharedPointer<Command>& command : commands()) {
        if (command->name == name)
            return command;
    }
    return {};
}

const QString Command::dateFormatOption = QStringLiteral("date-format");
const QString Command::hourFormatOption = QStringLiteral("hour-format");

QList<QCommandLineOption> Command::displayFormatOptions()
{
    return {QCommandLineOption(dateFormatOption,
                               QStringLiteral("0: day/month/year, 1: month/day/year "
                                              "(default: the \"DateFormat\" setting)."),
                               QStringLiteral("N")),
            QCommandLineOption(hourFormatOption,
                               QStringLiteral("0: 24-hour clock, 1: 12-hour clock with AM/PM "
                                              "(default: the \"HourFormat\" setting)."),
                               QStringLiteral("N"))};
}

bool Command::intOption(const QCommandLineParser& parser, const QString& option, int& value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int parsed = parser.value(option).toInt(&ok);
    // On a bad value the target is left untouched; for example --date-format=x prints "Invalid
    // value for --date-format: x" and returns false.
    if (ok)
        value = parsed;
    else
        errorStream()
            << QStringLiteral("Invalid value for --%1: %2\n").arg(option, parser.value(option));
    return ok;
}
