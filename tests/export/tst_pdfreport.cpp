/*
 * Checks the HTML and PDF that the audit report code builds from a ReportData. sampleData makes
 * rows with or without the DST column. Each slot passes that data to auditReportHtml, to the
 * header and footer builders or to writeAuditReport. The PDF checks read the written file back
 * through pdfInfo, pdfText and pageWords, so they test the rendered pages, not only the markup.
 * main creates a QGuiApplication before running the slots, because text can only be laid out and
 * painted to a PDF once one exists.
 */
#include "ToolOutput.h"
#include "export/PdfReport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one row per event, numbered from 1. Only row 1's event text carries markup, an ampersand,
// a percent sign and a "%1", so the escaping checks know where to look and the other rows read
// "Opening". The DST date is filled only when dstApplied is true. Every configuration value is set
// to "valueN" with N its index, so configurationPairs can tell each pair by its number.
ReportData sampleData(bool dstApplied, int events)
{
    ReportData data;
    data.dstApplied = dstApplied;
    for (int i = 0; i < events; ++i) {
        data.eventRows.append({QString::number(i + 1), "Lock", "03/28/2021 01:59:00",
                               dstApplied ? "03/28/2021 02:59:00" : "", "User 01",
                               i == 0 ? "<b>50% %1</b> & <img src=\"x.png\">" : "Opening", "12"});
    }
    data.userRows = {{"User 01", "Enabled", "Single"}};
    for (int i = 0; i < ReportData::configurationCount; ++i)
        data.configurationValues[std::size_t(i)] = QStringLiteral("value%1").arg(i);
    data.downloadDate = "03/29/2021 10:20:30";
    data.lockName = "LOCK01";
    data.serialNumber = "SN1234";
    return data;
}

} // namespace

class TestPdfReport : public QObject
{
    Q_OBJECT
private slots:
    void eventColumns_data();
    void eventColumns();
    void textsAreEscaped();
    void configurationPairs();
    void footer();
    void report();
    void failure();
    void onlyBandsBesideTheBody();
    void namesAndMarks();
};

// Each title row alternates a width and a title. With DST the Date column shrinks from 18% to 16%
// and Event from 46% to 32% to make room for the 16% DST column, and both layouts add up to 100%.
void TestPdfReport::eventColumns_data()
{
    QTest::addColumn<bool>("dstApplied");
    QTest::addColumn<QStringList>("titleRow");
    QTest::addColumn<int>("cellsPerRow");
    QTest::newRow("seven columns")
        << true
        << QStringList{"4%",  "#",    "8%",  "Device", "16%", "Date",    "16%", "Date with DST",
                       "14%", "User", "32%", "Event",  "10%", "Event ID"}
        << 7;
    QTest::newRow("six columns") << false
                                 << QStringList{"4%",  "#",    "8%",  "Device", "18%", "Date",
                                                "14%", "User", "46%", "Event",  "10%", "Event ID"}
                                 << 6;
}

void TestPdfReport::eventColumns()
{
    QFETCH(bool, dstApplied);
    QFETCH(QStringList, titleRow);
    QFETCH(int, cellsPerRow);
    const QString html = auditReportHtml(sampleData(dstApplied, 2));
    QString expected = "<tr>";
    // Steps two at a time: titleRow[i] is the width and titleRow[i + 1] the title, so 14 entries
    // give the 7 header cells of the DST layout.
    for (int i = 0; i < titleRow.size(); i += 2)
        expected += QString("<td width=\"%1\" align=\"left\"><b>%2</b></td>")
                        .arg(titleRow[i], titleRow[i + 1]);
    // On failure the first 800 characters of the HTML are printed, which is enough to see the
    // table head.
    QVERIFY2(html.contains(expected + "</tr>"), qPrintable(html.left(800)));
    // Row 2 is checked, not row 1, because only the first sample row carries markup as its event
    // text.
    const QString second = dstApplied ? "<tr><td>2</td><td>Lock</td><td>03/28/2021 01:59:00</td>"
                                        "<td>03/28/2021 02:59:00</td><td>User 01</td>"
                                        "<td>Opening</td><td>12</td></tr>"
                                      : "<tr><td>2</td><td>Lock</td><td>03/28/2021 01:59:00</td>"
                                        "<td>User 01</td><td>Opening</td><td>12</td></tr>";
    QVERIFY(html.contains(second));
    // Ties the expected row to the data column: 7 cells with DST, 6 without.
    QCOMPARE(second.count("<td>"), cellsPerRow);
}

