/*
 * Turns a UsersLogReport (column titles, rows of texts, lock name, serial number and download
 * time) into an HTML report body, an xlsx workbook and the pages for a PDF. All three read the
 * cells through the same range-checked helper and the information pairs through information(),
 * which drops empty values. Texts are translated in the "UsersLogDialog" context, apart from the
 * captions taken from the panel label table. Both writers add a default suffix to the file name
 * and, on failure, fill errorText when one is given.
 */
#include "export/UsersLogReport.h"

#include "audit/LockInfoDecoding.h"
#include "export/ExcelExport.h"
#include "export/PdfReport.h"
#include "export/ReportData.h"
#include "export/XlsxDocument.h"

#include <QCoreApplication>

namespace {

// Rows and titles are read as three columns: extra entries are ignored and missing ones read as
// empty.
constexpr int columnCount = 3;

const char* const textUsersLog = QT_TRANSLATE_NOOP("UsersLogDialog", "Users log");
const char* const textExported =
    QT_TRANSLATE_NOOP("UsersLogDialog", "Users log successfully exported");
const char* const textExportFailed =
    QT_TRANSLATE_NOOP("UsersLogDialog", "Unable to export the users log");
const char* const textDownloadTime =
    QT_TRANSLATE_NOOP("UsersLogDialog", "PC date/time at users log download:");

QString tr(const char* text)
{
    // The texts above are marked with QT_TRANSLATE_NOOP so they are extracted under this same
    // context.
    return QCoreApplication::translate("UsersLogDialog", text);
}

QString panelCaptionOf(const char* objectName)
{
    // Compares C strings against the shared panel table; an unknown name gives an empty caption.
    for (const PanelLabel& label : informationPanelLabels()) {
        if (qstrcmp(label.objectName, objectName) == 0)
            return panelCaption(label);
    }
    return QString();
}

QString cell(const UsersLogReport& report, int row, int column)
{
    if (row < 0 || row >= report.rows.size())
        return QString();
    // QStringList::value gives an empty text for a column out of range.
    return report.rows.at(row).value(column);
}

} // namespace

namespace UsersLogTexts {

QString usersLog()
{
    return tr(textUsersLog);
}

QString exported()
{
    return tr(textExported);
}

QString exportFailed()
{
    return tr(textExportFailed);
}

} // namespace UsersLogTexts

QVector<QPair<QString, QString>> UsersLogReport::information() const
{
    // The order is fixed: lock name, serial number, then download time. Without a download time,
    // only two pairs remain.
    const QPair<QString, QString> all[] = {
        {panelCaptionOf("labelLockName"), lockName},
        {panelCaptionOf("labelLockSN"), serialNumber},
        {tr(textDownloadTime), downloadTime},
    };
    QVector<QPair<QString, QString>> pairs;
    for (const auto& pair : all) {
        if (!pair.second.isEmpty())
            pairs.append(pair);
    }
    return pairs;
}

QString usersLogReportHtml(const UsersLogReport& report)
{
    QString html = ReportHtml::informationSection(report.information());
    html += ReportHtml::heading(UsersLogTexts::usersLog(), true);
    html += ReportHtml::tableStart() +
            ReportHtml::titleRow({{QStringLiteral("30%"), report.titles.value(0)},
                                  {QStringLiteral("30%"), report.titles.value(1)},
                                  {QStringLiteral("40%"), report.titles.value(2)}});
    for (int i = 0; i < report.rows.size(); ++i)
        html += ReportHtml::row({cell(report, i, 0), cell(report, i, 1), cell(report, i, 2)});
    // Closes the table begun above.
    return html + QStringLiteral("</table>");
}

bool writeUsersLogWorkbook(const UsersLogReport& report, const QString& fileName,
                           QString* errorText)
{
    using Xlsx::Format;
    // "log" becomes "log.xlsx"; a name that already has a suffix is saved as given.
    const QString target = withDefaultSuffix(fileName, QStringLiteral("xlsx"));
    const QString sheetName = UsersLogTexts::usersLog();

    Xlsx::Document xlsx;
    // The default first sheet takes the translated log name; selectSheet uses that name again
    // later.
    xlsx.renameSheet(xlsx.currentSheet()->sheetName(), sheetName);
    // Titles go in row 2 and data from row 3, starting at column 2, so the first row and the first
    // column stay empty.
    xlsx.setColumnWidth(2, 25.0);
    xlsx.setColumnWidth(3, 4, 30.0);
    Format header;
    header.setBorderStyle(Format::BorderMedium);
    for (int c = 0; c < columnCount; ++c)
        xlsx.write(2, 2 + c, report.titles.value(c), header);
    // As the audit's tables: the first row under the titles has side borders only.
    Format format;
    // One format object is reused for all rows. After row 0, setBorderStyle sets every side thin
    // again, replacing the side-only borders.
    for (int i = 0; i < report.rows.size(); ++i) {
        if (i == 0) {
            format.setBorderStyle(Format::BorderNone);
            format.setLeftBorderStyle(Format::BorderThin);
            format.setRightBorderStyle(Format::BorderThin);
        } else {
            format.setBorderStyle(Format::BorderThin);
        }
        for (int c = 0; c < columnCount; ++c)
            xlsx.write(i + 3, 2 + c, cell(report, i, c), format);
    }
    setUpSheetPrinting(xlsx, 2);

    // The information sheet gets the format last used for the rows.
    writeInformationSheet(xlsx, report.information(), format);
    xlsx.selectSheet(sheetName);
    // Saving only happens when the workbook holds exactly two sheets; any other count is a failure
    // and no file is written.
    const bool written = xlsx.sheetNames().size() == 2 && saveWorkbook(xlsx, target);
    if (!written && errorText)
        *errorText = UsersLogTexts::exportFailed();
    return written;
}

ReportPages usersLogReportPages(const UsersLogReport& report)
{
    // The download time goes into the title and is also passed as the pages' third member.
    return {reportTitle(UsersLogTexts::usersLog(), report.lockName, report.serialNumber,
                        report.downloadTime),
            usersLogReportHtml(report), report.downloadTime};
}

bool writeUsersLogPdf(const UsersLogReport& report, const QString& fileName, QString* errorText)
{
    // A name without a suffix gets ".pdf" before writing.
    const bool written = writeReportPdf(usersLogReportPages(report),
                                        withDefaultSuffix(fileName, QStringLiteral("pdf")));
    if (!written && errorText)
        *errorText = UsersLogTexts::exportFailed();
    return written;
}
