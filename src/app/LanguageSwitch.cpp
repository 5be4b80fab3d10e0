/*
 * Maps the stored language number to a two-letter code and swaps the program's and the toolkit's
 * translators when that code changes. load records the code, sets the default locale, then reloads
 * both translators through switchTranslator. switchTranslator removes a translator before loading,
 * so a failed load leaves that translator uninstalled. The translations folder can be overridden
 * through a function-local static, which both the loader and translationsDir read.
 */
#include "app/LanguageSwitch.h"

#include "audit/Settings.h"
#include "audit/TranslationFiles.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

namespace {

QString& translationsDirOverride()
{
    // A function-local static, so the override exists on first use and is shared by every
    // LanguageSwitch.
    static QString dir;
    return dir;
}

} // namespace

QString LanguageSwitch::code(Language language)
{
    switch (language) {
    case Italian:
        return QStringLiteral("it");
    case Spanish:
        return QStringLiteral("es");
    case English:
        break;
    }
    return QStringLiteral("en");
}

LanguageSwitch::Language LanguageSwitch::stored(const QSettings& settings)
{
    const int value = readSetting(settings, Setting::language);
    if (value == Italian)
        return Italian;
    if (value == Spanish)
        return Spanish;
    return English;
}

void LanguageSwitch::store(QSettings& settings, Language language)
{
    writeSetting(settings, Setting::language, language);
}

void LanguageSwitch::load(const QString& code)
{
    // Skips a redundant reload. The code is recorded even when no file loads, so a later call with
    // the same code does not try again.
    if (code == m_current)
        return;
    m_current = code;
    QLocale::setDefault(QLocale(code));
    switchTranslator(m_appTranslator, QStringLiteral("audit_%1.qm").arg(code));
    switchTranslator(m_qtTranslator, QStringLiteral("qt_%1.qm").arg(code));
}

bool LanguageSwitch::switchTranslator(QTranslator& translator, const QString& fileName)
{
    QCoreApplication::removeTranslator(&translator);
    // A missing file leaves the translator out, so the English source texts show.
    const bool loaded = loadTranslationFile(translator, fileName, translationsDirOverride());
    if (loaded)
        QCoreApplication::installTranslator(&translator);
    return loaded;
}

void LanguageSwitch::setTranslationsDir(const QString& dir)
{
    translationsDirOverride() = dir;
}

QString LanguageSwitch::translationsDir()
{
    const QString& dir = translationsDirOverride();
    return dir.isEmpty() ? translationSearchDirs().constFirst() : dir;
}
