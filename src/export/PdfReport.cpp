/*
 * Builds the audit report as HTML and prints it to a PDF through TextPrinter. auditReportHtml
 * assembles the body from ReportData using the ReportHtml pieces, escaping each data text.
 * auditReportPages pairs that body with a title and the download date. setUpReport puts the body,
 * the header and footer bands, and the page settings on a printer. writeReportPdf prints to an
 * ExportFile part path, checks that the result looks like a whole PDF, and only then commits it
 * over the target.
 */
#include "export/PdfReport.h"

#include "audit/TranslationFiles.h"
#include "export/ExportFile.h"
#include "export/TextPrinter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const char tableStyle[] =
    "width: 100%; padding: 50px; font-family: Tahoma,Arial,Calibri; font-size: 8pt;";

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// An index of -1 gives an empty cell, which fills the right column where the configuration entries
// have run out.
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
    // A PDF ends with "%%EOF" near its end, so only the first 5 and the last 32 bytes are read. A
    // file shorter than 32 bytes fails at once.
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

// The same set-up serves a PDF and a paper printout; fileName only feeds the footer text.
void setUpReport(TextPrinter& printer, const ReportPages& pages, const QString& fileName)
{
    printer.setMargins(12.0);
    printer.setTopMargin(11.0);
    printer.setOrientation(QPageLayout::Landscape);
    printer.setHeaderText(auditReportHeaderHtml());
    printer.setHeaderSize(7.0);
    printer.setHtml(pages.bodyHtml);
    printer.setFooterText(auditReportFooterHtml(fileName, pages.footerDate));
    printer.setFooterSize(7.0);
    printer.setDocName(pages.title);
    printer.setCreator(reportCreator());
}

ReportPages auditReportPages(const ReportData& data)
{
    return {reportTitle(ExportTexts::audit(), data.lockName, data.serialNumber, data.downloadDate),
            auditReportHtml(data), data.downloadDate};
}

namespace ReportHtml {

QString escaped(const QString& text)
{
    return esc(text);
}

QString tableStart()
{
    return QStringLiteral("<table border=\"0\" style=\"%1\">").arg(QLatin1String(tableStyle));
}

QString heading(const QString& text, bool first)
{
    // The first heading of the body gets one break before it, later ones two, so sections stand
    // apart.
    return (first ? QStringLiteral("<br><h1>") : QStringLiteral("<br><br><h1>")) + esc(text) +
           QStringLiteral("</h1><br>");
}

QString titleRow(const QVector<QPair<QString, QString>>& columns)
{
    // The width is inserted as given and only the title is escaped, so widths must be plain values
    // such as "30%".
    QString html = QStringLiteral("<thead><tr>");
    for (const auto& column : columns) {
        html += QStringLiteral("<td width=\"%1\" align=\"left\"><b>").arg(column.first) +
                esc(column.second) + QStringLiteral("</b></td>");
    }
    return html + QStringLiteral("</tr></thead>");
}

QString row(const QStringList& cells)
{
    QString html = QStringLiteral("<tr>");
    for (const QString& cell : cells) {
        html += QLatin1String("<td>");
        html += esc(cell);
        html += QLatin1String("</td>");
    }
    return html + QStringLiteral("</tr>");
}

QString informationSection(const QVector<QPair<QString, QString>>& pairs)
{
    if (pairs.isEmpty())
        return QString();
    QString html = heading(ExportTexts::information(), true) + tableStart();
    for (const auto& pair : pairs) {
        html += QStringLiteral("<tr><td width=\"30%\" align=\"left\">") + esc(pair.first) +
                QStringLiteral("</td><td width=\"70%\" align=\"left\">") + esc(pair.second) +
                QStringLiteral("</td></tr>");
    }
    return html + QStringLiteral("</table>");
}

} // namespace ReportHtml

