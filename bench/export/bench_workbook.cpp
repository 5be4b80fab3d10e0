// Time of the workbook beside a bare libxlsxwriter program writing the same cells with the same
// formats. Prints figures; sets no limits.
#include "BenchData.h"
#include "export/ExcelExport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Same best-of timing as in the PDF benchmark: the minimum over runs, in milliseconds.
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

// Makes a solid-fill format with a thin right border, the given left border style and one shared
// style for top and bottom; 0 means no border on that side.
lxw_format* cellFormat(lxw_workbook* book, int left, int others, lxw_color_t fill)
{
    lxw_format* format = workbook_add_format(book);
    format_set_left(format, quint8(left));
    format_set_right(format, LXW_BORDER_THIN);
    format_set_top(format, quint8(others));
    format_set_bottom(format, quint8(others));
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, fill);
    return format;
}

// The same workbook written directly, texts already in UTF-8.
bool bareWorkbook(const QString& path, const QVector<QVector<QByteArray>>& events,
                  const QVector<bool>& marks, const QVector<QVector<QByteArray>>& users,
                  const QVector<QByteArray>& configuration)
{
    // encodeName gives the local 8-bit file name the C library needs.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    lxw_format* header = workbook_add_format(book);
    format_set_border(header, LXW_BORDER_MEDIUM);
    // The first data row's formats have no top or bottom border, while later rows have thin
    // borders all round. Yellow variants are used for DST-marked cells.
    lxw_format* firstWhite = cellFormat(book, LXW_BORDER_THIN, 0, LXW_COLOR_WHITE);
    lxw_format* firstYellow = cellFormat(book, LXW_BORDER_THIN, 0, LXW_COLOR_YELLOW);
    lxw_format* white = cellFormat(book, LXW_BORDER_THIN, LXW_BORDER_THIN, LXW_COLOR_WHITE);
    lxw_format* yellow = cellFormat(book, LXW_BORDER_THIN, LXW_BORDER_THIN, LXW_COLOR_YELLOW);
    // User-sheet status and mode cells have no left border, unlike the name column.
    lxw_format* firstUser = cellFormat(book, 0, 0, LXW_COLOR_WHITE);
    lxw_format* user = cellFormat(book, 0, LXW_BORDER_THIN, LXW_COLOR_WHITE);

    const char* const titles[] = {"#",    "Device", "Date",    "Date with DST",
                                  "User", "Event",  "Event ID"};
    lxw_worksheet* audit = workbook_add_worksheet(book, "Audit");
    // Column 0 keeps its default width and stays empty: the tables start at column B and row 2,
    // with the header in row index 1.
    worksheet_set_column(audit, 1, 1, 30.0 / 7, nullptr);
    worksheet_set_column(audit, 2, 5, 205.0 / 7, nullptr);
    worksheet_set_column(audit, 6, 6, 485.0 / 7, nullptr);
    worksheet_set_column(audit, 7, 7, 100.0 / 7, nullptr);
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(audit, 1, lxw_col_t(1 + c), titles[c], header);
    for (int i = 0; i < events.size(); ++i) {
        // i == 0 picks the first-row variant, so only the row right under the header differs.
        lxw_format* plain = i ? white : firstWhite;
        for (int c = 0; c < 7; ++c) {
            // Only column 3 (Date with DST) turns yellow, and only when marks[i] is set. For
            // example, event 10 is marked, so its cell at row 12, column 4 is yellow.
            lxw_format* format = c == 3 && marks[i] ? (i ? yellow : firstYellow) : plain;
            worksheet_write_string(audit, lxw_row_t(i + 2), lxw_col_t(1 + c),
                                   events[i][c].constData(), format);
        }
    }

    lxw_worksheet* usersSheet = workbook_add_worksheet(book, "Users");
    worksheet_set_column(usersSheet, 1, 3, 345.0 / 7, nullptr);
    const char* const userTitles[] = {"User", "Status", "Opening mode"};
    for (int c = 0; c < 3; ++c)
        worksheet_write_string(usersSheet, 1, lxw_col_t(1 + c), userTitles[c], header);
    for (int i = 0; i < users.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            // Column 0 uses the audit-style format with a left border; the other two columns use
            // the user formats without one.
            lxw_format* format = c == 0 ? (i ? white : firstWhite) : (i ? user : firstUser);
            worksheet_write_string(usersSheet, lxw_row_t(i + 2), lxw_col_t(1 + c),
                                   users[i][c].constData(), format);
        }
    }

    lxw_worksheet* config = workbook_add_worksheet(book, "Configuration");
    worksheet_set_column(config, 1, 2, 345.0 / 7, nullptr);
    // The list alternates caption and value. Even i goes to column B, odd i to column C, on row 1
    // + i/2; for example, i = 5 lands on row 3, column C.
    for (int i = 0; i < configuration.size(); ++i)
        worksheet_write_string(config, lxw_row_t(1 + i / 2), lxw_col_t(1 + i % 2),
                               configuration[i].constData(), white);
    // The Audit sheet is the one shown when the file opens.
    worksheet_activate(audit);
    // workbook_close writes the file, so write errors surface only here.
    return workbook_close(book) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const int runs = 5;
    const ReportData data = benchReportData(5600);

    // Converting to UTF-8 here, before timing, keeps the conversion out of the floor; the workbook
    // timing includes whatever conversion writeAuditWorkbook does itself.
    QVector<QVector<QByteArray>> events;
    for (const QStringList& row : data.eventRows) {
        QVector<QByteArray> cells;
        for (const QString& text : row)
            cells.append(text.toUtf8());
        events.append(cells);
    }
    QVector<QVector<QByteArray>> users;
    for (const QStringList& row : data.userRows) {
        QVector<QByteArray> cells;
        for (const QString& text : row)
            cells.append(text.toUtf8());
        users.append(cells);
    }
    QVector<QByteArray> configuration;
    // Caption then value for each item, giving the interleaved order bareWorkbook expects.
    for (int i = 0; i < ReportData::configurationCount; ++i) {
        configuration.append(data.configurationCaptions[std::size_t(i)].toUtf8());
        configuration.append(data.configurationValues[std::size_t(i)].toUtf8());
    }

    bool ok = true;
    // Each side rewrites its own file on every run, and any failed write clears ok for both.
    const double workbook = bestOf(
        runs, [&] { ok = writeAuditWorkbook(data, dir.filePath(QStringLiteral("a.xlsx"))) && ok; });
    const double floor = bestOf(runs, [&] {
        ok = bareWorkbook(dir.filePath(QStringLiteral("b.xlsx")), events, data.dstMarked, users,
                          configuration) &&
             ok;
    });
    std::printf("5600 events: workbook %8.1f ms, bare libxlsxwriter %8.1f ms, ratio %.2f%s\n",
                workbook, floor, workbook / floor, ok ? "" : "  (WRITE FAILED)");
    // TABLE line for collected results; the 1.5 bound is text only.
    std::printf(
        "TABLE\tWorkbook, 5600 events (vs bare libxlsxwriter)\t%.1f ms\t%.1f ms\t%.2f\t%s\n",
        workbook, floor, workbook / floor, ok ? "<= 1.5" : "<= 1.5 (WRITE FAILED)");
    // Always exits with 0; failure is reported only in the output.
    return 0;
}
