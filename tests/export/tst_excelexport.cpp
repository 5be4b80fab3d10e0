/*
 * Checks the audit and users-log workbook exports by writing them into a temporary folder and
 * reading each file back through a Python script that prints the workbook as JSON: sheet names,
 * cells with value, type, bold, fill and borders, column widths, hidden columns and print set-up.
 * sampleData builds one ReportData with three event rows, two users, numbered configuration values
 * and information pairs. readBack, sheet, cell and borders pick values out of that JSON.
 * initTestCase writes the sample once into m_book for the tests that only inspect it; the other
 * tests write and read back their own files.
 */
#include "ToolOutput.h"
#include "export/ExcelExport.h"
#include "export/TextPrinter.h"
#include "export/UsersLogReport.h"
#include "export/XlsxDocument.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The second event row holds a formula-like user text and a markup-like event text with a percent
// placeholder, so the tests can see that both come back as plain strings. Only that row is marked
// for daylight saving, which puts its mark in cell E4.
ReportData sampleData(bool dstApplied)
{
    ReportData data;
    data.dstApplied = dstApplied;
    data.eventRows = {
        {"1", "Lock", "03/28/2021 01:59:00", "03/28/2021 03:59:00", "User 01", "Opening", "12"},
        {"2", "Keypad", "03/28/2021 02:10:00", "", "=SUM(A1:A2)", "<b>50% %1</b> & co", "7"},
        {"3", "Lock", "03/27/2021 23:00:00", "03/28/2021 00:00:00", "Manager", "Closing", "3"},
    };
    data.dstMarked = {false, true, false};
    data.userRows = {{"User 01", "Enabled", "Single"}, {"User 02", "Disabled", "Dual"}};
    data.setDefaultCaptions();
    // Each configuration slot gets "value i", so configuration value 17 is expected in the value
    // column of row 19.
    for (int i = 0; i < ReportData::configurationCount; ++i)
        data.configurationValues[std::size_t(i)] = QStringLiteral("value %1").arg(i);
    data.addInformation(QStringLiteral("Lock name:"), QStringLiteral("SAFE01"));
    data.addInformation(QStringLiteral("Serial number:"), QStringLiteral("12345678"));
    data.addInformation(QStringLiteral("Lock version:"), QString()); // left out
    data.addInformation(QStringLiteral("PC date/time at audit download:"),
                        QStringLiteral("Not available"));
    return data;
}

QJsonObject readBack(const QString& path)
{
    // When the script fails, toolOutput returns an empty string, fromJson yields a null document
    // and object() is empty. initTestCase checks for that empty object.
    const QString json = toolOutput(QStringLiteral("/usr/bin/python3"),
                                    {QStringLiteral(EXPORT_TEST_DIR "/xlsx_dump.py"), path});
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// An index past the end gives an undefined value and so an empty object, so chained lookups on a
// missing sheet or cell return empty objects instead of failing.
QJsonObject sheet(const QJsonObject& book, int index)
{
    return book.value("sheets").toArray().at(index).toObject();
}

// A cell absent from the dump comes back as an empty object, which is what the isEmpty checks rely
// on.
QJsonObject cell(const QJsonObject& book, int sheetIndex, const QString& ref)
{
    return sheet(book, sheetIndex).value("cells").toObject().value(ref).toObject();
}

// The script's border array is in the order left, right, top, bottom; a side without a border
// shows as an empty string.
QStringList borders(const QJsonObject& c)
{
    QStringList styles;
    for (const QJsonValue& v : c.value("border").toArray())
        styles << v.toString();
    return styles;
}

} // namespace

class TestExcelExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sheetsAndTexts_data();
    void sheetsAndTexts();
    void printSetUp_data();
    void printSetUp();
    void bordersAndFills_data();
    void bordersAndFills();
    void emptyEventsLeaveUsersUnfilled();
    void usersLogWorkbook();
    void failureKeepsEarlierFile_data();
    void failureKeepsEarlierFile();
    void suffix_data();
    void suffix();
    void cellReferences_data();
    void cellReferences();
    void namesAndMarks_data();
    void namesAndMarks();

