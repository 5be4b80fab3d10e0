/*
 * Keeps a workbook in memory and writes it to an .xlsx file only in saveAs, through libxlsxwriter.
 * A Document owns its Worksheets and the index of the current one. Writes, widths and page set-up
 * go to the current sheet, which is created as "Sheet1" when first needed. Formats are
 * deduplicated by key into one document-wide list, and each stored cell refers to its entry by
 * index. saveAs first makes the library formats in that same order, so the indices still match,
 * and then emits each sheet's column widths, print set-up and cells.
 */
#include "export/XlsxDocument.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cmath>

namespace Xlsx {

namespace {

// The spreadsheet format's own limits: rows, columns (A to XFD), sheet-name length and characters
// per cell.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
constexpr int maxSheetNameLength = 31;
constexpr int maxTextLength = 32767;

} // namespace

void Format::setBorderStyle(BorderStyle style)
{
    // All four sides at once; the left and right setters change one side only.
    m_left = m_right = m_top = m_bottom = style;
}

void Format::setPatternBackgroundColor(const QColor& color)
{
    // An invalid colour leaves the format unchanged, so it adds no background.
    if (!color.isValid())
        return;
    // An explicitly chosen pattern is kept; only an unset one becomes solid.
    if (m_pattern == PatternNone)
        m_pattern = PatternSolid;
    m_hasBackground = true;
    // Drops the alpha byte so that the value fits the 24 bits that key() reserves for it.
    m_background = color.rgb() & 0xFFFFFFu;
}

quint64 Format::key() const
{
    // Bits 0–7 hold the four 2-bit border styles, bit 8 the pattern, bit 9 the background flag,
    // bits 10–33 the colour and bit 34 bold. For example, thin borders on all sides give 1 + 4 +
    // 16 + 64 = 85.
    return quint64(m_left) | quint64(m_right) << 2 | quint64(m_top) << 4 | quint64(m_bottom) << 6 |
           quint64(m_pattern) << 8 | quint64(m_hasBackground) << 9 | quint64(m_background) << 10 |
           quint64(m_bold) << 34;
}

Document::Document() = default;
Document::~Document() = default;

Worksheet* Document::currentSheet()
{
    // m_current stays -1 until the first sheet exists, so this guard also keeps the index valid.
    if (m_sheets.empty())
        addSheet(QStringLiteral("Sheet1"));
    return m_sheets[std::size_t(m_current)].get();
}

bool Document::addSheet(const QString& name)
{
    // sheet() compares case-insensitively, so "sheet1" counts as a duplicate of "Sheet1".
    if (!isValidSheetName(name) || sheet(name))
        return false;
    auto added = std::make_unique<Worksheet>();
    added->m_name = name;
    m_sheets.push_back(std::move(added));
    m_current = int(m_sheets.size()) - 1;
    return true;
}

bool Document::renameSheet(const QString& oldName, const QString& newName)
{
    Worksheet* renamed = sheet(oldName);
    if (!renamed || !isValidSheetName(newName))
        return false;
    Worksheet* existing = sheet(newName);
    // Renaming a sheet to its own name in another case is allowed, because the match is the sheet
    // itself.
    if (existing && existing != renamed)
        return false;
    renamed->m_name = newName;
    return true;
}

bool Document::selectSheet(const QString& name)
{
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        // Unlike sheet(), this match is case-sensitive.
        if (m_sheets[i]->m_name == name) {
            m_current = int(i);
            return true;
        }
    }
    return false;
}

QStringList Document::sheetNames() const
{
    QStringList names;
    for (const auto& s : m_sheets)
        names << s->m_name;
    return names;
}

bool Document::setColumnWidth(int column, double width)
{
    return setColumnWidth(column, column, width);
}

bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // Columns are 1-based. A reversed range, NaN, infinity or a negative width is refused before
    // anything changes.
    if (firstColumn < 1 || lastColumn < firstColumn || lastColumn > maxColumns ||
        !std::isfinite(width) || width < 0)
        return false;
    Worksheet* target = currentSheet();
    // The map keeps one width per column, so a later call overrides an earlier one for the same
    // column.
    for (int column = firstColumn; column <= lastColumn; ++column)
        target->m_widths[column] = width;
    return true;
}

double Document::columnWidthTotal()
{
    double total = 0;
    // Every stored column counts, including widths of 0. Calling this on an empty document creates
    // "Sheet1".
    for (const auto& width : currentSheet()->m_widths)
        total += width.second;
    return total;
}

