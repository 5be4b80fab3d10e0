#pragma once

#include <QColor>
#include <QHash>
#include <QPageSize>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

// A small workbook model of our own with the operations the exports need, written out with
// libxlsxwriter on saveAs. Names follow the QXlsx::Document / QXlsx::Format API they stand for:
// rows and columns are 1-based, a format is a value whose state is taken at each write.
namespace Xlsx {

class Format
{
public:
    enum BorderStyle
    {
        BorderNone = 0,
        BorderThin = 1,
        BorderMedium = 2
    };
    enum FillPattern
    {
        PatternNone = 0,
        PatternSolid = 1
    };

    void setBorderStyle(BorderStyle style);
    void setLeftBorderStyle(BorderStyle style) { m_left = style; }
    void setRightBorderStyle(BorderStyle style) { m_right = style; }
    BorderStyle leftBorderStyle() const { return m_left; }
    BorderStyle rightBorderStyle() const { return m_right; }
    BorderStyle topBorderStyle() const { return m_top; }
    BorderStyle bottomBorderStyle() const { return m_bottom; }

    // Also selects a solid fill while no pattern is set.
    void setPatternBackgroundColor(const QColor& color);
    FillPattern fillPattern() const { return m_pattern; }
    void setBold(bool bold) { m_bold = bold; }
    bool isBold() const { return m_bold; }
    bool hasBackgroundColor() const { return m_hasBackground; }
    QRgb backgroundColor() const { return m_background; } // 0xRRGGBB

    // True while nothing differs from a fresh format: such cells are written without a style.
    bool isEmpty() const { return key() == Format().key(); }
    // The whole state in one number: equal keys, equal formats.
    quint64 key() const;

private:
    BorderStyle m_left = BorderNone;
    BorderStyle m_right = BorderNone;
    BorderStyle m_top = BorderNone;
    BorderStyle m_bottom = BorderNone;
    FillPattern m_pattern = PatternNone;
    bool m_hasBackground = false;
    bool m_bold = false;
    QRgb m_background = 0;
};

// How a sheet prints. Nothing set: the spreadsheet program's defaults.
struct PageSetup
{
    bool landscape = false;
    // Scaled to this many pages across (0: not scaled); as many pages down as it takes.
    int fitToPagesWide = 0;
    // 1-based rows printed at the top of every page; 0 for none.
    int repeatFirstRow = 0;
    int repeatLastRow = 0;
    // The paper; QPageSize::Custom leaves the printer's own.
    QPageSize::PageSizeId paper = QPageSize::Custom;
};

class Worksheet
{
public:
    QString sheetName() const { return m_name; }

private:
    friend class Document;
    PageSetup m_pageSetup;
    struct Cell
    {
        int row;
        int column;
        int format; // index into the document's distinct formats, -1 for none
        QString text;
    };
    QString m_name;
    std::map<int, double> m_widths; // column -> width
    QVector<Cell> m_cells;
};

class Document
{
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The sheet writes go to; the first worksheet ("Sheet1") is created on demand.
    Worksheet* currentSheet();
    // Appends a worksheet and makes it current. False for an invalid or duplicate name.
    bool addSheet(const QString& name);
    bool renameSheet(const QString& oldName, const QString& newName);
    // Makes the sheet current and the one the workbook opens on.
    bool selectSheet(const QString& name);
    QStringList sheetNames() const;

    // Widths in characters, as stored in the file. A width of 0 collapses the column, which is
    // then also marked hidden (some spreadsheet programs draw a zero width at the default width).
    bool setColumnWidth(int column, double width);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    // The sum of the current sheet's set widths, in characters.
    double columnWidthTotal();

    // The current sheet's print set-up. False for rows out of range.
    bool setPageSetup(const PageSetup& setup);
    // libxlsxwriter's paper number (Excel's): 9 A4, 1 Letter ...; 0 for the printer's default.
    static int paperNumber(QPageSize::PageSizeId paper);

    // Values are always text; a text that starts with "=" stays a text.
    bool write(const QString& cell, const QString& value, const Format& format = Format());
    bool write(int row, int column, const QString& value, const Format& format = Format());

    // Writes the workbook; false with errorString() when it could not be written completely.
    bool saveAs(const QString& fileName);
    QString errorString() const { return m_error; }

    // "B2" -> row 2, column 2. False for anything that is not a cell reference in range.
    static bool parseCell(const QString& cell, int* row, int* column);
    static bool isValidSheetName(const QString& name);
    // The width to hand to libxlsxwriter so that the file stores width.
    static double libraryWidth(double width);

private:
    Worksheet* sheet(const QString& name);
    int formatIndex(const Format& format);

    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    int m_current = -1;
    QVector<Format> m_formats;
    QHash<quint64, int> m_formatIndex;
    QString m_error;
};

} // namespace Xlsx
