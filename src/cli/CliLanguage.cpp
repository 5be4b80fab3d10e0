/*
 * Chooses and installs the tool's interface language. apply takes the --lang code or, without it,
 * the stored setting mapped through codeForSetting. install sets the default locale and swaps in
 * the program's and Qt's translation files. It keeps one translator object of each kind and reuses
 * it across calls.
 */
#include "cli/CliLanguage.h"

#include "audit/Settings.h"
#include "audit/TranslationFiles.h"
#include "cli/TextOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {

const QString languageOption = QStringLiteral("lang");

// Owned by the application object, so they outlive every text printed.
QTranslator* appTranslator = nullptr;
QTranslator* qtTranslator = nullptr;

// The first use creates the translator with the application as parent; later calls detach the old
// one first, so a file that fails to load leaves no earlier language installed.
void switchTranslator(QTranslator*& translator, const QString& fileName)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator);
    } else {
        translator = new QTranslator(QCoreApplication::instance());
    }
    if (loadTranslationFile(*translator, fileName))
        QCoreApplication::installTranslator(translator);
}

bool hasLanguageOption(const QList<QCommandLineOption>& options)
{
    for (const QCommandLineOption& option : options) {
        if (option.names().contains(languageOption))
            return true;
    }
    return false;
}

} // namespace

namespace CliLanguage {

QCommandLineOption option()
{
    return QCommandLineOption(languageOption,
                              QStringLiteral("Language of the texts: it, en or es (default: the "
                                             "\"Language\" setting, 0 it, 1 en, 2 es)."),
                              QStringLiteral("LANG"));
}

QString codeForSetting(int stored)
{
    switch (stored) {
    case 0:
        return QStringLiteral("it");
    case 2:
        return QStringLiteral("es");
    default:
        return QStringLiteral("en");
    }
}

void install(const QString& code)
{
    // Without an application object there is nothing to own or receive the translators, so nothing
    // changes.
    if (!QCoreApplication::instance())
        return;
    QLocale::setDefault(QLocale(code));
    switchTranslator(appTranslator, QStringLiteral("audit_%1.qm").arg(code));
    switchTranslator(qtTranslator, QStringLiteral("qt_%1.qm").arg(code));
}

bool apply(const QCommandLineParser& parser, const QList<QCommandLineOption>& options)
{
    // A command whose options lack --lang keeps the current language and never fails here.
    if (!hasLanguageOption(options))
        return true;
    QString code;
    if (parser.isSet(languageOption)) {
        code = parser.value(languageOption);
        if (code != QLatin1String("it") && code != QLatin1String("en") &&
            code != QLatin1String("es")) {
            errorStream()
                << QStringLiteral("Invalid value for --%1: %2\n").arg(languageOption, code);
            return false;
        }
    } else {
        // A stored 2 gives es, 0 gives it, and 1 or any other value gives en.
        code = codeForSetting(readSetting(Setting::language));
    }
    install(code);
    return true;
}

} // namespace CliLanguage