private:
    // Holds every workbook these tests write and is removed with the test object.
    QTemporaryDir m_dir;
    QJsonObject m_book; // sampleData(true)
};

void TestExcelExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath("sample.xlsx");
    QString error;
    // A successful write leaves the error text untouched, so it must still be empty.
    QVERIFY(writeAuditWorkbook(sampleData(true), path, &error));
    QVERIFY(error.isEmpty());
    m_book = readBack(path);
    QVERIFY2(!m_book.isEmpty(), "the workbook could not be read back");
}

void TestExcelExport::sheetsAndTexts_data()
{
    QTest::addColumn<bool>("dstApplied");
    QTest::addColumn<double>("widthE");
    // With the correction applied, column E (Date with DST) is 30 wide; without it, E is collapsed
    // to 0 and also listed as hidden.
    QTest::newRow("correction applied") << true << 30.0;
    QTest::newRow("no correction") << false << 0.0;
}

void TestExcelExport::sheetsAndTexts()
{
    QFETCH(bool, dstApplied);
    QFETCH(double, widthE);
    const QString path = m_dir.filePath(dstApplied ? "dst.xlsx" : "plain.xlsx");
    const ReportData data = sampleData(dstApplied);
    QVERIFY(writeAuditWorkbook(data, path));
    const QJsonObject book = readBack(path);

    QCOMPARE(book.value("active").toString(), QString("Audit"));
    QCOMPARE(book.value("sheets").toArray().size(), 4);
    QCOMPARE(sheet(book, 0).value("name").toString(), QString("Audit"));
    QCOMPARE(sheet(book, 1).value("name").toString(), QString("Users"));
    QCOMPARE(sheet(book, 2).value("name").toString(), QString("Configuration"));
    // Which lock: the information pairs that have a value, after the three sheets.
    QCOMPARE(sheet(book, 3).value("name").toString(), QString("Information"));
    // Information rows start at row 2, with captions in B and values in C. The lock version pair
    // has an empty value and is skipped, so the three pairs fill rows 2 to 4 and B5 stays empty.
    const QStringList information[] = {{"Lock name:", "SAFE01"},
                                       {"Serial number:", "12345678"},
                                       {"PC date/time at audit download:", "Not available"}};
    for (int i = 0; i < 3; ++i) {
        const QString row = QString::number(2 + i);
        QCOMPARE(cell(book, 3, "B" + row).value("value").toString(), information[i][0]);
        QCOMPARE(cell(book, 3, "C" + row).value("value").toString(), information[i][1]);
    }
    QVERIFY(cell(book, 3, "B5").isEmpty());

    const QJsonObject audit = sheet(book, 0).value("widths").toObject();
    const QList<QPair<QString, double>> widths = {{"B", 5},  {"C", 30}, {"D", 30}, {"E", widthE},
                                                  {"F", 30}, {"G", 70}, {"H", 15}};
    for (const auto& w : widths)
        QCOMPARE(audit.value(w.first).toDouble(-1), w.second);
    // A collapsed column is hidden too, for the programs that draw a zero width anyway.
    QCOMPARE(sheet(book, 0).value("hidden").toArray(), widthE > 0 ? QJsonArray() : QJsonArray{"E"});
    for (const QString col : {"B", "C", "D"})
        QCOMPARE(sheet(book, 1).value("widths").toObject().value(col).toDouble(), 50.0);
    for (const QString col : {"B", "C"})
        QCOMPARE(sheet(book, 2).value("widths").toObject().value(col).toDouble(), 50.0);

    // Headers sit in row 2 from column B. Event row r goes to sheet row r + 3 and column c to
    // letter 'B' + c; for example r = 1, c = 3 gives E4.
    const QStringList headers = {"#",    "Device", "Date",    "Date with DST",
                                 "User", "Event",  "Event ID"};
    for (int c = 0; c < 7; ++c) {
        const QString col(QChar('B' + c));
        QCOMPARE(cell(book, 0, col + "2").value("value").toString(), headers[c]);
        for (int r = 0; r < data.eventRows.size(); ++r) {
            const QJsonObject value = cell(book, 0, col + QString::number(r + 3));
            // Empty texts leave a formatted blank cell.
            QCOMPARE(value.value("value").toString(), data.eventCell(r, c));
            // Non-empty texts must have the string type "s", so "=SUM(A1:A2)" stays text and is
            // not turned into a formula.
            if (!data.eventCell(r, c).isEmpty())
                QCOMPARE(value.value("type").toString(), QString("s"));
        }
    }
    // Three events fill rows 3 to 5, so B6 must not exist, and column A is left unused.
    QVERIFY(!sheet(book, 0).value("cells").toObject().contains("B6"));
    QVERIFY(!sheet(book, 0).value("cells").toObject().contains("A2"));

    QCOMPARE(cell(book, 1, "B2").value("value").toString(), QString("User"));
    QCOMPARE(cell(book, 1, "C2").value("value").toString(), QString("Status"));
    QCOMPARE(cell(book, 1, "D2").value("value").toString(), QString("Opening mode"));
    QCOMPARE(cell(book, 1, "D4").value("value").toString(), QString("Dual"));

    // Configuration captions go in column B and values in column C, with slot i in row i + 2. Row
    // 20 is checked to be absent past the last slot.
    QCOMPARE(cell(book, 2, "B2").value("value").toString(), QString("Active configuration:"));
    QCOMPARE(cell(book, 2, "C2").value("value").toString(), QString("value 0"));
    QCOMPARE(cell(book, 2, "B19").value("value").toString(), QString("Manager management:"));
    QCOMPARE(cell(book, 2, "C19").value("value").toString(), QString("value 17"));
    QVERIFY(!sheet(book, 2).value("cells").toObject().contains("B20"));
}