void TestPdfReport::textsAreEscaped()
{
    // One event is enough, since only row 1 has markup to escape.
    const QString html = auditReportHtml(sampleData(false, 1));
    // Escaped once, and a "%1" in a text is not taken for a placeholder.
    QVERIFY(html.contains("<td>&lt;b&gt;50% %1&lt;/b&gt; &amp; &lt;img src=&quot;x.png&quot;&gt;"
                          "</td>"));
    // No raw image tag may remain anywhere, so the event text is shown as characters and never
    // rendered as an image.
    QVERIFY(!html.contains("<img"));
    // The footer keeps only the file name part of the path, escaped; the leading '>' in the check
    // shows the cell starts with the name, without the directory.
    const QString footer = auditReportFooterHtml("/tmp/a<b>&page;.pdf", "<i>x</i>");
    QVERIFY(footer.contains(">a&lt;b&gt;&amp;page;.pdf</td>"));
    QVERIFY(footer.contains("&lt;i&gt;x&lt;/i&gt;"));
}

void TestPdfReport::configurationPairs()
{
    // Zero events with DST: the configuration table does not depend on the event rows.
    const QString html = auditReportHtml(sampleData(true, 0));
    const QString cell = "<td width=\"50%\" align=\"left\">";
    // Pairs are laid out in two columns, item i beside item i + 10: value0 beside value10, value7
    // beside value17.
    QVERIFY(html.contains("<tr>" + cell + "Active configuration: value0</td>" + cell +
                          "Bolt open alarm: value10</td></tr>"));
    QVERIFY(html.contains("<tr>" + cell + "Code expiration: value7</td>" + cell +
                          "Manager management: value17</td></tr>"));
    // value9 has no partner, so its row ends with an empty right-hand cell instead of dropping the
    // cell.
    QVERIFY(html.contains("<tr>" + cell + "Closing time: value9</td>" + cell + "</td></tr>"));
    // Counts the rows that open with a half-width cell: 10, one per left-hand item.
    QCOMPARE(html.count("<tr>" + cell), 10);

    // Which lock comes first, with what the audit has.
    ReportData data = sampleData(false, 1);
    // The value carries markup, which must come out escaped in the 70% value cell.
    data.addInformation(QStringLiteral("Lock name:"), QStringLiteral("SAFE<1>"));
    data.addInformation(QStringLiteral("Serial number:"), QString());
    // A date in another layout is shown exactly as the audit gave it.
    data.addInformation(QStringLiteral("Keypad date/time at audit download:"),
                        QStringLiteral("21/03/2021 10.30.00"));
    const QString withInformation = auditReportHtml(data);
    const int information = withInformation.indexOf(QStringLiteral("<h1>Information</h1>"));
    QVERIFY(information >= 0);
    QVERIFY(information < withInformation.indexOf(QStringLiteral("<h1>Audit</h1>")));
    QVERIFY(withInformation.contains(QStringLiteral("Lock name:</td><td width=\"70%\" "
                                                    "align=\"left\">SAFE&lt;1&gt;</td>")));
    QVERIFY(withInformation.contains(QStringLiteral(">21/03/2021 10.30.00</td>")));
    QVERIFY(!withInformation.contains(QStringLiteral("Serial number:")));
    // Without addInformation the Information section is left out entirely.
    QVERIFY(!html.contains(QStringLiteral("<h1>Information</h1>")));
}

