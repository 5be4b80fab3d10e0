/*
 * Checks the Italian and Spanish translations at three levels. It reads the .ts catalogues in the
 * source tree as XML, requiring every entry to be finished and to keep its source's placeholders,
 * and it runs lupdate on a copy to confirm the catalogues still match the sources. It loads the
 * compiled .qm files from the build directory to check sample texts, the toolkit catalogue and
 * mnemonic letters that are unique and present. Finally, it drives MainWindow's language actions
 * in turn and checks headers, menus and event texts after each switch. The translations directory
 * is set at the start of that last test and cleared at its end.
 */
#include "app/LanguageSwitch.h"
#include "app/MainWindow.h"
#include "app/SettingsDialog.h"
#include "audit/AuditStore.h"
#include "support/EventRecords.h"
#include "support/TestHome.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString sourceDir = QStringLiteral(CORVATEX_SOURCE_DIR);
const QString binDir = QStringLiteral(CORVATEX_BIN_DIR);

// One message of a .ts catalogue, with the context name it was found under.
struct Entry
{
    QString context;
    QString source;
    QString translation;
    // An empty type marks a finished translation; the tests treat any other value as a failure.
    QString type; // the translation's type attribute: "unfinished", "vanished", ...
};

// Reads entries in document order. A <name> sets the current context, a <message> starts an entry,
// and a <translation> completes it and appends it. A message therefore counts only once its
// translation element is read, and it takes whatever source came before. error must not be null.
// It is set when the file cannot be opened, with no entries returned, or on an XML error, in which
// case the entries read so far are still returned.
QVector<Entry> readCatalogue(const QString& path, QString* error)
{
    QVector<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open ") + path;
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            entry = Entry{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // IncludeChildElements gathers the text inside child elements too, so a translation
            // made of several forms is read as one text rather than failing.
            entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            entries << entry;
        }
    }
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return entries;
}

// Collects %N and %LN markers with a single digit and sorts them. This lets a translation reorder
// its arguments: "%2 of %1" and "%1, %2" both give "%1","%2".
QStringList placeholders(const QString& text)
{
    QStringList found;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("%L?\\d")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

QStringList headerTexts(QTableWidget* table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->horizontalHeaderItem(c)->text();
    return texts;
}

QStringList menuTexts(QToolButton* button)
{
    QStringList texts;
    for (QAction* action : button->menu()->actions())
        texts << action->text();
    return texts;
}

// A fresh button box takes its Cancel text from the platform theme through the installed
// translators, so it follows the language in force at the moment it is called.
QString standardCancelText()
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogueFinished_data();
    void catalogueFinished();
    void catalogueMatchesSources_data();
    void catalogueMatchesSources();
    void compiledCatalogues_data();
    void compiledCatalogues();
    void commandMnemonics_data();
    void commandMnemonics();
    void mainWindowFollowsLanguage();

private:
    TestHome m_home;
};

// No translations directory is set here; only mainWindowFollowsLanguage sets one, and it clears it
// again at its end.
void TestTranslations::initTestCase()
{
    // A home of our own, so that no other test program shares the settings file.
    QVERIFY(m_home.enter());
    qunsetenv("CORVATEX_PORTS");
}

void TestTranslations::catalogueFinished_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("italian") << "it";
    QTest::newRow("spanish") << "es";
}