void TestExcelExport::printSetUp_data()
{
    QTest::addColumn<int>("sheetIndex");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("titleRows");
    QTest::newRow("Audit") << 0 << "landscape"
                           << "$2:$2";
    QTest::newRow("Users") << 1 << "landscape"
                           << "$2:$2";
    QTest::newRow("Configuration") << 2 << "portrait"
                                   << "";
    QTest::newRow("Information") << 3 << "portrait"
                                 << "";
}

void TestExcelExport::printSetUp()
{
    // Printed one page wide on the locale's paper, the column titles on every page.
    QFETCH(int, sheetIndex);
    QFETCH(QString, orientation);
    QFETCH(QString, titleRows);
    const QJsonObject printing = sheet(m_book, sheetIndex).value("print").toObject();
    QCOMPARE(printing.value("orientation").toString(), orientation);
    QVERIFY(printing.value("fitToPage").toBool());
    QCOMPARE(printing.value("fitToWidth").toInt(), 1);
    QCOMPARE(printing.value("fitToHeight").toInt(), 0); // as many pages down as it takes
    QCOMPARE(printing.value("titleRows").toString(), titleRows);
    const int paper = printing.value("paperSize").toInt();
    // The paper code expected is 9 when the system locale's default page is A4, and 1 otherwise.
    QCOMPARE(paper,
             TextPrinter::defaultPageSize(QLocale::system().country()) == QPageSize::A4 ? 9 : 1);
}

