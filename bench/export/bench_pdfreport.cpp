// Time of the PDF report beside its floor: the same HTML laid out and printed by the toolkit
// alone (QTextDocument::print on a landscape PDF printer). Prints figures; sets no limits.
#include "BenchData.h"
#include "export/PdfReport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Runs work the given number of times and returns the fastest wall time in milliseconds, so a slow
// first run does not set the figure. The 1e300 start is replaced by any real run; with zero runs
// it is returned unchanged.
double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // A GUI application object is needed because QPrinter and QTextDocument layout use fonts.
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const int runs = 3;
    double reportAt[2] = {0, 0};
    const int sizes[2] = {2800, 5600};
    for (int s = 0; s < 2; ++s) {
        const ReportData data = benchReportData(sizes[s]);
        // The HTML is built once, outside the timed work, so the floor times only the layout and
        // printing of ready markup.
        const QString html = auditReportHtml(data);
        const QString reportPath = dir.filePath(QStringLiteral("report.pdf"));
        const QString floorPath = dir.filePath(QStringLiteral("floor.pdf"));

        bool ok = true;
        // The && ok keeps an earlier false, so one failed run leaves the whole size marked as
        // failed.
        const double report = bestOf(runs, [&] { ok = writeAuditReport(data, reportPath) && ok; });
        const double floor = bestOf(runs, [&] {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(floorPath);
            printer.setPageOrientation(QPageLayout::Landscape);
            QTextDocument document;
            document.setHtml(html);
            document.print(&printer);
        });
        reportAt[s] = report;
        // Only the 5600-event size prints the tab-separated TABLE line: name, report ms, floor ms,
        // ratio and the bound text. The bound is printed, never compared.
        if (sizes[s] == 5600)
            std::printf("TABLE\tPDF report, 5600 events (vs bare QTextDocument print)\t%.1f "
                        "ms\t%.1f ms\t%.2f\t%s\n",
                        report, floor, report / floor, ok ? "<= 1.2" : "<= 1.2 (REPORT FAILED)");
        std::printf("%5d events: report %8.1f ms, floor %8.1f ms, ratio %.2f%s\n", sizes[s], report,
                    floor, report / floor, ok ? "" : "  (REPORT FAILED)");
    }
    // Compares the time for doubled input: 2.0 means time grew in proportion to events. The
    // printed bound of 2.2 is not checked here.
    std::printf("report 5600 / 2800 events: %.2f\n", reportAt[1] / reportAt[0]);
    std::printf("TABLE\tPDF report, 5600 vs 2800 events (linearity)\t%.1f ms\t%.1f ms\t%.2f\t<= "
                "2.2\n",
                reportAt[1], reportAt[0], reportAt[1] / reportAt[0]);
    // Exits with 0 even when a report failed; failures show only in the printed text.
    return 0;
}
