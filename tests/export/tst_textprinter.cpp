/*
 * Checks TextPrinter, which lays out an HTML body between optional header and footer bands and
 * prints it or exports it to PDF. The slots cover the default and limited settings, the body and
 * band rectangles in device units, token substitution in band text, where words land in exported
 * PDFs, the page order for copies and collation, and the default paper by country. The PDFs are
 * read back with the pdfInfo, pdfText and pageWords helpers. findWord gives a word's box, and
 * threePageBody gives a body with two forced page breaks.
 */
#include "export/TextPrinter.h"

#include "ToolOutput.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr double pointsPerMm = 72.0 / 25.4;

// Returns the first word with exactly this text. If none has it, the result has an empty text and
// -1 coordinates, so callers test yMin >= 0 or an empty text.
PdfWord findWord(const QVector<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words) {
        if (w.text == text)
            return w;
    }
    return {QString(), -1, -1, -1, -1};
}

// Two paragraphs with a page break after them give three pages: BODYSTART and part0 on page 1,
// part1 on page 2, BODYEND on page 3.
QString threePageBody()
{
    QString html = "<p>BODYSTART</p>";
    for (int i = 0; i < 2; ++i)
        html += QString("<p style=\"page-break-after: always;\">part%1</p>").arg(i);
    return html + "<p>BODYEND</p>";
}

} // namespace

class TestTextPrinter : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void setters_data();
    void setters();
    void geometry();
    void bandTokens();
    void bandsOnPages();
    void textAsWritten();
    void bandsPlacement_data();
    void bandsPlacement();
    void givenDocument();
    void pageSequence_data();
    void pageSequence();
    void defaultPageSize_data();
    void defaultPageSize();
    void unwritablePdf();
};

void TestTextPrinter::defaults()
{
    // The defaults are 5 mm margins and spacing, no header band and a 0.5 footer rule, portrait,
    // and the paper chosen for the system's country.
    TextPrinter printer;
    QCOMPARE(printer.leftMargin(), 5.0);
    QCOMPARE(printer.bottomMargin(), 5.0);
    QCOMPARE(printer.spacing(), 5.0);
    QCOMPARE(printer.headerSize(), 0.0);
    QCOMPARE(printer.footerRule(), 0.5);
    QCOMPARE(printer.orientation(), QPageLayout::Portrait);
    QCOMPARE(printer.pageSize(), TextPrinter::defaultPageSize(QLocale::system().country()));
    // fullPage means QPrinter applies no margins of its own, so TextPrinter's margins are measured
    // from the paper edge.
    QVERIFY(printer.printer()->fullPage());
}

// Negative values become 0 and zero is kept. A value far too large for the paper, 1e7 mm, does not
// keep the old value: it comes back as 0.
void TestTextPrinter::setters_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("left accepted") << "left" << 12.5 << 12.5;
    QTest::newRow("left zero") << "left" << 0.0 << 0.0;
    QTest::newRow("left negative") << "left" << -3.0 << 0.0;
    QTest::newRow("left too wide") << "left" << 1e7 << 0.0;
    QTest::newRow("top accepted") << "top" << 11.0 << 11.0;
    QTest::newRow("top negative") << "top" << -1.0 << 0.0;
    QTest::newRow("all accepted") << "margins" << 12.0 << 12.0;
    QTest::newRow("all too large") << "margins" << 1e7 << 0.0;
    QTest::newRow("spacing negative") << "spacing" << -5.0 << 0.0;
    QTest::newRow("header accepted") << "header" << 7.0 << 7.0;
    QTest::newRow("header too tall") << "header" << 1e7 << 0.0;
    QTest::newRow("rule negative") << "rule" << -2.0 << 0.0;
    QTest::newRow("rule accepted") << "rule" << 1.5 << 1.5;
}

