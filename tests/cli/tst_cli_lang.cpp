/*
 * Runs corvatex-audit-cli on a stored lock audit file from the test data folder and checks that
 * its output follows the language chosen by --lang or, without it, by the integer Language value
 * in the tool's settings file. runCli writes that value, when given, into a fresh settings file
 * under a temporary XDG data home, then starts the tool with TZ set to UTC; it can also start
 * another copy of the program. events compares whole event listings, and infoIsComplete compares
 * the info output line by line with the English one. The last two tests cover an unknown language
 * code and a copy of the tool with no translation catalogues.
 */
#include "audit/IniSettings.h"
#include "support/TestHome.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// corvatex-audit-cli in the three languages: --lang, or the stored "Language" without it.
class TestCliLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void events_data();
    void events();
    void infoIsComplete_data();
    void infoIsComplete();
    void invalidLanguage();
    void missingCatalogueIsSilent();

private:
    struct Result
    {
        // Stays -1, with empty output, when the tool times out or does not exit normally.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    // storedLanguage, when valid, is written as Language before the run; program defaults to the
    // built tool.
    Result runCli(const QStringList& arguments, const QVariant& storedLanguage = QVariant(),
                  const QString& program = QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"));

    QTemporaryDir m_dir;
    // An absolute path, so runCli needs no working directory.
    const QString m_file = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
};

void TestCliLanguage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // Every test reads this file; a failure here stops the run before any test uses a missing
    // file.
    QVERIFY(QFile::exists(m_file));
}

TestCliLanguage::Result TestCliLanguage::runCli(const QStringList& arguments,
                                                const QVariant& storedLanguage,
                                                const QString& program)
{
    // The tool reads its settings under XDG_DATA_HOME: a folder of our own.
    const QString dataHome = m_dir.filePath(QStringLiteral("data"));
    const QString iniPath = TestHome::toolSettingsFile(dataHome);
    // Removed on every call so a stored language never carries over to the next run.
    QFile::remove(iniPath);
    if (storedLanguage.isValid())
        IniSettings(iniPath).setValue(QStringLiteral("Language"), storedLanguage);

    QProcess process;
    QProcessEnvironment env = TestHome::toolEnvironment(dataHome);
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void TestCliLanguage::events_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QByteArray>("out");

    // The three listings hold the same three events and differ only in wording; dates, user
    // numbers and event IDs are shared.
    const QByteArray italian("#,Dispositivo,Data,Data con ora legale,Utente,Evento,ID evento\n"
                             "1,Serratura,15/06/2021 10.20.30,15/06/2021 10.20.30,Utente 01,"
                             "Catenaccio aperto,5\n"
                             "2,Serratura,14/06/2021 09.00.00,14/06/2021 09.00.00,Utente 02,"
                             "Codice valido,1\n"
                             "3,Serratura,13/06/2021 08.30.15,13/06/2021 08.30.15,,"
                             "Serratura installata/rimossa,3\n");
    const QByteArray spanish(
        "#,Dispositivo,Fecha,Fecha con horario de verano,Usuario,Evento,ID de evento\n"
        "1,Cerradura,15/06/2021 10.20.30,15/06/2021 10.20.30,Usuario 01,Cerrojo abierto,5\n"
        "2,Cerradura,14/06/2021 09.00.00,14/06/2021 09.00.00,Usuario 02,Código válido,1\n"
        "3,Cerradura,13/06/2021 08.30.15,13/06/2021 08.30.15,,Cerradura instalada/retirada,3\n");
    const QByteArray english("#,Device,Date,Date with DST,User,Event,Event ID\n"
                             "1,Lock,15/06/2021 10.20.30,15/06/2021 10.20.30,User 01,Bolt open,5\n"
                             "2,Lock,14/06/2021 09.00.00,14/06/2021 09.00.00,User 02,Valid code,1\n"
                             "3,Lock,13/06/2021 08.30.15,13/06/2021 08.30.15,,"
                             "Lock installed/removed,3\n");

    // --lang alone, with no settings file present.
    QTest::newRow("--lang it") << QStringList{"--lang", "it"} << QVariant() << italian;
    QTest::newRow("--lang es") << QStringList{"--lang", "es"} << QVariant() << spanish;
    // --lang wins over a stored value, whatever that value selects.
    QTest::newRow("--lang en over stored Italian")
        << QStringList{"--lang", "en"} << QVariant(0) << english;
    QTest::newRow("--lang it over stored Spanish")
        << QStringList{"--lang", "it"} << QVariant(2) << italian;
    // Stored 0 gives Italian and 2 gives Spanish; 5 and a missing value both fall back to English.
    QTest::newRow("stored 0: Italian") << QStringList{} << QVariant(0) << italian;
    QTest::newRow("stored 2: Spanish") << QStringList{} << QVariant(2) << spanish;
    QTest::newRow("stored 5: English") << QStringList{} << QVariant(5) << english;
    QTest::newRow("nothing stored: English") << QStringList{} << QVariant() << english;
}

