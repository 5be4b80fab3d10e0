/*
 * Tests the switch that maps the stored Language setting to a language, installs program and
 * toolkit translators from a translations folder, and moves the default locale to match. Loads
 * that should succeed read from the build's binary folder; loads that should find nothing read
 * from an empty temporary folder. The source text "Se&ttings" in the MainWindow context shows
 * which translator is in force. cleanup puts back the default folder and the C locale, because
 * both are process-wide and would otherwise carry into the next test.
 */
#include "app/LanguageSwitch.h"

#include "audit/IniSettings.h"
#include "audit/TranslationFiles.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The build's binary folder, where the compiled translation files are looked for when a load is
// meant to succeed.
const QString binDir = QStringLiteral(CORVATEX_BIN_DIR);

// Translates the same source text the main window's Settings button uses; with no matching
// translator installed it reads "Se&ttings".
QString settingsText()
{
    return QCoreApplication::translate("MainWindow", "Se&ttings");
}

} // namespace

class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void stored_data();
    void stored();
    void store_data();
    void store();
    void load_data();
    void load();
    void sameLanguageIsNotReloaded();
    void switchTranslator_data();
    void switchTranslator();
    void translationsDir();

private:
    QTemporaryDir m_empty;
};

void TestLanguageSwitch::cleanup()
{
    LanguageSwitch::setTranslationsDir(QString());
    QLocale::setDefault(QLocale::c());
}

void TestLanguageSwitch::stored_data()
{
    // Stored values 0, 1 and 2 pick Italian, English and Spanish; a missing key, 5, -1 and the
    // string "it" all fall back to English, so a hand-edited setting still gives a language.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("code");
    QTest::newRow("italian") << QVariant(0) << int(LanguageSwitch::Italian) << "it";
    QTest::newRow("english") << QVariant(1) << int(LanguageSwitch::English) << "en";
    QTest::newRow("spanish") << QVariant(2) << int(LanguageSwitch::Spanish) << "es";
    QTest::newRow("missing") << QVariant() << int(LanguageSwitch::English) << "en";
    QTest::newRow("5") << QVariant(5) << int(LanguageSwitch::English) << "en";
    QTest::newRow("-1") << QVariant(-1) << int(LanguageSwitch::English) << "en";
    QTest::newRow("not a number") << QVariant("it") << int(LanguageSwitch::English) << "en";
}

void TestLanguageSwitch::stored()
{
    QFETCH(QVariant, value);
    QFETCH(int, language);
    QFETCH(QString, code);
    QTemporaryDir dir;
    IniSettings settings(dir.filePath(QStringLiteral("Settings.ini")));
    if (value.isValid())
        settings.setValue(QStringLiteral("Language"), value);
    const LanguageSwitch::Language read = LanguageSwitch::stored(settings);
    QCOMPARE(int(read), language);
    QCOMPARE(LanguageSwitch::code(read), code);
}

void TestLanguageSwitch::store_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("value");
    QTest::newRow("italian") << int(LanguageSwitch::Italian) << 0;
    QTest::newRow("english") << int(LanguageSwitch::English) << 1;
    QTest::newRow("spanish") << int(LanguageSwitch::Spanish) << 2;
}

void TestLanguageSwitch::store()
{
    QFETCH(int, language);
    QFETCH(int, value);
    QTemporaryDir dir;
    IniSettings settings(dir.filePath(QStringLiteral("Settings.ini")));
    // An earlier value of 7 is stored first, so the compare proves store overwrites the key rather
    // than only writing a missing one.
    settings.setValue(QStringLiteral("Language"), 7);
    LanguageSwitch::store(settings, LanguageSwitch::Language(language));
    QCOMPARE(settings.value(QStringLiteral("Language")).toInt(), value);
}