void TestTextPrinter::setters()
{
    QFETCH(QString, setting);
    QFETCH(double, value);
    QFETCH(double, expected);
    TextPrinter printer;
    // The setting string picks the setter, and any other value falls through to the footer rule,
    // which the "rule" rows use.
    if (setting == "left") {
        printer.setLeftMargin(value);
        QCOMPARE(printer.leftMargin(), expected);
    } else if (setting == "top") {
        printer.setTopMargin(value);
        QCOMPARE(printer.topMargin(), expected);
    } else if (setting == "margins") {
        // setMargins sets all four sides at once, and all four must show the same accepted or
        // refused value.
        printer.setMargins(value);
        QCOMPARE(printer.leftMargin(), expected);
        QCOMPARE(printer.rightMargin(), expected);
        QCOMPARE(printer.topMargin(), expected);
        QCOMPARE(printer.bottomMargin(), expected);
    } else if (setting == "spacing") {
        printer.setSpacing(value);
        QCOMPARE(printer.spacing(), expected);
    } else if (setting == "header") {
        printer.setHeaderSize(value);
        QCOMPARE(printer.headerSize(), expected);
    } else {
        printer.setFooterRule(value);
        QCOMPARE(printer.footerRule(), expected);
    }
}

void TestTextPrinter::geometry()
{
    TextPrinter printer;
    printer.setPageSize(QPageSize::A4);
    printer.setOrientation(QPageLayout::Landscape);
    printer.setMargins(10.0);
    printer.setTopMargin(20.0);
    printer.setHeaderSize(7.0);
    printer.setFooterSize(8.0);
    printer.setSpacing(4.0);
    const QPrinter* device = printer.printer();
    const double dpi = device->logicalDpiY();
    // 0.039370147 inches per millimetre times the dots per inch gives device units per millimetre;
    // at 72 dpi that is about 2.83.
    const double unit = 0.039370147 * dpi; // device units per millimetre
    const QRectF paper = printer.paperRect(device);
    QVERIFY(paper.width() > paper.height());
    // A4 landscape must be 297 mm wide, within half a millimetre.
    QVERIFY(qAbs(paper.width() / unit - 297.0) < 0.5);

    const QRectF body = printer.contentRect(device);
    QVERIFY(qAbs(body.x() - 10 * unit) < 1e-6);
    // The body starts below the 20 mm top margin, the 7 mm header and 4 mm of spacing: 31 mm.
    QVERIFY(qAbs(body.y() - (20 + 7 + 4) * unit) < 1e-6);
    // The width loses the 10 mm left and right margins.
    QVERIFY(qAbs(body.width() - (paper.width() - 20 * unit)) < 1e-6);
    // The height loses 20 + 10 mm of margins, 7 + 4 mm for the header and its spacing, and 8 + 4
    // mm for the footer and its spacing: 53 mm, leaving 157 mm of the 210 mm A4 height.
    QVERIFY(qAbs(body.height() - (paper.height() - (20 + 10 + 7 + 4 + 8 + 4) * unit)) < 1e-6);

    // The header band shares the body's left edge and sits directly under the top margin.
    const QRectF header = printer.headerRect(device);
    QCOMPARE(header.x(), body.x());
    QVERIFY(qAbs(header.y() - 20 * unit) < 1e-6);
    QVERIFY(qAbs(header.height() - 7 * unit) < 1e-6);
    const QRectF footer = printer.footerRect(device);
    QVERIFY(qAbs(footer.bottom() - (paper.height() - 10 * unit)) < 1e-6);
    QVERIFY(qAbs(footer.height() - 8 * unit) < 1e-6);
    // The footer starts one spacing below the body's bottom and ends at the bottom margin.
    QVERIFY(qAbs(footer.top() - 4 * unit - body.bottom()) < 1e-6);

    // A zero-sized band drops its spacing as well, so the body then runs from margin to margin.
    printer.setHeaderSize(0);
    printer.setFooterSize(0);
    QVERIFY(qAbs(printer.contentRect(device).y() - 20 * unit) < 1e-6);
    QVERIFY(qAbs(printer.contentRect(device).bottom() - (paper.height() - 10 * unit)) < 1e-6);
}

void TestTextPrinter::bandTokens()
{
    TextPrinter printer;
    const QDate today = QDate::currentDate();
    // Tokens are case sensitive: &PAGE; stays as written. &date; uses Qt::TextDate until a format
    // is set.
    QCOMPARE(printer.bandText("&page;/&total; &date; &PAGE;", 2, 5),
             QString("2/5 %1 &PAGE;").arg(today.toString(Qt::TextDate)));
    printer.setDateFormat("yyyy-MM-dd");
    // Every occurrence of a token is replaced, not only the first.
    QCOMPARE(printer.bandText("&date;&date;", 1, 1),
             today.toString("yyyy-MM-dd") + today.toString("yyyy-MM-dd"));
}