// Fills are ARGB texts: FFFFFFFF is white, FFFFFF00 is the daylight-saving yellow, and an empty
// string means no fill. The first data row below a header has thin left and right sides only,
// while later rows are thin all round.
void TestExcelExport::bordersAndFills_data()
{
    QTest::addColumn<int>("sheetIndex");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QStringList>("border"); // left, right, top, bottom
    QTest::addColumn<QString>("fill");

    const QStringList medium{"medium", "medium", "medium", "medium"};
    const QStringList thin{"thin", "thin", "thin", "thin"};
    const QStringList sides{"thin", "thin", "", ""};
    QTest::newRow("audit header") << 0 << "B2" << medium << "";
    QTest::newRow("first event row") << 0 << "B3" << sides << "FFFFFFFF";
    QTest::newRow("first event, unmarked") << 0 << "E3" << sides << "FFFFFFFF";
    QTest::newRow("later event row") << 0 << "D4" << thin << "FFFFFFFF";
    QTest::newRow("marked correction") << 0 << "E4" << thin << "FFFFFF00";
    QTest::newRow("right of the mark") << 0 << "F4" << thin << "FFFFFFFF";
    QTest::newRow("users header") << 1 << "D2" << medium << "";
    QTest::newRow("first user, B") << 1 << "B3" << sides << "FFFFFFFF";
    // On the Users sheet, the first row's C cell keeps only its right side, and the later rows' D
    // cell has no left side.
    QTest::newRow("first user, C") << 1 << "C3" << QStringList{"", "thin", "", ""} << "FFFFFFFF";
    QTest::newRow("later user, B") << 1 << "B4" << thin << "FFFFFFFF";
    QTest::newRow("later user, D")
        << 1 << "D4" << QStringList{"", "thin", "thin", "thin"} << "FFFFFFFF";
    QTest::newRow("caption") << 2 << "B2" << thin << "FFFFFFFF";
    QTest::newRow("value") << 2 << "C19" << thin << "FFFFFFFF";
}

void TestExcelExport::bordersAndFills()
{
    QFETCH(int, sheetIndex);
    QFETCH(QString, ref);
    QFETCH(QStringList, border);
    QFETCH(QString, fill);
    const QJsonObject c = cell(m_book, sheetIndex, ref);
    QVERIFY2(!c.isEmpty(), qPrintable(ref));
    QCOMPARE(borders(c), border);
    QCOMPARE(c.value("fill").toString(), fill);
}

// With no event rows, the Audit sheet holds only its seven header cells. The Users B3 and
// Configuration C2 cells then have no fill, whereas in m_book they are white; the users' side
// borders remain.
void TestExcelExport::emptyEventsLeaveUsersUnfilled()
{
    ReportData data = sampleData(false);
    data.eventRows.clear();
    data.dstMarked.clear();
    const QString path = m_dir.filePath("empty.xlsx");
    QVERIFY(writeAuditWorkbook(data, path));
    const QJsonObject book = readBack(path);
    QCOMPARE(sheet(book, 0).value("cells").toObject().keys(),
             QStringList({"B2", "C2", "D2", "E2", "F2", "G2", "H2"}));
    QCOMPARE(cell(book, 1, "B3").value("fill").toString(), QString());
    QCOMPARE(borders(cell(book, 1, "B3")), QStringList({"thin", "thin", "", ""}));
    QCOMPARE(cell(book, 2, "C2").value("fill").toString(), QString());
}