// Every entry has a finished translation that keeps the source's placeholders.
void TestTranslations::catalogueFinished()
{
    QFETCH(QString, language);
    QString error;
    const QVector<Entry> entries = readCatalogue(
        sourceDir + QStringLiteral("/translations/audit_%1.ts").arg(language), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // More than 200 entries shows that the file was parsed as a catalogue, not read as empty.
    QVERIFY(entries.size() > 200);
    for (const Entry& e : entries) {
        // Context and source identify the failing entry in each message.
        const QByteArray where = (e.context + QStringLiteral(": ") + e.source).toUtf8();
        QVERIFY2(e.type.isEmpty(), where + " is " + e.type.toUtf8());
        QVERIFY2(!e.translation.trimmed().isEmpty(), where + " has no translation");
        QVERIFY2(placeholders(e.translation) == placeholders(e.source),
                 where + " loses or adds a placeholder");
    }
}

void TestTranslations::catalogueMatchesSources_data()
{
    catalogueFinished_data();
}

// lupdate over today's sources finds nothing new and nothing gone: a text added without a
// translation, or one removed without updating the catalogue, fails here.
void TestTranslations::catalogueMatchesSources()
{
    QFETCH(QString, language);
    // lupdate writes into the file it is given, so it runs on a copy in a temporary directory and
    // the catalogue in the source tree is left unchanged.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString original = sourceDir + QStringLiteral("/translations/audit_%1.ts").arg(language);
    const QString copy = work.filePath(QStringLiteral("audit_%1.ts").arg(language));
    QVERIFY(QFile::copy(original, copy));

    QProcess lupdate;
    lupdate.setWorkingDirectory(sourceDir);
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(CORVATEX_LUPDATE),
                  {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("src"),
                   QStringLiteral("translations"), QStringLiteral("-ts"), copy});
    // The run may take up to two minutes. A timeout, a crash or a non-zero exit fails with
    // lupdate's merged output as the message.
    QVERIFY(lupdate.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(lupdate.readAll());
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             qPrintable(output));
    // The summary line's first number counts texts found in the sources but missing from the
    // catalogue, and it must be 0. Texts removed from the sources show up below as entries marked
    // with a type.
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("\\((\\d+) new and (\\d+) already existing\\)"))
            .match(output);
    QVERIFY2(found.hasMatch(), qPrintable(output));
    QVERIFY2(found.captured(1) == QLatin1String("0"), qPrintable(output));

    QString error;
    const QVector<Entry> before = readCatalogue(original, &error);
    const QVector<Entry> after = readCatalogue(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const Entry& e : after) {
        QVERIFY2(e.type.isEmpty(),
                 (e.context + QStringLiteral(": ") + e.source + QStringLiteral(" is ") + e.type)
                     .toUtf8());
    }
    // An equal count means lupdate neither added nor dropped any entry.
    QCOMPARE(after.size(), before.size());
}

void TestTranslations::commandMnemonics_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("english") << QString();
    QTest::newRow("italian") << "it";
    QTest::newRow("spanish") << "es";
}

// Every command button has one mnemonic, and no two share a letter, in every language.
void TestTranslations::commandMnemonics()
{
    QFETCH(QString, language);
    QTranslator app;
    // The English row loads nothing, so every translate call returns an empty string and the
    // source text is used as it stands.
    if (!language.isEmpty())
        QVERIFY(app.load(QStringLiteral("audit_%1.qm").arg(language), binDir));
    const char* const sources[] = {"&New",
                                   "&Save...",
                                   "&Open...",
                                   "&Export Audit",
                                   "&Create Dallas\naudit key",
                                   "&Read Dallas\naudit key",
                                   "&Download",
                                   "Arc&hive",
                                   "Se&ttings",
                                   "&Language",
                                   "&About"};
    QSet<QChar> letters;
    for (const char* source : sources) {
        const QString translated = app.translate("MainWindow", source);
        const QString text = translated.isEmpty() ? QString::fromUtf8(source) : translated;
        // Exactly one '&' must be present. A doubled "&&" counts as two and fails, as does a
        // missing marker.
        QCOMPARE(text.count(QLatin1Char('&')), 1);
        const int at = text.indexOf(QLatin1Char('&'));
        QVERIFY2(at + 1 < text.size() && text.at(at + 1).isLetter(), qPrintable(text));
        // Letters are compared in lower case and collected across all eleven commands, so
        // "Se&ttings" takes 't' and any other command using T fails.
        const QChar letter = text.at(at + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(text));
        letters.insert(letter);
    }
}

void TestTranslations::compiledCatalogues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("dayFirst");
    QTest::addColumn<QString>("reedOpened");
    QTest::newRow("italian") << "it"
                             << "&Impostazioni"
                             << "Annulla"
                             << "gg/mm/aaaa"
                             << "Porta aperta (sensore REED)";
    QTest::newRow("spanish") << "es"
                             << "A&justes"
                             << "Cancelar"
                             << "dd/mm/aaaa"
                             << "Puerta abierta (sensor REED)";
}

// The build puts both catalogues of each language beside the executables, and the toolkit's
// catalogue finds the parts it is made of there.
void TestTranslations::compiledCatalogues()
{
    QFETCH(QString, language);
    QFETCH(QString, settings);
    QFETCH(QString, cancel);
    QFETCH(QString, dayFirst);
    QFETCH(QString, reedOpened);
    QTranslator app;
    QVERIFY(app.load(QStringLiteral("audit_%1.qm").arg(language), binDir));
    QCOMPARE(app.translate("MainWindow", "Se&ttings"), settings);
    QCOMPARE(app.translate("MainWindow", "Bolt open").isEmpty(), false);
    QCOMPARE(app.translate("MainWindow", "Door opened (REED sensor)"), reedOpened);
    // The settings dialog's date-format texts go through the catalogue like its other texts.
    QCoreApplication::installTranslator(&app);
    {
        SettingsDialog dialog;
        auto* dayFirstButton = dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonEu"));
        QVERIFY(dayFirstButton);
        QCOMPARE(dayFirstButton->text(), dayFirst);
    }
    // The dialog has been destroyed at the end of the block above. Removing the translator keeps
    // this language out of every test that runs afterwards.
    QCoreApplication::removeTranslator(&app);
    QTranslator toolkit;
    QVERIFY(toolkit.load(QStringLiteral("qt_%1.qm").arg(language), binDir));
    QCOMPARE(toolkit.translate("QPlatformTheme", "Cancel"), cancel);
}