void TestTextPrinter::bandsOnPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bands.pdf");
    TextPrinter printer;
    printer.setHeaderSize(10);
    printer.setHeaderText("<p>HEAD&page;</p>");
    printer.setFooterSize(10);
    printer.setFooterText("<p>FOOT&page;of&total;</p>");
    printer.setHtml(threePageBody());
    QVERIFY(printer.exportPdf(nullptr, path));
    // Two forced breaks give exactly three pages, with the bands repeated on each.
    QCOMPARE(pdfInfo(path, "Pages"), QString("3"));
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(path, page);
        QVERIFY2(text.contains(QString("HEAD%1").arg(page)), qPrintable(text));
        QVERIFY(text.contains(QString("FOOT%1of3").arg(page)));
    }
    // Each page holds its own slice of the body, from its first line to its last, and nothing
    // of its neighbours, not even under the clip where no one sees it but a search does.
    const QStringList slices[] = {{"BODYSTART", "part0"}, {"part1"}, {"BODYEND"}};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(path, page);
        for (int slice = 0; slice < 3; ++slice) {
            for (const QString& word : slices[slice])
                QVERIFY2(text.contains(word) == (slice == page - 1),
                         qPrintable(QString("page %1: %2").arg(page).arg(text)));
        }
    }
}

void TestTextPrinter::textAsWritten()
{
    // Words with "fi" and "fl" are extracted as written, without ligature characters.
    QTemporaryDir dir;
    const QString path = dir.filePath("words.pdf");
    TextPrinter printer;
    printer.setFooterSize(10);
    // The footer text has an "fi" too, so the bands are checked for ligatures as well as the body.
    printer.setFooterText("<p>profile.pdf</p>");
    printer.setHtml("<p style=\"font-family: Tahoma,Arial,Calibri;\">Configuration modificada "
                    "flow</p>");
    QVERIFY(printer.exportPdf(nullptr, path));
    const QString text = pdfText(path);
    for (const char* word : {"Configuration", "modificada", "flow", "profile.pdf"})
        QVERIFY2(text.contains(QLatin1String(word)), qPrintable(text));
    // U+FB01 and U+FB02 are the Unicode fi and fl ligature characters.
    QVERIFY(!text.contains(QChar(0xFB01)) && !text.contains(QChar(0xFB02)));
}

void TestTextPrinter::bandsPlacement_data()
{
    QTest::addColumn<double>("headerSize");
    QTest::addColumn<double>("footerSize");
    QTest::newRow("both bands") << 12.0 << 9.0;
    QTest::newRow("no bands") << 0.0 << 0.0;
}

void TestTextPrinter::bandsPlacement()
{
    QFETCH(double, headerSize);
    QFETCH(double, footerSize);
    // A4 portrait with 15 mm margins and 5 mm spacing; the page height of 297 mm is about 841.9
    // points.
    const double margin = 15.0;
    const double spacing = 5.0;
    QTemporaryDir dir;
    const QString path = dir.filePath("placement.pdf");
    TextPrinter printer;
    printer.setPageSize(QPageSize::A4);
    printer.setMargins(margin);
    printer.setSpacing(spacing);
    printer.setHeaderSize(headerSize);
    printer.setHeaderText("<p>HEADWORD</p>");
    printer.setFooterSize(footerSize);
    printer.setFooterText("<p>FOOTWORD</p>");
    printer.setHtml("<p>BODYWORD</p>");
    QVERIFY(printer.exportPdf(nullptr, path));

    const QVector<PdfWord> words = pageWords(path, 1);
    const double pageHeight = 297.0 * pointsPerMm;
    const double tolerance = 1.0;
    const PdfWord body = findWord(words, "BODYWORD");
    QVERIFY(body.yMin >= 0);
    // The word's left edge is within 3 points of the 15 mm margin, about 42.5 points.
    QVERIFY(qAbs(body.xMin - margin * pointsPerMm) < 3.0);
    // With a 12 mm header the body starts at 15 + 12 + 5 = 32 mm, about 90.7 points; without one
    // it starts at 15 mm, about 42.5 points.
    const double bodyTop = (margin + (headerSize > 0 ? headerSize + spacing : 0)) * pointsPerMm;
    // The word may start up to 1 point above the body top and less than 6 points below it, which
    // leaves room for the line's leading.
    QVERIFY2(body.yMin >= bodyTop - tolerance && body.yMin < bodyTop + 6,
             qPrintable(QString::number(body.yMin)));

    const PdfWord head = findWord(words, "HEADWORD");
    const PdfWord foot = findWord(words, "FOOTWORD");
    // Both bands are zero together in the data. A band set to zero draws nothing, even though its
    // text is set.
    if (headerSize == 0) {
        QVERIFY(head.text.isEmpty());
        QVERIFY(foot.text.isEmpty());
        return;
    }
    // The header sits at the bottom of its band, the footer at the top of its band.
    const double headerBottom = (margin + headerSize) * pointsPerMm;
    QVERIFY2(head.yMax <= headerBottom + tolerance && head.yMax > headerBottom - 6,
             qPrintable(QString::number(head.yMax)));
    // The footer band starts at 297 - (15 + 9) = 273 mm, about 773.9 points from the top.
    const double footerTop = pageHeight - (margin + footerSize) * pointsPerMm;
    QVERIFY2(foot.yMin >= footerTop - tolerance && foot.yMin < footerTop + 6,
             qPrintable(QString::number(foot.yMin)));
    QVERIFY(qAbs(head.xMin - margin * pointsPerMm) < 3.0);
}

