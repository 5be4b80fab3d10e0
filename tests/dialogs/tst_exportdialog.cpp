/*
 * Checks printWithDialog and printAuditReport while the PrintDialog hook answers for the user. The
 * hook sends output to a PDF file and returns whether to print. Each test compares the recorded
 * dialog titles, whether the file appeared and the text found in it.
 */
#include "../export/ToolOutput.h"
#include "dialogs/ExportDialog.h"
#include "export/TextPrinter.h"
#include "gui/PrintDialog.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

class TestExportDialog : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void printDialog_data();
    void printDialog();
    void printAuditReport_data();
    void printAuditReport();
};

void TestExportDialog::cleanup()
{
    PrintDialog::clearHooks();
}

void TestExportDialog::printDialog_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("print");
    QTest::addColumn<QString>("title");
    // An empty caption gives the dialog its default title, Print Document.
    QTest::newRow("cancelled") << QString() << false << "Print Document";
    QTest::newRow("printed to a file") << QString() << true << "Print Document";
    QTest::newRow("own caption") << "Audit report" << true << "Audit report";
}

void TestExportDialog::printDialog()
{
    QFETCH(QString, caption);
    QFETCH(bool, print);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    PrintDialog::clearHooks();
    // The user picks printing to a file, then prints or cancels.
    PrintDialog::setNextAnswer([&](QPrinter* printer) {
        printer->setOutputFileName(path);
        return print;
    });
    TextPrinter printer;
    printer.setHtml("<p>ON PAPER</p>");
    // printWithDialog returns the hook's answer.
    QCOMPARE(printWithDialog(printer, nullptr, nullptr, caption), print);
    QCOMPARE(PrintDialog::answeredTitles(), QStringList{title});
    // The file appears only when printing went ahead.
    QCOMPARE(QFileInfo::exists(path), print);
    if (print)
        QVERIFY(pdfText(path).contains("ON PAPER"));
}

void TestExportDialog::printAuditReport_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("cancelled") << false;
    QTest::newRow("printed") << true;
}

// The audit report on paper is the one of the PDF export: landscape, its header band, the rows.
void TestExportDialog::printAuditReport()
{
    QFETCH(bool, print);
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    // Starting at Portrait makes the Landscape check prove the printer was set up before the
    // dialog showed.
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    PrintDialog::setNextAnswer([&](QPrinter* printer) {
        offered = printer->pageLayout().orientation();
        printer->setOutputFileName(path);
        return print;
    });
    ReportData data;
    data.eventRows.append({"1", "Lock", "21/03/2021 10.30.00", "", "User 07", "Bolt open", "5"});
    // One flag for the one event row.
    data.dstMarked.append(false);
    data.lockName = QStringLiteral("SAFE01");
    // The global-scope qualifier reaches the function, not this test's slot of the same name.
    QCOMPARE(::printAuditReport(data, nullptr), print);
    // The report is printed with no caption, so the default title shows.
    QCOMPARE(PrintDialog::answeredTitles(), QStringList{"Print Document"});
    QCOMPARE(offered, QPageLayout::Landscape);
    QCOMPARE(QFileInfo::exists(path), print);
    if (print) {
        const QString text = pdfText(path);
        for (const char* shown : {"Corvatex Audit", "Bolt open", "User 07"})
            QVERIFY2(text.contains(QLatin1String(shown)), shown);
    }
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