void TestTranslations::mainWindowFollowsLanguage()
{
    LanguageSwitch::setTranslationsDir(binDir);
    MainWindow window;
    // Two records are put into the window's store and shown before any language is switched. The
    // same rows are then checked for their translated texts after each switch.
    AuditStore& store = window.auditStore();
    store.auditFromLock = true;
    putRecord(store, 0, {21, 3, 21, 10, 30, 0}, 5, 7); // Bolt open, User 07
    putRecord(store, 1, {21, 3, 20, 9, 0, 15}, 17, 2); // User installed
    window.showLockAudit();

    auto* events = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    auto* users = window.findChild<QTableWidget*>(QStringLiteral("tableWidget_2"));
    auto* newButton = window.findChild<QToolButton*>(QStringLiteral("buttonNew"));
    auto* language = window.findChild<QToolButton*>(QStringLiteral("btnLanguage"));
    auto* download = window.findChild<QToolButton*>(QStringLiteral("btnDownlad"));
    QVERIFY(events && users && newButton && language && download);
    QCOMPARE(events->rowCount(), 2);
    QCOMPARE(events->item(0, 5)->text(), QStringLiteral("Bolt open"));

    const struct
    {
        const char* action;
        QStringList eventHeaders;
        QStringList userHeaders;
        QString newText;
        QStringList languages;
        QStringList downloads;
        QString boltOpen;
        QString userInstalled;
        QString user7;
        QString cancel;
    } steps[] = {
        {"actionItalian",
         {"#", "Dispositivo", "Data", "Data con ora legale", "Utente", "Evento", "ID evento"},
         {"Utente", "Stato", "Modalità di apertura"},
         "&Nuovo",
         {"Italiano", "English", "Espa\u00f1ol"},
         {"Audit", "Registro utenti"},
         "Catenaccio aperto",
         "Utente installato",
         "Utente 07",
         "Annulla"},
        {"actionSpanish",
         {"#", "Dispositivo", "Fecha", "Fecha con horario de verano", "Usuario", "Evento",
          "ID de evento"},
         {"Usuario", "Estado", "Modo de apertura"},
         "&Nuevo",
         {"Italiano", "English", "Espa\u00f1ol"},
         {"Auditoría", "Registro de usuarios"},
         "Cerrojo abierto",
         "Usuario instalado",
         "Usuario 07",
         "Cancelar"},
        // Back to English: both translators are removed, no English file is needed.
        {"actionEnglish",
         {"#", "Device", "Date", "Date with DST", "User", "Event", "Event ID"},
         {"User", "Status", "Opening mode"},
         "&New",
         {"Italiano", "English", "Espa\u00f1ol"},
         {"Audit", "Users log"},
         "Bolt open",
         "User installed",
         "User 07",
         "Cancel"},
    };
    // The steps run in order, from Italian to Spanish to English. Each step checks that the texts
    // already shown were retranslated in place: the row count stays at 2 and the language action
    // ends up checked.
    for (const auto& step : steps) {
        window.findChild<QAction*>(QString::fromLatin1(step.action))->trigger();
        QCOMPARE(headerTexts(events), step.eventHeaders);
        QCOMPARE(headerTexts(users), step.userHeaders);
        QCOMPARE(newButton->text(), step.newText);
        // The language names are the same in every step; the menu shows each language in its own
        // tongue.
        QCOMPARE(menuTexts(language), step.languages);
        QCOMPARE(menuTexts(download), step.downloads);
        QCOMPARE(events->rowCount(), 2);
        QCOMPARE(events->item(0, 5)->text(), step.boltOpen);
        QCOMPARE(events->item(0, 4)->text(), step.user7);
        QCOMPARE(events->item(1, 5)->text(), step.userInstalled);
        QCOMPARE(standardCancelText(), step.cancel);
        QVERIFY(window.findChild<QAction*>(QString::fromLatin1(step.action))->isChecked());
    }
    // The translations directory is cleared so that no later test finds the compiled catalogues
    // through it.
    LanguageSwitch::setTranslationsDir(QString());
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