void TestLanguageSwitch::load_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("settings");
    // Each row loads the listed codes in turn and expects the Settings text of the last one.
    QTest::newRow("italian") << true << QStringList{"it"} << "&Impostazioni";
    QTest::newRow("spanish") << true << QStringList{"es"} << "A&justes";
    QTest::newRow("english") << true << QStringList{"en"} << "Se&ttings";
    // Back to English: both translators come out; no English file is needed.
    QTest::newRow("italian, then english") << true << QStringList{"it", "en"} << "Se&ttings";
    QTest::newRow("italian, then spanish") << true << QStringList{"it", "es"} << "A&justes";
    // With no files, the texts stay English, yet the load test still expects current() to report
    // "it" and the default locale to be Italian.
    QTest::newRow("italian without files") << false << QStringList{"it"} << "Se&ttings";
}

// The last language loaded is the one of the texts and of the default locale.
void TestLanguageSwitch::load()
{
    QFETCH(bool, withFiles);
    QFETCH(QStringList, codes);
    QFETCH(QString, settings);
    LanguageSwitch::setTranslationsDir(withFiles ? binDir : m_empty.path());
    {
        LanguageSwitch languages;
        // Nothing is loaded until load is called, so current() starts empty.
        QCOMPARE(languages.current(), QString());
        for (const QString& code : codes)
            languages.load(code);
        QCOMPARE(languages.current(), codes.last());
        // The default locale follows the last code even when no translation file was found.
        QCOMPARE(QLocale().language(), QLocale(codes.last()).language());
        QCOMPARE(settingsText(), settings);
    }
    // Gone with the switch.
    QCOMPARE(settingsText(), QStringLiteral("Se&ttings"));
}

void TestLanguageSwitch::sameLanguageIsNotReloaded()
{
    LanguageSwitch::setTranslationsDir(binDir);
    LanguageSwitch languages;
    // The first load reads the Italian file from the binary folder.
    languages.load(QStringLiteral("it"));
    // Were the files looked for again, none would be found here.
    LanguageSwitch::setTranslationsDir(m_empty.path());
    // A second load of the same code keeps the translator already installed, so the Italian text
    // stays although the folder is now empty.
    languages.load(QStringLiteral("it"));
    QCOMPARE(settingsText(), QStringLiteral("&Impostazioni"));
}

void TestLanguageSwitch::switchTranslator_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("settings");
    // A program file translates the Settings text; the toolkit file loads but has no entry for it;
    // a file that is not there loads nothing.
    QTest::newRow("program") << "audit_es.qm" << true << "A&justes";
    QTest::newRow("toolkit") << "qt_es.qm" << true << "Se&ttings";
    QTest::newRow("missing") << "audit_en.qm" << false << "Se&ttings";
}

void TestLanguageSwitch::switchTranslator()
{
    QFETCH(QString, fileName);
    QFETCH(bool, loaded);
    QFETCH(QString, settings);
    LanguageSwitch::setTranslationsDir(binDir);
    QTranslator translator;
    QCOMPARE(LanguageSwitch::switchTranslator(translator, fileName), loaded);
    // A failed load leaves the translator empty, so isEmpty mirrors the result.
    QCOMPARE(translator.isEmpty(), !loaded);
    QCOMPARE(settingsText(), settings);
    // Installed only when loaded: a second switch to a missing file takes it out again.
    QVERIFY(!LanguageSwitch::switchTranslator(translator, QStringLiteral("audit_xx.qm")));
    QCOMPARE(settingsText(), QStringLiteral("Se&ttings"));
}

// Runs after cleanup has reset the folder with an empty string, so the first compare also shows
// that an empty path means the default, the first of translationSearchDirs().
void TestLanguageSwitch::translationsDir()
{
    QCOMPARE(LanguageSwitch::translationsDir(), translationSearchDirs().constFirst());
    LanguageSwitch::setTranslationsDir(m_empty.path());
    QCOMPARE(LanguageSwitch::translationsDir(), m_empty.path());
}

// Translators and the locale need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
