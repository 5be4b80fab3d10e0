/*
 * Entry point of the command-line tool: it installs a message filter, picks a GUI or core
 * application depending on whether the command may lay out a PDF, then dispatches the first
 * argument to a registered Command. run handles no arguments, help and --version itself and passes
 * the command its own arguments, starting with the command name. Both output streams are flushed
 * before the exit code is returned.
 */
#include "cli/Command.h"
#include "cli/TextOutput.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

QString programHelp()
{
    QString text = QStringLiteral("Usage: %1 COMMAND [options] ARGUMENTS\n"
                                  "Reads Corvatex Audit files (.caud) and prints them as CSV.\n\n"
                                  "Commands:\n")
                       .arg(QCoreApplication::applicationName());
    for (const auto& command : Command::commands())
        text += QStringLiteral("  %1  %2\n").arg(command->name, -10).arg(command->description);
    text += QStringLiteral("\nRun '%1 COMMAND --help' for the options of a command.\n")
                .arg(QCoreApplication::applicationName());
    return text;
}

int run(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        errorStream() << programHelp();
        return Command::UsageError;
    }
    const QString commandName = arguments.at(1);
    if (commandName == QLatin1String("--help") || commandName == QLatin1String("-h") ||
        commandName == QLatin1String("help")) {
        outputStream() << programHelp();
        return Command::Success;
    }
    if (commandName == QLatin1String("--version")) {
        outputStream() << CORVATEX_VERSION << '\n';
        return Command::Success;
    }
    const auto command = Command::find(commandName);
    if (!command) {
        errorStream() << QStringLiteral("Unknown command: %1\n\n").arg(commandName)
                      << programHelp();
        return Command::UsageError;
    }
    // mid(1) drops the program path, so the command sees its own name as its first argument.
    return command->execute(arguments.mid(1));
}

} // namespace

int main(int argc, char** argv)
{
    // A GUI application without a session warns about its runtime folder; that is no news to
    // someone exporting an audit from a shell.
    static const QtMessageHandler defaultHandler = qInstallMessageHandler(nullptr);
    // The first install, with nullptr, only fetches the previous handler, kept static so this
    // captureless lambda can forward every other message to it.
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths:")))
                return;
            defaultHandler(type, context, text);
        });
    // Laying out the PDF report needs fonts, hence a GUI application without a screen.
    bool needsGui = argc > 1 && qstrcmp(argv[1], "export") == 0;
    if (argc > 1 && qstrcmp(argv[1], "users-log") == 0) {
        // users-log needs the GUI only with --pdf, given as a separate argument or in the
        // --pdf=OUT form.
        for (int i = 2; i < argc; ++i)
            needsGui =
                needsGui || qstrcmp(argv[i], "--pdf") == 0 || qstrncmp(argv[i], "--pdf=", 6) == 0;
    }
    // A platform already set in the environment is kept; otherwise the offscreen platform avoids
    // needing a display.
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (needsGui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const int exitCode = run(QCoreApplication::arguments());
    outputStream().flush();
    errorStream().flush();
    return exitCode;
}