void TestExcelExport::usersLogWorkbook()
{
    UsersLogReport report;
    report.titles = QStringList{"User", "Installed by", "Date"};
    report.rows = {{"Manager", "Master", "05/01/2024 10.20.30"}, {"Manager 02", "No log", ""}};
    report.lockName = "LOCK01";
    report.downloadTime = "13/12/2026 16.53.22";
    const QString path = m_dir.filePath("log.xlsx");
    // The path is given without a suffix and the file is expected as log.xlsx, so the default
    // suffix is added here too.
    QVERIFY(writeUsersLogWorkbook(report, m_dir.filePath("log")));
    const QJsonObject book = readBack(path);

    QCOMPARE(book.value("active").toString(), QString("Users log"));
    QCOMPARE(book.value("sheets").toArray().size(), 2);
    QCOMPARE(sheet(book, 0).value("name").toString(), QString("Users log"));
    const QStringList cells[] = {{"B2", "User"},       {"D2", "Date"},
                                 {"B3", "Manager"},    {"D3", "05/01/2024 10.20.30"},
                                 {"B4", "Manager 02"}, {"C4", "No log"}};
    for (const QStringList& c : cells)
        QCOMPARE(cell(book, 0, c[0]).value("value").toString(), c[1]);
    // The audit's table style and print set-up.
    QCOMPARE(borders(cell(book, 0, "C2")), QStringList({"medium", "medium", "medium", "medium"}));
    QCOMPARE(borders(cell(book, 0, "C3")), QStringList({"thin", "thin", "", ""}));
    QCOMPARE(borders(cell(book, 0, "C4")), QStringList({"thin", "thin", "thin", "thin"}));
    const QJsonObject printing = sheet(book, 0).value("print").toObject();
    QCOMPARE(printing.value("orientation").toString(), QString("portrait"));
    QCOMPARE(printing.value("fitToWidth").toInt(), 1);
    QCOMPARE(printing.value("titleRows").toString(), QString("$2:$2"));

    // Which lock and when, only what is known.
    QCOMPARE(sheet(book, 1).value("name").toString(), QString("Information"));
    QCOMPARE(cell(book, 1, "C2").value("value").toString(), QString("LOCK01"));
    QCOMPARE(cell(book, 1, "B3").value("value").toString(),
             QString("PC date/time at users log download:"));
    // The Information sheet of the users log has only the lock name and the download time, in rows
    // 2 and 3, so row 4 stays empty.
    QVERIFY(cell(book, 1, "B4").isEmpty());

    QString error;
    // A target inside a folder that does not exist fails, with the users-log error text.
    QVERIFY(!writeUsersLogWorkbook(report, m_dir.filePath("missing/log.xlsx"), &error));
    QCOMPARE(error, QString("Unable to export the users log"));
}

void TestExcelExport::failureKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << "missing/out.xlsx";
    QTest::newRow("target is a folder") << "folder.xlsx";
    QTest::newRow("no name") << "";
}

void TestExcelExport::failureKeepsEarlierFile()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("folder.xlsx"));
    QString error;
    // An empty target is passed as it stands, because dir.filePath("") would name the folder
    // itself. "folder.xlsx" names the directory made above, not a file.
    QVERIFY(!writeAuditWorkbook(sampleData(true), target.isEmpty() ? target : dir.filePath(target),
                                &error));
    QCOMPARE(error, QString("Unable to export the audit"));
    // Nothing half-written is left beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.xlsx"});
}

void TestExcelExport::suffix_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    QTest::newRow("none") << "audit"
                          << "audit.xlsx";
    QTest::newRow("trailing dot") << "audit."
                                  << "audit.xlsx";
    QTest::newRow("dotted folder") << "v1.2/audit"
                                   << "v1.2/audit.xlsx";
    QTest::newRow("present") << "audit.xlsx"
                             << "audit.xlsx";
    QTest::newRow("other suffix") << "audit.bak"
                                  << "audit.bak";
}

void TestExcelExport::suffix()
{
    QFETCH(QString, given);
    QFETCH(QString, written);
    // The default suffix is added only when the file name has none: a trailing dot still gets
    // "xlsx", a dot in a folder name does not count, and any other suffix is kept as given.
    QCOMPARE(withDefaultSuffix(given, "xlsx"), written);
    QTemporaryDir dir;
    // The folder for the "dotted folder" row must exist before the write.
    QVERIFY(QDir(dir.path()).mkpath("v1.2"));
    QVERIFY(writeAuditWorkbook(sampleData(false), dir.filePath(given)));
    QVERIFY(QFile::exists(dir.filePath(written)));
    // A previous file of the same name is replaced.
    QVERIFY(writeAuditWorkbook(sampleData(false), dir.filePath(given)));
    // The file is read back after the second write, to check that the replacement is itself a
    // complete workbook.
    QCOMPARE(sheet(readBack(dir.filePath(written)), 0).value("name").toString(), QString("Audit"));
}