bool Document::setPageSetup(const PageSetup& setup)
{
    // Repeated rows must be either both 0 (none) or a 1-based range in order. The page count must
    // fit the 16-bit value that saveAs passes on.
    const bool noRows = setup.repeatFirstRow == 0 && setup.repeatLastRow == 0;
    const bool rows = setup.repeatFirstRow >= 1 && setup.repeatLastRow >= setup.repeatFirstRow &&
                      setup.repeatLastRow <= maxRows;
    if ((!noRows && !rows) || setup.fitToPagesWide < 0 || setup.fitToPagesWide > 0xFFFF)
        return false;
    currentSheet()->m_pageSetup = setup;
    return true;
}

int Document::paperNumber(QPageSize::PageSizeId paper)
{
    switch (paper) {
    case QPageSize::Letter:
        return 1;
    case QPageSize::Legal:
        return 5;
    case QPageSize::A3:
        return 8;
    case QPageSize::A4:
        return 9;
    case QPageSize::A5:
        return 11;
    default:
        return 0;
    }
}

bool Document::write(const QString& cell, const QString& value, const Format& format)
{
    int row = 0;
    int column = 0;
    // Both the reference and the position must be valid; a bad reference writes nothing.
    return parseCell(cell, &row, &column) && write(row, column, value, format);
}

bool Document::write(int row, int column, const QString& value, const Format& format)
{
    if (row < 1 || row > maxRows || column < 1 || column > maxColumns)
        return false;
    // Cells are appended, not replaced. A second write to the same cell keeps both entries, and
    // saveAs writes them in order.
    currentSheet()->m_cells.append({row, column, formatIndex(format), value});
    return true;
}

int Document::formatIndex(const Format& format)
{
    // A default format gets -1, so the cell is written without a style.
    if (format.isEmpty())
        return -1;
    // Equal keys reuse one entry. For example, two separately built bold formats both get the
    // index of the first.
    const quint64 key = format.key();
    auto found = m_formatIndex.constFind(key);
    if (found != m_formatIndex.constEnd())
        return found.value();
    m_formats.append(format);
    m_formatIndex.insert(key, m_formats.size() - 1);
    return m_formats.size() - 1;
}

Worksheet* Document::sheet(const QString& name)
{
    for (const auto& s : m_sheets) {
        if (s->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    }
    return nullptr;
}

bool Document::parseCell(const QString& cell, int* row, int* column)
{
    int i = 0;
    qint64 c = 0;
    // Letters are read as bijective base 26 (A = 1, Z = 26). "AB12" gives 1 × 26 + 2 = 28. The
    // bound is checked after each letter, so the count cannot overflow.
    while (i < cell.size() && cell.at(i).isLetter() && cell.at(i).unicode() < 128) {
        c = c * 26 + (cell.at(i).toUpper().unicode() - 'A' + 1);
        if (c > maxColumns)
            return false;
        ++i;
    }
    // Rejects references with no letters ("12") and with no digits ("AB").
    if (i == 0 || i == cell.size())
        return false;
    qint64 r = 0;
    for (; i < cell.size(); ++i) {
        const ushort u = cell.at(i).unicode();
        if (u < '0' || u > '9')
            return false;
        r = r * 10 + (u - '0');
        if (r > maxRows)
            return false;
    }
    // Row 0 ("A0") is refused, and so are leading zeros that add up to zero.
    if (r < 1)
        return false;
    *row = int(r);
    *column = int(c);
    return true;
}

bool Document::isValidSheetName(const QString& name)
{
    if (name.isEmpty() || name.size() > maxSheetNameLength)
        return false;
    // The file format itself rejects these names, so they are refused here, before any cell is
    // written.
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar ch : name) {
        if (QStringLiteral("[]:*?/\\").contains(ch))
            return false;
    }
    return true;
}

double Document::libraryWidth(double width)
{
    // libxlsxwriter stores a width w as (int(w * 7 + 0.5) + 5) / 7 (w >= 1) or
    // int(w * 12 + 0.5) / 7 (w < 1), in 1/256 steps: invert that for n / 7 characters.
    if (!(width > 0))
        return 0.0;
    // Widths are capped at 255 and rounded to whole sevenths. For width 10: n = 70, which returns
    // 65/7, and the library stores (65 + 5)/7 = 10. For width 1: n = 7, which returns 7/12, and
    // the library stores 7/7 = 1.
    const double n = std::round(std::min(width, 255.0) * 7.0);
    if (n >= 12.0)
        return (n - 5.0) / 7.0;
    return n / 12.0;
}

