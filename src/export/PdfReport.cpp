#include "PdfReport.h"

#include "ExportFile.h"
#include "TextPrinter.h"
#include "TranslationFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

namespace {

const char tableStyle[] =
    "width: 100%; padding: 50px; font-family: Tahoma,Arial,Calibri; font-size: 8pt;";

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

QString tableStart()
{
    return QStringLiteral("<table border=\"0\" style=\"%1\">").arg(QLatin1String(tableStyle));
}

QString titleCell(const QString& width, const QString& title)
{
    return QStringLiteral("<td width=\"%1\" align=\"left\"><b>").arg(width) + esc(title) +
           QStringLiteral("</b></td>");
}

QString configurationCell(const ReportData& data, int index)
{
    QString cell = QStringLiteral("<td width=\"50%\" align=\"left\">");
    if (index >= 0) {
        cell += esc(ReportData::defaultCaption(index)) + QLatin1Char(' ') +
                esc(data.configurationValues[std::size_t(index)]);
    }
    return cell + QStringLiteral("</td>");
}

// A PDF that ends with its trailer was written to the end.
bool isCompletePdf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 32)
        return false;
    if (file.read(5) != "%PDF-")
        return false;
    if (!file.seek(file.size() - 32))
        return false;
    return file.read(32).contains("%%EOF");
}

} // namespace

QString auditReportHtml(const ReportData& data)
{
    // Built in one pass: texts are never run through a later placeholder substitution, so a "%1"
    // inside a text stays as it is.
    const QStringList titles = ExportTexts::eventColumnTitles();
    const bool dst = data.dstApplied;
    const char* const widths[ReportData::eventColumnCount] = {
        "4%", "8%", dst ? "16%" : "18%", "16%", "14%", dst ? "32%" : "46%", "10%"};

    QString html;
    html.reserve(256 * (data.eventRows.size() + data.userRows.size()) + 8192);
    // Which lock: what the information panel shows, before the events.
    if (!data.information.isEmpty()) {
        html += QStringLiteral("<br><h1>") + esc(ExportTexts::information()) +
                QStringLiteral("</h1><br>") + tableStart();
        for (const auto& pair : data.information) {
            html += QStringLiteral("<tr><td width=\"30%\" align=\"left\">") + esc(pair.first) +
                    QStringLiteral("</td><td width=\"70%\" align=\"left\">") + esc(pair.second) +
                    QStringLiteral("</td></tr>");
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<br><h1>") + esc(ExportTexts::audit()) + QStringLiteral("</h1><br>");
    html += tableStart() + QStringLiteral("<tr>");
    for (int c = 0; c < ReportData::eventColumnCount; ++c) {
        if (c == ReportData::dstColumn && !dst)
            continue;
        html += titleCell(QLatin1String(widths[c]), titles.at(c));
    }
    html += QStringLiteral("</tr>");
    for (int i = 0; i < data.eventRows.size(); ++i) {
        html += QLatin1String("<tr>");
        for (int c = 0; c < ReportData::eventColumnCount; ++c) {
            if (c == ReportData::dstColumn && !dst)
                continue;
            html += QLatin1String("<td>");
            html += esc(data.eventCell(i, c));
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QStringLiteral("</table>");

    if (data.eventsOnly)
        return html;

    const QStringList userTitles = ExportTexts::userColumnTitles();
    html +=
        QStringLiteral("<br><br><h1>") + esc(ExportTexts::users()) + QStringLiteral("</h1><br>");
    html += tableStart() + QStringLiteral("<tr>") +
            titleCell(QStringLiteral("30%"), userTitles[0]) +
            titleCell(QStringLiteral("30%"), userTitles[1]) +
            titleCell(QStringLiteral("40%"), userTitles[2]) + QStringLiteral("</tr>");
    for (int i = 0; i < data.userRows.size(); ++i) {
        html += QLatin1String("<tr>");
        for (int c = 0; c < ReportData::userColumnCount; ++c) {
            html += QLatin1String("<td>");
            html += esc(data.userCell(i, c));
            html += QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    html += QStringLiteral("</table>");

    // Two columns: the first ten entries of the panel on the left, the other eight beside them.
    html += QStringLiteral("<br><br><h1>") + esc(ExportTexts::configuration()) +
            QStringLiteral("</h1><br>");
    html += tableStart();
    constexpr int leftCount = 10;
    for (int row = 0; row < leftCount; ++row) {
        const int right = leftCount + row < ReportData::configurationCount ? leftCount + row : -1;
        html += QStringLiteral("<tr>") + configurationCell(data, row) +
                configurationCell(data, right) + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

QString auditReportHeaderHtml()
{
    return QStringLiteral("<table border=\"0\" style=\"width: 100%; font-family: "
                          "Tahoma,Arial,Calibri; font-size: 10pt;\"><tbody><tr "
                          "style=\"vertical-align: top;\"><td width=\"50%\"><b>Corvatex "
                          "Audit</b></td></tr></tbody></table>");
}

QString auditReportFooterHtml(const QString& fileName, const QString& downloadDate)
{
    const QString cell = QStringLiteral(
        "<td width=\"%1\" align=\"center\" valign=\"middle\" style=\"font-size: 9pt;\">");
    return QStringLiteral("<table border=\"0\" style=\"width: 100%; font-family: "
                          "Tahoma,Arial,Calibri;\"><tr>") +
           cell.arg(QStringLiteral("40%")) + esc(fileName) + QStringLiteral("</td>") +
           cell.arg(QStringLiteral("20%")) + esc(trMain(QT_TRANSLATE_NOOP("MainWindow", "Page"))) +
           QStringLiteral(" &page; ") + esc(trMain(QT_TRANSLATE_NOOP("MainWindow", "of"))) +
           QStringLiteral(" &total;</td>") + cell.arg(QStringLiteral("40%")) + esc(downloadDate) +
           QStringLiteral("</td></tr></table>");
}

namespace {
// The report's page set-up, for a PDF file and for a printer alike.
void setUpReport(TextPrinter& printer, const ReportData& data, const QString& fileName)
{
    printer.setMargins(12.0);
    printer.setTopMargin(11.0);
    printer.setOrientation(QPageLayout::Landscape);
    printer.setHeaderText(auditReportHeaderHtml());
    printer.setHeaderSize(7.0);
    printer.setHtml(auditReportHtml(data));
    printer.setFooterText(auditReportFooterHtml(fileName, data.downloadDate));
    printer.setFooterSize(7.0);
}
} // namespace

bool printAuditReport(const ReportData& data, QWidget* parent)
{
    TextPrinter printer(parent);
    setUpReport(printer, data, QString());
    return printer.printWithDialog(nullptr, QString());
}

bool writeAuditReport(const ReportData& data, const QString& fileName, QString* errorText)
{
    const QString target = withDefaultSuffix(fileName, QStringLiteral("pdf"));
    bool written = false;
    if (!target.isEmpty()) {
        TextPrinter printer;
        setUpReport(printer, data, target);

        ExportFile file(target);
        written = printer.exportPdf(nullptr, file.partPath()) && isCompletePdf(file.partPath()) &&
                  file.commit();
    }
    if (!written && errorText)
        *errorText = ExportTexts::exportFailed();
    return written;
}
