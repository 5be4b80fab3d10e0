#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCommandLineParser;

// One command of corvatex-audit-cli. A command names itself, lists its options and positional
// arguments, and runs on the arguments that follow the program name ("events", "FILE", ...).
class Command
{
public:
    // Exit codes shared by every command.
    enum ExitCode
    {
        Success = 0,
        UsageError = 2, // also an unreadable path
        FileNotValid = 3,
        KeyDataError = 4,
        DeviceFailure = 5, // a download or key operation that did not end with "Done"
        ExportFailed = 6,
        ArchiveFailure = 7, // the archive cannot be opened, read or written
    };

    struct PositionalArgument
    {
        QString name;
        QString description;
        QString syntax;
    };

    virtual ~Command();

    // arguments[0] is the command name. Parses them, installs the language of a command that
    // takes --lang (before anything is read, so that every message speaks it), then runs.
    int execute(const QStringList& arguments);

    QString name;
    QString description;
    QList<QCommandLineOption> options;
    QList<PositionalArgument> positionalArguments;
    // The last positional argument may be left out or given any number of times; the command
    // checks the count itself.
    bool openEndedArguments = false;

    // Parses the arguments; on --help prints the help and returns null with exitCode Success,
    // on a usage error prints it and returns null with exitCode UsageError.
    QSharedPointer<QCommandLineParser> parse(const QStringList& arguments, int& exitCode) const;
    // An integer option into value (left alone when the option is absent). False, with the
    // usage message printed, when the value is not an integer.
    static bool intOption(const QCommandLineParser& parser, const QString& option, int& value);
    QString helpText(const QCommandLineParser& parser) const;
    // --date-format and --hour-format, for the commands that print dates.
    static const QString dateFormatOption;
    static const QString hourFormatOption;
    static QList<QCommandLineOption> displayFormatOptions();

    // Every registered command, in the order of the program's help.
    static const QList<QSharedPointer<Command>>& commands();
    static QSharedPointer<Command> find(const QString& name);

protected:
    // The command's work on arguments that parsed, in the language they chose.
    virtual int perform(const QCommandLineParser& parser) = 0;
};