bool Document::saveAs(const QString& fileName)
{
    m_error.clear();
    // Guarantees at least one sheet, so the workbook is never written empty.
    currentSheet();
    // The name is encoded for the local file system, as the C library expects.
    lxw_workbook* workbook = workbook_new(QFile::encodeName(fileName).constData());
    if (!workbook) {
        m_error = QStringLiteral("cannot create the workbook");
        return false;
    }
    // Every error after creation releases the workbook and records the reason.
    auto fail = [&](const QString& why) {
        m_error = why;
        lxw_workbook_free(workbook);
        return false;
    };

    std::vector<lxw_format*> formats;
    formats.reserve(std::size_t(m_formats.size()));
    // Formats are created in m_formats order, so a cell's stored index selects the matching
    // library format.
    for (const Format& f : qAsConst(m_formats)) {
        lxw_format* made = workbook_add_format(workbook);
        if (!made)
            return fail(QStringLiteral("cannot create a cell format"));
        format_set_left(made, quint8(f.leftBorderStyle()));
        format_set_right(made, quint8(f.rightBorderStyle()));
        format_set_top(made, quint8(f.topBorderStyle()));
        format_set_bottom(made, quint8(f.bottomBorderStyle()));
        if (f.fillPattern() == Format::PatternSolid)
            format_set_pattern(made, LXW_PATTERN_SOLID);
        if (f.hasBackgroundColor())
            format_set_bg_color(made, f.backgroundColor());
        if (f.isBold())
            format_set_bold(made);
        formats.push_back(made);
    }

    for (std::size_t s = 0; s < m_sheets.size(); ++s) {
        const Worksheet& source = *m_sheets[s];
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, source.m_name.toUtf8().constData());
        if (!sheet)
            return fail(QStringLiteral("invalid sheet name \"%1\"").arg(source.m_name));

        // Runs of equal width become one column range each.
        auto it = source.m_widths.cbegin();
        while (it != source.m_widths.cend()) {
            const int first = it->first;
            const double width = it->second;
            int last = first;
            auto next = std::next(it);
            while (next != source.m_widths.cend() && next->first == last + 1 &&
                   next->second == width) {
                last = next->first;
                ++next;
            }
            lxw_row_col_options options{};
            // A zero width also hides the column, as the header describes.
            options.hidden = width > 0 ? 0 : 1;
            if (worksheet_set_column_opt(sheet, lxw_col_t(first - 1), lxw_col_t(last - 1),
                                         libraryWidth(width), nullptr, &options) != LXW_NO_ERROR)
                return fail(QStringLiteral("cannot set a column width"));
            it = next;
        }

        const PageSetup& setup = source.m_pageSetup;
        if (setup.landscape)
            worksheet_set_landscape(sheet);
        // The 0 for height means as many pages down as needed.
        if (setup.fitToPagesWide > 0)
            worksheet_fit_to_pages(sheet, quint16(setup.fitToPagesWide), 0);
        // Rows are stored 1-based but passed 0-based; repeatFirstRow 0 means no repeated rows.
        if (setup.repeatFirstRow > 0 &&
            worksheet_repeat_rows(sheet, lxw_row_t(setup.repeatFirstRow - 1),
                                  lxw_row_t(setup.repeatLastRow - 1)) != LXW_NO_ERROR)
            return fail(QStringLiteral("cannot set the rows repeated on each page"));
        if (const int paper = paperNumber(setup.paper))
            worksheet_set_paper(sheet, quint8(paper));

        for (const Worksheet::Cell& cell : source.m_cells) {
            lxw_format* format = cell.format >= 0 ? formats[std::size_t(cell.format)] : nullptr;
            // Truncates to the per-cell limit, counted in UTF-16 units, before converting to
            // UTF-8.
            const QByteArray text = cell.text.left(maxTextLength).toUtf8();
            const lxw_error rc =
                worksheet_write_string(sheet, lxw_row_t(cell.row - 1), lxw_col_t(cell.column - 1),
                                       text.constData(), format);
            if (rc != LXW_NO_ERROR)
                return fail(QString::fromUtf8(lxw_strerror(rc)));
        }
        // The sheet that was current when saving is the one the file opens on.
        if (int(s) == m_current)
            worksheet_activate(sheet);
    }

    // workbook_close writes the file and releases the workbook, so fail() is not used here.
    const lxw_error rc = workbook_close(workbook);
    if (rc != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(rc));
        return false;
    }
    return true;
}

} // namespace Xlsx
