#pragma once

#include <QString>
#include <QTranslator>

class QSettings;

// The interface language: the choice stored under "Language", and the two translators (the
// program's texts, audit_xx.qm, and the toolkit's, qt_xx.qm) of the language loaded last.
// English needs no file: a missing one leaves its translator out and the source texts show.
class LanguageSwitch
{
public:
    // The values stored under "Language".
    enum Language
    {
        Italian = 0,
        English = 1,
        Spanish = 2,
    };

    // "it", "en" or "es".
    static QString code(Language language);
    // The stored choice; English for a missing value or any other than these three.
    static Language stored(const QSettings& settings);
    static void store(QSettings& settings, Language language);

    // Makes code ("it", "en" or "es") the language of the texts: the default locale and both
    // translators. Nothing when it already is.
    void load(const QString& code);
    // The code loaded last; empty before the first load.
    QString current() const { return m_current; }

    // Takes translator out of the application, loads fileName and installs it again when that
    // worked; false when no file could be loaded.
    static bool switchTranslator(QTranslator& translator, const QString& fileName);

    // Where audit_xx.qm and qt_xx.qm are looked for: the executable's folder unless a test
    // points elsewhere (an empty string restores the default).
    static void setTranslationsDir(const QString& dir);
    static QString translationsDir();

private:
    QString m_current;
    QTranslator m_appTranslator;
    QTranslator m_qtTranslator;
};