void TestTextPrinter::givenDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.pdf");
    QTextDocument document;
    document.setHtml("<p>GIVEN</p>");
    TextPrinter printer;
    printer.setHtml("<p>STORED</p>");
    // A document passed to exportPdf is printed in place of the stored HTML for that export only.
    QVERIFY(printer.exportPdf(&document, path));
    const QString text = pdfText(path);
    QVERIFY(text.contains("GIVEN"));
    QVERIFY(!text.contains("STORED"));
    printer.print(printer.printer()); // no document outside an output operation: nothing
    // The given document is left with its own text after both the export and the print call.
    QVERIFY(document.toPlainText() == "GIVEN");
}

void TestTextPrinter::pageSequence_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("lastFirst");
    QTest::addColumn<QVector<int>>("pages");
    // Collated copies repeat the whole range, uncollated copies repeat each page, lastFirst runs
    // the range backwards, and a first page after the last gives no pages.
    QTest::newRow("plain") << 1 << 3 << 1 << false << false << QVector<int>{1, 2, 3};
    QTest::newRow("collated") << 1 << 3 << 2 << true << false << QVector<int>{1, 2, 3, 1, 2, 3};
    QTest::newRow("uncollated") << 1 << 3 << 2 << false << false << QVector<int>{1, 1, 2, 2, 3, 3};
    QTest::newRow("last first") << 2 << 4 << 1 << true << true << QVector<int>{4, 3, 2};
    QTest::newRow("empty range") << 3 << 2 << 1 << true << false << QVector<int>{};
}

void TestTextPrinter::pageSequence()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, lastFirst);
    QFETCH(QVector<int>, pages);
    QCOMPARE(TextPrinter::pageSequence(first, last, copies, collate, lastFirst), pages);
}

void TestTextPrinter::defaultPageSize_data()
{
    QTest::addColumn<QLocale::Country>("country");
    QTest::addColumn<int>("size");
    // Letter is used for the United States, its outlying islands, Canada and an unknown country;
    // the other countries sampled get A4.
    QTest::newRow("any") << QLocale::AnyCountry << int(QPageSize::Letter);
    QTest::newRow("US") << QLocale::UnitedStates << int(QPageSize::Letter);
    QTest::newRow("Canada") << QLocale::Canada << int(QPageSize::Letter);
    QTest::newRow("US islands") << QLocale::UnitedStatesMinorOutlyingIslands
                                << int(QPageSize::Letter);
    QTest::newRow("Italy") << QLocale::Italy << int(QPageSize::A4);
    QTest::newRow("Spain") << QLocale::Spain << int(QPageSize::A4);
}

void TestTextPrinter::defaultPageSize()
{
    QFETCH(QLocale::Country, country);
    QFETCH(int, size);
    // The data stores the page size as an int, so the result is cast before comparing.
    QCOMPARE(int(TextPrinter::defaultPageSize(country)), size);
}

void TestTextPrinter::unwritablePdf()
{
    QTemporaryDir dir;
    TextPrinter printer;
    printer.setHtml("<p>x</p>");
    // A missing parent directory is not created; the export reports failure.
    QVERIFY(!printer.exportPdf(nullptr, dir.filePath("missing/x.pdf")));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestTextPrinter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textprinter.moc"
