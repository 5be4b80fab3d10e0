#include "export/ExcelExport.h"

#include "export/ExportFile.h"
#include "export/TextPrinter.h"
#include "export/XlsxDocument.h"

#include <QColor>
#include <QFileInfo>
#include <QLocale>

using Xlsx::Format;

namespace {

// The first data row under a title row has side borders only; the rows after it are boxed.
void setRowBorders(Format& format, int index)
{
    if (index == 0) {
        format.setBorderStyle(Format::BorderNone);
        format.setLeftBorderStyle(Format::BorderThin);
        format.setRightBorderStyle(Format::BorderThin);
    } else {
        format.setBorderStyle(Format::BorderThin);
    }
}

} // namespace

void setUpSheetPrinting(Xlsx::Document& xlsx, int titleRow)
{
    // Columns wider than a portrait page holds at a readable scale turn the page.
    constexpr double portraitWidth = 120.0;
    Xlsx::PageSetup setup;
    setup.landscape = xlsx.columnWidthTotal() > portraitWidth;
    setup.fitToPagesWide = 1;
    setup.repeatFirstRow = setup.repeatLastRow = titleRow;
    setup.paper = TextPrinter::defaultPageSize(QLocale::system().country());
    xlsx.setPageSetup(setup);
}

void writeInformationSheet(Xlsx::Document& xlsx, const QVector<QPair<QString, QString>>& pairs,
                           Xlsx::Format& format)
{
    const QString informationName = ExportTexts::information();
    xlsx.addSheet(informationName);
    xlsx.selectSheet(informationName);
    xlsx.setColumnWidth(2, 3, 50.0);
    format.setBorderStyle(Format::BorderThin);
    for (int i = 0; i < pairs.size(); ++i) {
        xlsx.write(2 + i, 2, pairs.at(i).first, format);
        xlsx.write(2 + i, 3, pairs.at(i).second, format);
    }
    setUpSheetPrinting(xlsx, 0);
}

bool saveWorkbook(Xlsx::Document& xlsx, const QString& target)
{
    ExportFile file(target);
    // The writing library reports a folder it cannot create its file in on stderr; a missing
    // folder is ours to report.
    const QFileInfo folder(QFileInfo(file.partPath()).absolutePath());
    return folder.isDir() && folder.isWritable() && xlsx.saveAs(file.partPath()) && file.commit();
}

bool writeAuditWorkbook(const ReportData& data, const QString& fileName, QString* errorText)
{
    const QString target = withDefaultSuffix(fileName, QStringLiteral("xlsx"));
    const QString auditName = ExportTexts::audit();
    const QStringList eventTitles = ExportTexts::eventColumnTitles();
    const QStringList userTitles = ExportTexts::userColumnTitles();

    Xlsx::Document xlsx;
    Format header;
    header.setBorderStyle(Format::BorderMedium);
    xlsx.renameSheet(xlsx.currentSheet()->sheetName(), auditName);

    // The event columns start after the leading ones, if any.
    const int leading = data.leadingTitles.size();
    const int first = 2 + leading;
    if (leading > 0)
        xlsx.setColumnWidth(2, first - 1, 20.0);
    for (int c = 0; c < leading; ++c)
        xlsx.write(2, 2 + c, data.leadingTitles.at(c), header);
    xlsx.setColumnWidth(first, 5.0);
    xlsx.setColumnWidth(first + 1, first + 4, 30.0);
    xlsx.setColumnWidth(first + 5, 70.0);
    xlsx.setColumnWidth(first + 6, 15.0);
    xlsx.write(2, first, QStringLiteral("#"), header);
    for (int c = 1; c < ReportData::eventColumnCount; ++c)
        xlsx.write(2, first + c, eventTitles.at(c), header);
    // The names, when the lock has them, after every column of the audit.
    const int nameColumn = first + ReportData::eventColumnCount;
    if (data.hasNames()) {
        xlsx.setColumnWidth(nameColumn, 30.0);
        xlsx.write(2, nameColumn, ExportTexts::nameColumnTitle(), header);
    }

    // One data format, changed before each row or cell and carried over from sheet to sheet.
    Format format;
    for (int i = 0; i < data.eventRows.size(); ++i) {
        setRowBorders(format, i);
        const int row = i + 3;
        // What stands out is bold on grey: still apart from the rest when printed in grey.
        const bool standsOut = !data.standOutReason(i).isEmpty();
        const QColor rowColor = standsOut ? QColor(0xc8, 0xc8, 0xc8) : QColor(Qt::white);
        format.setBold(standsOut);
        format.setPatternBackgroundColor(rowColor);
        for (int c = 0; c < leading; ++c)
            xlsx.write(row, 2 + c, data.leadingCell(i, c), format);
        for (int c = 0; c < ReportData::dstColumn; ++c)
            xlsx.write(row, first + c, data.eventCell(i, c), format);
        if (data.isDstMarked(i))
            format.setPatternBackgroundColor(QColor(Qt::yellow));
        xlsx.write(row, first + ReportData::dstColumn, data.eventCell(i, ReportData::dstColumn),
                   format);
        format.setPatternBackgroundColor(rowColor);
        for (int c = ReportData::dstColumn + 1; c < ReportData::eventColumnCount; ++c)
            xlsx.write(row, first + c, data.eventCell(i, c), format);
        if (data.hasNames())
            xlsx.write(row, nameColumn, data.eventName(i), format);
    }
    format.setBold(false);
    // The correction column stays in the file, collapsed.
    if (!data.dstApplied)
        xlsx.setColumnWidth(first + ReportData::dstColumn, 0.0);
    setUpSheetPrinting(xlsx, 2);

    if (!data.eventsOnly) {
        const QString usersName = ExportTexts::users();
        xlsx.addSheet(usersName);
        xlsx.selectSheet(usersName);
        xlsx.setColumnWidth(2, 4, 50.0);
        header.setBorderStyle(Format::BorderMedium);
        for (int c = 0; c < ReportData::userColumnCount; ++c)
            xlsx.write(2, 2 + c, userTitles.at(c), header);
        for (int i = 0; i < data.userRows.size(); ++i) {
            setRowBorders(format, i);
            const int row = i + 3;
            xlsx.write(row, 2, data.userCell(i, 0), format);
            format.setLeftBorderStyle(Format::BorderNone);
            xlsx.write(row, 3, data.userCell(i, 1), format);
            xlsx.write(row, 4, data.userCell(i, 2), format);
        }
        setUpSheetPrinting(xlsx, 2);

        const QString configurationName = ExportTexts::configuration();
        xlsx.addSheet(configurationName);
        xlsx.selectSheet(configurationName);
        xlsx.setColumnWidth(2, 3, 50.0);
        format.setBorderStyle(Format::BorderThin);
        for (int i = 0; i < ReportData::configurationCount; ++i) {
            xlsx.write(2 + i, 2, data.configurationCaptions[std::size_t(i)], format);
            xlsx.write(2 + i, 3, data.configurationValues[std::size_t(i)], format);
        }
        setUpSheetPrinting(xlsx, 0);
    }

    // Which lock the workbook is about, after the three sheets of the audit.
    writeInformationSheet(xlsx, data.information, format);

    xlsx.selectSheet(auditName);
    const bool written =
        xlsx.sheetNames().size() == (data.eventsOnly ? 2 : 4) && saveWorkbook(xlsx, target);
    if (!written && errorText)
        *errorText = ExportTexts::exportFailed();
    return written;
}