void TestExcelExport::cellReferences_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column"); // 0: rejected
    QTest::newRow("B2") << "B2" << 2 << 2;
    QTest::newRow("lower case") << "h19" << 19 << 8;
    QTest::newRow("AA10") << "AA10" << 10 << 27;
    QTest::newRow("last") << "XFD1048576" << 1048576 << 16384;
    QTest::newRow("column too far") << "XFE1" << 0 << 0;
    QTest::newRow("row too far") << "A1048577" << 0 << 0;
    QTest::newRow("row 0") << "A0" << 0 << 0;
    QTest::newRow("no row") << "B" << 0 << 0;
    QTest::newRow("no column") << "12" << 0 << 0;
    QTest::newRow("junk") << "B2x" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
}

// Row and column are 1-based and letters may be lower case. AA is 26 + 1 = 27, and XFD1048576 is
// the largest cell accepted; one column or row past it, row 0, a missing part or trailing text are
// all rejected. Document::write must accept and reject exactly the same references as parseCell.
void TestExcelExport::cellReferences()
{
    QFETCH(QString, ref);
    QFETCH(int, row);
    QFETCH(int, column);
    int r = 0;
    int c = 0;
    QCOMPARE(Xlsx::Document::parseCell(ref, &r, &c), column != 0);
    if (column != 0) {
        QCOMPARE(r, row);
        QCOMPARE(c, column);
    }
    Xlsx::Document document;
    QCOMPARE(document.write(ref, "x"), column != 0);
}

void TestExcelExport::namesAndMarks_data()
{
    QTest::addColumn<bool>("names");
    QTest::newRow("lock with names") << true;
    QTest::newRow("lock without names") << false;
}

// Names make one more column after Event ID, only when there are any; what stands out is bold
// on grey in every cell of its row, while the daylight-saving mark keeps its yellow.
void TestExcelExport::namesAndMarks()
{
    QFETCH(bool, names);
    ReportData data = sampleData(true);
    if (names)
        data.eventNames = QStringList{"Anna Rossi", "", "Bob"};
    data.standOut = QStringList{"", "Alarm: wrong codes"};
    const QString path = m_dir.filePath(names ? "names.xlsx" : "nonames.xlsx");
    QVERIFY(writeAuditWorkbook(data, path));
    const QJsonObject book = readBack(path);

    QCOMPARE(cell(book, 0, "H2").value("value").toString(), QString("Event ID"));
    QCOMPARE(cell(book, 0, "I2").value("value").toString(), names ? QString("Name") : QString());
    QCOMPARE(sheet(book, 0).value("cells").toObject().contains("I3"), names);
    if (names) {
        QCOMPARE(cell(book, 0, "I3").value("value").toString(), QString("Anna Rossi"));
        QCOMPARE(cell(book, 0, "I5").value("value").toString(), QString("Bob"));
        QCOMPARE(sheet(book, 0).value("widths").toObject().value("I").toDouble(), 30.0);
    }
    for (const QString col : {"B", "D", "G", "H"}) {
        QCOMPARE(cell(book, 0, col + "4").value("bold").toBool(), true);
        QCOMPARE(cell(book, 0, col + "4").value("fill").toString(), QString("FFC8C8C8"));
        QCOMPARE(cell(book, 0, col + "3").value("bold").toBool(), false);
        QCOMPARE(cell(book, 0, col + "5").value("fill").toString(), QString("FFFFFFFF"));
    }
    QCOMPARE(cell(book, 0, "E4").value("fill").toString(), QString("FFFFFF00"));
    // The other sheets are as they were.
    QCOMPARE(cell(book, 1, "B3").value("bold").toBool(), false);
}

QTEST_GUILESS_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