void TestCliLanguage::events()
{
    QFETCH(QStringList, options);
    QFETCH(QVariant, stored);
    QFETCH(QByteArray, out);
    // Options go between the command and the file name.
    const Result result = runCli(QStringList{"events"} + options + QStringList{m_file}, stored);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, out);
}

void TestCliLanguage::infoIsComplete_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lockName");
    QTest::addColumn<QString>("bolt");
    QTest::newRow("italian") << "it"
                             << "Nome serratura:"
                             << "Uscita contatto catenaccio";
    QTest::newRow("spanish") << "es"
                             << "Nombre de la cerradura:"
                             << "Salida de contacto de cerrojo";
}

// Line by line against the English view: every caption and every worded value is translated;
// numbers, dates, names and the date format stay as they are.
void TestCliLanguage::infoIsComplete()
{
    QFETCH(QString, language);
    QFETCH(QString, lockName);
    QFETCH(QString, bolt);
    const Result english = runCli({"info", "--lang", "en", m_file});
    const Result translated = runCli({"info", "--lang", language, m_file});
    QCOMPARE(english.exitCode, 0);
    QCOMPARE(translated.exitCode, 0);
    // Empty lines are dropped so both lists hold only caption,value lines.
    const QStringList en = QString::fromUtf8(english.out).split('\n', Qt::SkipEmptyParts);
    const QStringList tr = QString::fromUtf8(translated.out).split('\n', Qt::SkipEmptyParts);
    // An equal line count lets line i of each view be paired as the same field.
    QCOMPARE(tr.size(), en.size());
    QVERIFY(en.size() >= 20);
    // The lock name is data and stays LOCK01 in every language.
    QVERIFY(tr.contains(lockName + QStringLiteral(",LOCK01")));
    // The leading comma anchors the match to the start of a value; exactly one line must show the
    // translated bolt setting.
    QCOMPARE(tr.filter(QLatin1Char(',') + bolt).size(), 1);

    // Two lowercase letters in a row mark a value as words; plain numbers and dates have none.
    const QRegularExpression worded(QStringLiteral("[a-z]{2}"));
    for (int i = 0; i < en.size(); ++i) {
        const QString enCaption = en.at(i).section(',', 0, 0);
        const QString enValue = en.at(i).section(',', 1);
        const QString trCaption = tr.at(i).section(',', 0, 0);
        const QString trValue = tr.at(i).section(',', 1);
        // ERC: is the one caption left the same in every language.
        if (enCaption != QLatin1String("ERC:"))
            QVERIFY2(trCaption != enCaption, qPrintable(tr.at(i)));
        const bool sameWord = enValue == QLatin1String("No"); // "No" in both languages
        // Worded values must change, except No and the date format pattern; any other value, such
        // as a number or a date, must be identical.
        if (worded.match(enValue).hasMatch() && !sameWord && enValue != QLatin1String("dd/mm/yyyy"))
            QVERIFY2(trValue != enValue, qPrintable(tr.at(i)));
        else
            QCOMPARE(trValue, enValue);
    }
}

void TestCliLanguage::invalidLanguage()
{
    // fr is none of it, es and en: exit code 2 and nothing on standard output.
    const Result result = runCli({"events", "--lang", "fr", m_file});
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, QByteArray("Invalid value for --lang: fr\n"));
}

// A copy of the tool in a folder without catalogues prints English, and says nothing about it.
void TestCliLanguage::missingCatalogueIsSilent()
{
    // The copy sits in a folder of its own, so it finds no catalogues beside it.
    const QString program = m_dir.filePath(QStringLiteral("alone/corvatex-audit-cli"));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("alone"))));
    QVERIFY(QFile::copy(QStringLiteral(CORVATEX_BIN_DIR "/corvatex-audit-cli"), program));
    // Reference output from the built tool in English.
    const Result english = runCli({"events", "--lang", "en", m_file});
    const Result result = runCli({"events", "--lang", "it", m_file}, QVariant(), program);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.out, english.out);
    // Also checks for real English output, so two empty runs cannot pass by matching each other.
    QVERIFY(result.out.startsWith("#,Device,"));
}

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "tst_cli_lang.moc"