QString auditReportHtml(const ReportData& data)
{
    // Built in one pass: texts are never run through a later placeholder substitution, so a "%1"
    // inside a text stays as it is.
    const QStringList titles = ExportTexts::eventColumnTitles();
    const bool dst = data.dstApplied;
    // Leading columns (serial number, lock name) and the Name column take their room from the
    // Event column.
    const bool leading = !data.leadingTitles.isEmpty();
    const bool names = data.hasNames();
    // The Event column's width is what remains. Without DST, leading columns or names it is 46%.
    // With DST and leading columns it is 32-20=12%. With all three it would be -2%, which the
    // floor raises to 10%.
    const int eventPercent = std::max(10, (dst ? 32 : 46) - (leading ? 20 : 0) - (names ? 14 : 0));
    const QByteArray eventWidth = QByteArray::number(eventPercent) + '%';
    const char* const widths[ReportData::eventColumnCount] = {
        "4%", "8%", dst ? "16%" : "18%", "16%", "14%", eventWidth.constData(), "10%"};

    QString html;
    html.reserve(256 * (data.eventRows.size() + data.userRows.size()) + 8192);
    // Which lock: what the information panel shows, before the events.
    html += ReportHtml::informationSection(data.information);
    html += ReportHtml::heading(ExportTexts::audit(), true);
    QVector<QPair<QString, QString>> eventColumns;
    for (const QString& title : data.leadingTitles)
        eventColumns.append({QStringLiteral("%1%").arg(20 / data.leadingTitles.size()), title});
    for (int c = 0; c < ReportData::eventColumnCount; ++c) {
        // Without DST the correction column is skipped in both the title row and every data row,
        // so the cells stay aligned with their titles.
        if (c == ReportData::dstColumn && !dst)
            continue;
        eventColumns.append({QLatin1String(widths[c]), titles.at(c)});
    }
    if (names)
        eventColumns.append({QStringLiteral("14%"), ExportTexts::nameColumnTitle()});
    html += ReportHtml::tableStart() + ReportHtml::titleRow(eventColumns);
    for (int i = 0; i < data.eventRows.size(); ++i) {
        // What stands out is bold on a grey band, which a grey print keeps.
        const bool standsOut = !data.standOutReason(i).isEmpty();
        // The open and close tags are chosen once per row and wrapped around every cell of it,
        // including the leading and name cells.
        const QLatin1String open =
            standsOut ? QLatin1String("<td bgcolor=\"#c8c8c8\"><b>") : QLatin1String("<td>");
        const QLatin1String close = standsOut ? QLatin1String("</b></td>") : QLatin1String("</td>");
        html += QLatin1String("<tr>");
        for (int c = 0; c < data.leadingTitles.size(); ++c) {
            html += open;
            html += esc(data.leadingCell(i, c));
            html += close;
        }
        for (int c = 0; c < ReportData::eventColumnCount; ++c) {
            if (c == ReportData::dstColumn && !dst)
                continue;
            html += open;
            html += esc(data.eventCell(i, c));
            html += close;
        }
        if (names)
            html += open + esc(data.eventName(i)) + close;
        html += QLatin1String("</tr>");
    }
    html += QStringLiteral("</table>");

    // An events-only report ends after the events table, without users or configuration.
    if (data.eventsOnly)
        return html;

    const QStringList userTitles = ExportTexts::userColumnTitles();
    html += ReportHtml::heading(ExportTexts::users(), false);
    html +=
        ReportHtml::tableStart() + ReportHtml::titleRow({{QStringLiteral("30%"), userTitles[0]},
                                                         {QStringLiteral("30%"), userTitles[1]},
                                                         {QStringLiteral("40%"), userTitles[2]}});
    for (int i = 0; i < data.userRows.size(); ++i) {
        QStringList cells;
        for (int c = 0; c < ReportData::userColumnCount; ++c)
            cells << data.userCell(i, c);
        html += ReportHtml::row(cells);
    }
    html += QStringLiteral("</table>");

    // Two columns: the first ten entries of the panel on the left, the other eight beside them.
    html += ReportHtml::heading(ExportTexts::configuration(), false);
    html += ReportHtml::tableStart();
    constexpr int leftCount = 10;
    for (int row = 0; row < leftCount; ++row) {
        // Row r pairs entry r with entry 10+r. With 18 entries, rows 0 to 7 get a right cell and
        // rows 8 and 9 get -1, an empty one.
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
    // %1 is the cell's width. The outer cells take 40% each and the page counter 20% between them.
    const QString cell = QStringLiteral(
        "<td width=\"%1\" align=\"center\" valign=\"middle\" style=\"font-size: 9pt;\">");
    return QStringLiteral("<table border=\"0\" style=\"width: 100%; font-family: "
                          "Tahoma,Arial,Calibri;\"><tr>") +
           cell.arg(QStringLiteral("40%")) + esc(QFileInfo(fileName).fileName()) +
           QStringLiteral("</td>") + cell.arg(QStringLiteral("20%")) +
           esc(trMain(QT_TRANSLATE_NOOP("MainWindow", "Page"))) + QStringLiteral(" &page; ") +
           esc(trMain(QT_TRANSLATE_NOOP("MainWindow", "of"))) + QStringLiteral(" &total;</td>") +
           cell.arg(QStringLiteral("40%")) + esc(downloadDate) +
           QStringLiteral("</td></tr></table>");
}

QString reportTitle(const QString& kind, const QString& lockName, const QString& serialNumber,
                    const QString& date)
{
    QStringList lock;
    // Blank parts are dropped before joining. An empty lock name with serial SN1 gives "Audit -
    // SN1 - date" rather than a dangling separator.
    for (const QString& part : {lockName.trimmed(), serialNumber.trimmed()}) {
        if (!part.isEmpty())
            lock << part;
    }
    QStringList parts;
    for (const QString& part : {kind, lock.join(QLatin1Char(' ')), date.trimmed()}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" - "));
}

QString reportCreator()
{
    return QStringLiteral("Corvatex Audit " CORVATEX_VERSION);
}

bool writeReportPdf(const ReportPages& pages, const QString& fileName)
{
    // An empty name would give no usable part file next to a target, so it fails before printing.
    if (fileName.isEmpty())
        return false;
    TextPrinter printer;
    setUpReport(printer, pages, fileName);
    ExportFile file(fileName);
    // The steps short-circuit in order, so commit runs only for a complete PDF. Otherwise the
    // ExportFile destructor removes the part and the target is left as it was.
    return printer.exportPdf(nullptr, file.partPath()) && isCompletePdf(file.partPath()) &&
           file.commit();
}

bool writeAuditReport(const ReportData& data, const QString& fileName, QString* errorText)
{
    // The suffix is added before writing, so the footer names the file actually written.
    const bool written =
        writeReportPdf(auditReportPages(data), withDefaultSuffix(fileName, QStringLiteral("pdf")));
    if (!written && errorText)
        *errorText = ExportTexts::exportFailed();
    return written;
}