void TestPdfReport::footer()
{
    // The tokens stay as written here; the printer replaces &page; and &total; on each page.
    const QString footer = auditReportFooterHtml("out.pdf", "date");
    QVERIFY(footer.contains(">Page &page; of &total;</td>"));
    QVERIFY(auditReportHeaderHtml().contains("<b>Corvatex Audit</b>"));
}

void TestPdfReport::report()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString given = dir.filePath("report");
    // The name is given without an extension, and the file is expected with ".pdf" appended.
    const QString written = given + ".pdf";
    QString error;
    // 120 events with DST are enough to push the events table across several pages, which the
    // page-title loop below needs.
    QVERIFY(writeAuditReport(sampleData(true, 120), given, &error));
    QVERIFY(error.isEmpty());
    QVERIFY(QFile::exists(written));

    // The title joins the lock name, the serial number and the download date.
    QCOMPARE(pdfInfo(written, "Title"), QString("Audit - LOCK01 SN1234 - 03/29/2021 10:20:30"));
    QCOMPARE(pdfInfo(written, "Creator"), QString("Corvatex Audit " CORVATEX_VERSION));
    const int pages = pdfInfo(written, "Pages").toInt();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    // Fields 0 and 2 of the page size are read as width and height, with a separator between them;
    // a width larger than the height means landscape.
    const QStringList size = pdfInfo(written, "Page size").split(' ');
    QVERIFY(size.size() >= 3);
    QVERIFY2(size[0].toDouble() > size[2].toDouble(), "landscape");

    const QString first = pdfText(written, 1);
    QVERIFY(first.contains("Corvatex Audit"));
    // The text layer shows the event text literally, its markup as plain characters.
    QVERIFY(first.contains("<b>50% %1</b> & <img src=\"x.png\">"));
    // The &total; token became the real page count.
    QVERIFY(first.contains(QString("Page 1 of %1").arg(pages)));

    const QString second = pdfText(written, 2);
    QVERIFY(second.contains(QString("Page 2 of %1").arg(pages)));
    QVERIFY(second.contains("03/29/2021 10:20:30"));
    // The file's name, not where it was written.
    QVERIFY(second.contains(" report.pdf "));
    QVERIFY(!second.contains(QDir(dir.path()).dirName()));

    // Every page of the events table starts with its column titles.
    int eventPages = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(written, page);
        // Every event row but the first says "Opening", so a page without it holds no events and
        // is skipped.
        if (!text.contains("Opening"))
            continue;
        ++eventPages;
        QVERIFY2(text.contains("Date with DST") && text.contains("Event ID"), qPrintable(text));
    }
    // At least two pages hold events, so the repeated title row was really tested.
    QVERIFY(eventPages >= 2);

    // Words read as written: no ligature in the text layer.
    const QString last = pdfText(written, pages);
    // The configuration section comes last, on the final page.
    QVERIFY(last.contains("Configuration"));
    QVERIFY(last.contains("Active configuration: value0"));
    QVERIFY(last.contains("Manager management: value17"));
    QVERIFY(last.contains(QString("Page %1 of %1").arg(pages)));
}

