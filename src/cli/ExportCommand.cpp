#include "cli/ExportCommand.h"

#include "cli/TextOutput.h"
#include "export/AuditReport.h"
#include "export/ExcelExport.h"
#include "export/PdfReport.h"

#include <QCommandLineParser>

namespace {
const QString xlsxOption = QStringLiteral("xlsx");
const QString pdfOption = QStringLiteral("pdf");
} // namespace

ExportCommand::ExportCommand()
{
    name = QStringLiteral("export");
    description = QStringLiteral("Export an audit file to an Excel workbook or a PDF report.");
    options << QCommandLineOption(xlsxOption, QStringLiteral("Write the Excel workbook to OUT."),
                                  QStringLiteral("OUT"))
            << QCommandLineOption(pdfOption, QStringLiteral("Write the PDF report to OUT."),
                                  QStringLiteral("OUT"));
}

int ExportCommand::writeAudit(const AuditStore& store, const DisplaySettings& settings,
                              QTextStream&) const
{
    const bool xlsx = parser()->isSet(xlsxOption);
    const bool pdf = parser()->isSet(pdfOption);
    if (xlsx == pdf) {
        errorStream() << QStringLiteral("Give exactly one of --xlsx OUT and --pdf OUT.\n");
        return UsageError;
    }
    const ReportData data = reportDataFromAudit(store, settings.dateFormat, settings.hourFormat);
    QString error;
    const bool written = xlsx ? writeAuditWorkbook(data, parser()->value(xlsxOption), &error)
                              : writeAuditReport(data, parser()->value(pdfOption), &error);
    if (!written) {
        errorStream() << error << '\n';
        return ExportFailed;
    }
    return Success;
}