void TestPdfReport::onlyBandsBesideTheBody()
{
    // Among these short audits one pushes the next heading onto page 2 (which one depends on
    // the paper): it must not be written, unseen, into page 1's footer band as well.
    constexpr double pointsPerMm = 72.0 / 25.4;
    const QStringList headerWords{"Corvatex", "Audit"};
    const QStringList footerWords{"short.pdf", "Page", "of", "03/29/2021", "10:20:30"};
    QTemporaryDir dir;
    const QString path = dir.filePath("short.pdf");
    // Thirteen lengths, with DST on every even count, so that on either paper one of them
    // overflows page 1 just at a heading.
    for (int events = 0; events <= 12; ++events) {
        ReportData data = sampleData(events % 2 == 0, events);
        data.addInformation("Lock name:", "LOCK01");
        data.addInformation("Serial number:", "SN1234");
        QVERIFY(writeAuditReport(data, path));
        // Field 2 of the page size is taken as the height in points; value(2) yields 0 when the
        // field is missing.
        const double height = pdfInfo(path, "Page size").split(' ').value(2).toDouble();
        // The top margin of 11 mm, the 7 mm header and 5 mm of spacing give 23 mm, about 65.2
        // points; these must match the report's layout.
        const double bodyTop = (11.0 + 7.0 + 5.0) * pointsPerMm;
        // The bottom margin of 12 mm, the 7 mm footer and 5 mm of spacing give 24 mm, about 68.0
        // points above the page's lower edge.
        const double bodyBottom = height - (12.0 + 7.0 + 5.0) * pointsPerMm;
        const int pages = pdfInfo(path, "Pages").toInt();
        for (int page = 1; page <= pages; ++page) {
            for (const PdfWord& word : pageWords(path, page)) {
                const QString where = QString("%1 events, page %2: %3 at %4")
                                          .arg(events)
                                          .arg(page)
                                          .arg(word.text)
                                          .arg(word.yMin);
                // Bare numbers are allowed in the footer band, since the page number and total
                // appear there.
                bool number = false;
                word.text.toInt(&number);
                // A word whose top lies below the body must be a footer word; one whose bottom
                // lies above the body must be a header word.
                if (word.yMin > bodyBottom)
                    QVERIFY2(footerWords.contains(word.text) || number, qPrintable(where));
                if (word.yMax < bodyTop)
                    QVERIFY2(headerWords.contains(word.text), qPrintable(where));
            }
        }
    }
}

void TestPdfReport::failure()
{
    QTemporaryDir dir;
    // A directory named like the output file makes the second export fail even though its parent
    // exists.
    QVERIFY(QDir(dir.path()).mkdir("folder.pdf"));
    QString error;
    // A missing parent directory is not created; the export fails with the fixed message.
    QVERIFY(!writeAuditReport(sampleData(false, 3), dir.filePath("missing/out.pdf"), &error));
    QCOMPARE(error, QString("Unable to export the audit"));
    error.clear();
    QVERIFY(!writeAuditReport(sampleData(false, 3), dir.filePath("folder.pdf"), &error));
    QCOMPARE(error, QString("Unable to export the audit"));
    // Hidden entries are listed too, so no partial or temporary file may be left behind by either
    // failure.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"folder.pdf"});
}

// A GUI application without widgets, as the command-line tool has.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestPdfReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pdfreport.moc" // Names add a column after Event ID (the Event column gives it room); a row that stands out is
// bold on a grey band in every cell, which a grey print keeps.
void TestPdfReport::namesAndMarks()
{
    ReportData data = sampleData(false, 2);
    // Marks row 1 (index 0) with a reason, so only that row should be banded.
    data.standOut = QStringList{"Alarm: tampering"};
    const QString plain = auditReportHtml(data);
    // Without eventNames there is no Name column, not even an empty one.
    QVERIFY(!plain.contains("Name"));
    // The band colour and the bold are put on every cell of the marked row, not only on the row
    // element.
    QVERIFY(plain.contains("<tr><td bgcolor=\"#c8c8c8\"><b>1</b></td><td bgcolor=\"#c8c8c8\"><b>"
                           "Lock</b></td>"));
    QVERIFY(plain.contains("<tr><td>2</td><td>Lock</td><td>03/28/2021 01:59:00</td>"
                           "<td>User 01</td><td>Opening</td><td>12</td></tr>"));

    // One name per row; the ampersand in the second must be escaped in its cell.
    data.eventNames = QStringList{"Anna", "Bob & Co"};
    const QString named = auditReportHtml(data);
    QVERIFY(named.contains("<td width=\"32%\" align=\"left\"><b>Event</b></td>"
                           "<td width=\"10%\" align=\"left\"><b>Event ID</b></td>"
                           "<td width=\"14%\" align=\"left\"><b>Name</b></td></tr>"));
    QVERIFY(named.contains("<td>Opening</td><td>12</td><td>Bob &amp; Co</td></tr>"));
    // Row 1's name cell is banded and bold like the rest of the marked row.
    QVERIFY(named.contains("<td bgcolor=\"#c8c8c8\"><b>Anna</b></td></tr>"));
}
