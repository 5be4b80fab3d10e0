/*
 * Prints an HTML body on an owned QPrinter, page by page, with optional header and footer bands.
 * exportPdf and printDocument copy the given document, or build one from the stored HTML, into
 * m_tempDoc. print then lays it out at the body rectangle's size, works out the page range and the
 * order of copies, and paintPage draws each page's rules, bands and body slice. m_tempDoc is
 * released after printing, and m_printed carries the result back. Lengths kept in millimetres
 * become device units through the device's logical DPI. The setters reset values outside their
 * allowed range to zero.
 */
#include "export/TextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>

namespace {

// Inches per millimetre (about 1/25.4). With the logical DPI it turns millimetres into device
// units: 10 mm at 1200 dpi is about 472 units.
constexpr double inchesPerMm = 0.039370147;

double mmToX(double mm, const QPaintDevice* device)
{
    return mm * inchesPerMm * device->logicalDpiX();
}

double mmToY(double mm, const QPaintDevice* device)
{
    return mm * inchesPerMm * device->logicalDpiY();
}

// Device units per typographic point (1/72 inch), about 16.7 at 1200 dpi; used to turn rule widths
// into pen widths.
double onePoint(const QPaintDevice* device)
{
    return device->logicalDpiY() / 72.0;
}

} // namespace

TextPrinter::TextPrinter(QObject* parent)
    : QObject(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The paper is the whole sheet: every margin is ours.
    m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    m_printer->setFullPage(true);
    m_printer->setPageOrientation(QPageLayout::Portrait);
    // The system locale's country picks the starting paper size; setPageSize can replace it later.
    m_printer->setPageSize(QPageSize(defaultPageSize(QLocale::system().country())));
}

TextPrinter::~TextPrinter() = default;

// AnyCountry, the value for a locale with no country, gets Letter like the United States and
// Canada.
QPageSize::PageSizeId TextPrinter::defaultPageSize(QLocale::Country country)
{
    switch (country) {
    case QLocale::AnyCountry:
    case QLocale::Canada:
    case QLocale::UnitedStates:
    case QLocale::UnitedStatesMinorOutlyingIslands:
        return QPageSize::Letter;
    default:
        return QPageSize::A4;
    }
}

void TextPrinter::setPageSize(QPageSize::PageSizeId size)
{
    m_printer->setPageSize(QPageSize(size));
}

QPageSize::PageSizeId TextPrinter::pageSize() const
{
    return m_printer->pageLayout().pageSize().id();
}

void TextPrinter::setOrientation(QPageLayout::Orientation orientation)
{
    m_printer->setPageOrientation(orientation);
}

QPageLayout::Orientation TextPrinter::orientation() const
{
    return m_printer->pageLayout().orientation();
}

void TextPrinter::setDocName(const QString& name)
{
    m_printer->setDocName(name);
}

QString TextPrinter::docName() const
{
    return m_printer->docName();
}

void TextPrinter::setCreator(const QString& creator)
{
    m_printer->setCreator(creator);
}

QString TextPrinter::creator() const
{
    return m_printer->creator();
}

QFont TextPrinter::plainTextFont(const QFont& font)
{
    QFont plain = font;
    // A ligature glyph ("fi") reaches the PDF's text layer as one character: searches and
    // copied text would miss the word.
    plain.setStyleStrategy(QFont::StyleStrategy(plain.styleStrategy() | QFont::PreferNoShaping));
    // The report's base size is its own, not the desktop's (Qt 6's offscreen default is 9 points,
    // Qt 5's 12): text without a size of its own prints alike everywhere.
    plain.setPointSizeF(12.0);
    return plain;
}

// The bounds compare millimetres with the paper's device units, as this class always has.
int TextPrinter::paperWidth() const
{
    // With zero margins and full-page mode, the full rectangle is the whole sheet, in device
    // pixels at the printer's resolution.
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).width();
}

int TextPrinter::paperHeight() const
{
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution()).height();
}

void TextPrinter::setLeftMargin(double mm)
{
    // A value outside the open range (0, half the paper width) is not clamped: it sets the margin
    // to zero.
    m_leftMargin = (mm > 0 && mm < paperWidth() / 2) ? mm : 0.0;
}

void TextPrinter::setRightMargin(double mm)
{
    m_rightMargin = (mm > 0 && mm < paperWidth() / 2) ? mm : 0.0;
}

void TextPrinter::setTopMargin(double mm)
{
    // The top and bottom margins are limited to a quarter of the paper height.
    m_topMargin = (mm > 0 && mm < paperHeight() / 4) ? mm : 0.0;
}

void TextPrinter::setBottomMargin(double mm)
{
    m_bottomMargin = (mm > 0 && mm < paperHeight() / 4) ? mm : 0.0;
}

void TextPrinter::setMargins(double mm)
{
    // The value must pass both the height and the width check. One value is shared by all four
    // margins, so a rejected value clears every margin.
    const double margin = (mm > 0 && mm < paperHeight() / 2 && mm < paperWidth() / 2) ? mm : 0.0;
    m_leftMargin = m_rightMargin = m_topMargin = m_bottomMargin = margin;
}

void TextPrinter::setSpacing(double mm)
{
    // The upper bound of an eighth of the paper height is inclusive. A header or footer size of
    // zero means no band at all: contentRect and paintPage skip it.
    m_spacing = (mm > 0 && mm <= paperHeight() / 8) ? mm : 0.0;
}

void TextPrinter::setHeaderSize(double mm)
{
    m_headerSize = (mm > 0 && mm <= paperHeight() / 8) ? mm : 0.0;
}

void TextPrinter::setFooterSize(double mm)
{
    m_footerSize = (mm > 0 && mm <= paperHeight() / 8) ? mm : 0.0;
}

void TextPrinter::setHeaderRule(double points)
{
    // A negative width becomes zero, and paintPage draws no rule for zero.
    m_headerRule = std::max(points, 0.0);
}

void TextPrinter::setFooterRule(double points)
{
    m_footerRule = std::max(points, 0.0);
}

// The size is scaled from the printer's resolution to the device's logical DPI, so the physical
// size stays the same: a width of 12000 at 1200 dpi becomes 960 on a 96 dpi device.
QRectF TextPrinter::paperRect(const QPaintDevice* device) const
{
    const int resolution = m_printer->resolution();
    const QRect paper = m_printer->pageLayout().fullRectPixels(resolution);
    return QRectF(paper.x(), paper.y(), paper.width() * double(device->logicalDpiX()) / resolution,
                  paper.height() * double(device->logicalDpiY()) / resolution);
}

// Spacing counts only next to a band that exists. With 5 mm margins, a 10 mm header and 5 mm
// spacing, the body starts 20 mm below the paper's top. The footer only reduces the height.
QRectF TextPrinter::contentRect(const QPaintDevice* device) const
{
    const QRectF paper = paperRect(device);
    double x = paper.x() + mmToX(m_leftMargin, device);
    double y = paper.y() + mmToY(m_topMargin, device);
    double width = paper.width() - mmToX(m_leftMargin + m_rightMargin, device);
    double height = paper.height() - mmToY(m_topMargin + m_bottomMargin, device);
    if (m_headerSize > 0) {
        y += mmToY(m_headerSize + m_spacing, device);
        height -= mmToY(m_headerSize + m_spacing, device);
    }
    if (m_footerSize > 0)
        height -= mmToY(m_footerSize + m_spacing, device);
    return QRectF(x, y, width, height);
}

QRectF TextPrinter::headerRect(const QPaintDevice* device) const
{
    const QRectF body = contentRect(device);
    const QRectF paper = paperRect(device);
    // The header starts right under the top margin, as wide as the body; the spacing lies between
    // the header and the body.
    return QRectF(body.x(), paper.y() + mmToY(m_topMargin, device), body.width(),
                  mmToY(m_headerSize, device));
}

QRectF TextPrinter::footerRect(const QPaintDevice* device) const
{
    const QRectF body = contentRect(device);
    const QRectF paper = paperRect(device);
    // The footer's lower edge sits on the bottom margin.
    return QRectF(body.x(),
                  paper.y() + paper.height() - mmToY(m_bottomMargin + m_footerSize, device),
                  body.width(), mmToY(m_footerSize, device));
}

QString TextPrinter::bandText(const QString& text, int page, int total) const
{
    // The date is read on each call, so every page's band asks for it again.
    const QDate today = QDate::currentDate();
    QString result = text;
    result.replace(QLatin1String("&page;"), QString::number(page));
    result.replace(QLatin1String("&total;"), QString::number(total));
    // An empty format falls back to Qt::TextDate.
    result.replace(QLatin1String("&date;"), m_dateFormat.isEmpty() ? today.toString(Qt::TextDate)
                                                                   : today.toString(m_dateFormat));
    return result;
}

QVector<int> TextPrinter::pageSequence(int firstPage, int lastPage, int copies, bool collate,
                                       bool lastPageFirst)
{
    // When firstPage is greater than lastPage, the range is empty and so is the result.
    QVector<int> range;
    for (int page = firstPage; page <= lastPage; ++page)
        range.append(page);
    if (lastPageFirst)
        std::reverse(range.begin(), range.end());
    // Zero or negative copy counts print once. Example with pages 1 to 3 and 2 copies: collated
    // gives 1,2,3,1,2,3 and uncollated gives 1,1,2,2,3,3. lastPageFirst reverses the range first,
    // giving 3,2,1,3,2,1 when collated.
    copies = std::max(copies, 1);
    QVector<int> sequence;
    sequence.reserve(range.size() * copies);
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            sequence += range;
    } else {
        for (int page : qAsConst(range))
            sequence.insert(sequence.size(), copies, page);
    }
    return sequence;
}

void TextPrinter::prepareDocument(const QTextDocument* document)
{
    if (document) {
        // The clone takes the page size, paint device and root-frame margin that print sets, so
        // the caller's document is left as it was.
        m_tempDoc.reset(document->clone());
        m_tempDoc->setDefaultFont(plainTextFont(m_tempDoc->defaultFont()));
    } else {
        m_tempDoc = std::make_unique<QTextDocument>();
        // The font is set before setHtml, so stored HTML without its own size is laid out at 12
        // points.
        m_tempDoc->setDefaultFont(plainTextFont(m_tempDoc->defaultFont()));
        m_tempDoc->setHtml(m_html);
    }
}

bool TextPrinter::exportPdf(const QTextDocument* document, const QString& fileName)
{
    // The output format and file name stay set on the printer, so later printDocument calls also
    // write this PDF file.
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(fileName);
    return printDocument(document);
}

bool TextPrinter::printDocument(const QTextDocument* document)
{
    // print needs m_tempDoc. Called directly as a slot, outside this method, it finds no document
    // and reports failure.
    prepareDocument(document);
    print(m_printer.get());
    m_tempDoc.reset();
    return m_printed;
}

void TextPrinter::print(QPrinter* printer)
{
    m_printed = false;
    if (!printer || !m_tempDoc)
        return;

    QTextDocument* document = m_tempDoc.get();
    document->setUseDesignMetrics(true);
    // Laying out on the printer measures the fonts in printer units, and the page size makes
    // pageCount split the text at the body's height.
    document->documentLayout()->setPaintDevice(printer);
    document->setPageSize(contentRect(printer).size());
    QTextFrameFormat rootFormat = document->rootFrame()->frameFormat();
    // The margins already come from contentRect, so the root frame must not add its own.
    rootFormat.setMargin(0);
    document->rootFrame()->setFrameFormat(rootFormat);
    const int total = document->pageCount();

    int first = printer->fromPage();
    int last = printer->toPage();
    // A from and to of 0 mean that no range was chosen: all pages. Otherwise a range of 2 to 99 on
    // a 5-page document becomes 2 to 5.
    if (first == 0 && last == 0) {
        first = 1;
        last = total;
    } else {
        first = std::max(first, 1);
        last = (last == 0 || last > total) ? total : last;
    }
    // A print system that makes the copies itself gets each page once.
    const int copies = printer->supportsMultipleCopies() ? 1 : printer->copyCount();
    const QVector<int> pages = pageSequence(first, last, copies, printer->collateCopies(),
                                            printer->pageOrder() == QPrinter::LastPageFirst);

    QPainter painter;
    // If the painter cannot start, m_printed stays false.
    if (!painter.begin(printer))
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    bool complete = true;
    for (int i = 0; i < pages.size(); ++i) {
        // The state is checked before each page, so a cancelled job stops the loop.
        const QPrinter::PrinterState state = printer->printerState();
        if (state == QPrinter::Aborted || state == QPrinter::Error) {
            complete = false;
            break;
        }
        // The first page already exists once begin succeeds; newPage is needed only between pages.
        if (i > 0 && !printer->newPage()) {
            complete = false;
            break;
        }
        paintPage(&painter, pages.at(i), total);
    }
    // end() finishes the output, so a file that cannot be completed also counts as a failure.
    complete = painter.end() && complete;
    m_printed = complete;
}

void TextPrinter::paintPage(QPainter* painter, int page, int total)
{
    const QPaintDevice* device = painter->device();
    const double point = onePoint(device);

    if (m_headerSize > 0) {
        const QRectF band = headerRect(device);
        if (m_headerRule > 0) {
            painter->save();
            // The pen is centred on the line, so moving down by half its width plus one point
            // leaves a one-point gap under the band, with the whole stroke below it.
            painter->translate(0, point + m_headerRule * point / 2.0);
            painter->setPen(QPen(QBrush(Qt::black), m_headerRule * point, Qt::SolidLine,
                                 Qt::SquareCap, Qt::BevelJoin));
            painter->drawLine(band.bottomLeft(), band.bottomRight());
            painter->restore();
        }
        paintBand(painter, band, m_headerText, page, total, true);
    }

    if (m_footerSize > 0) {
        const QRectF band = footerRect(device);
        if (m_footerRule > 0) {
            painter->save();
            // The same gap, mirrored above the footer's top edge.
            painter->translate(0, -(point + m_footerRule * point / 2.0));
            painter->setPen(QPen(QBrush(Qt::black), m_footerRule * point, Qt::SolidLine,
                                 Qt::SquareCap, Qt::BevelJoin));
            painter->drawLine(band.topLeft(), band.topRight());
            painter->restore();
        }
        paintBand(painter, band, m_footerText, page, total, false);
    }

    // The page-th slice of the body as paginated for the body rectangle. The layout draws every
    // line that touches the slice, so the first line of the next page (starting exactly at its
    // lower edge) would go into the PDF under the clip, invisible but found by a search, and the
    // last line of the previous page likewise: the slice is narrowed by one device unit at each
    // end, less than any line's height.
    const QRectF body = contentRect(device);
    // Example: with a body height of 1000 units, page 3 shows document offsets 2001 to 2999,
    // placed at the body's top.
    const double offset = (page - 1) * body.height();
    painter->save();
    painter->translate(body.left(), body.top() - offset);
    m_tempDoc->drawContents(painter, QRectF(0, offset + 1.0, body.width(), body.height() - 2.0));
    painter->restore();
}

void TextPrinter::paintBand(QPainter* painter, const QRectF& band, const QString& html, int page,
                            int total, bool alignBottom)
{
    // The text sits 1 mm inside its band. A document margin would do it, but that is counted in
    // screen pixels, which Qt 5 and Qt 6 scale differently onto the printer.
    const QPaintDevice* device = painter->device();
    const double insetX = mmToX(1.0, device);
    const double insetY = mmToY(1.0, device);
    QTextDocument document;
    document.setUseDesignMetrics(true);
    document.documentLayout()->setPaintDevice(painter->device());
    document.setDocumentMargin(0);
    document.setDefaultFont(plainTextFont(document.defaultFont()));
    document.setHtml(bandText(html, page, total));
    // At least 1 unit each way, so a band narrower or shorter than 2 mm still gets a valid page
    // size.
    document.setPageSize(QSizeF(std::max(band.width() - 2 * insetX, 1.0),
                                std::max(band.height() - 2 * insetY, 1.0)));
    // The height of the laid-out text plus both insets; it can be taller than the band.
    const double height = document.size().height() + 2 * insetY;

    painter->save();
    if (alignBottom) {
        // A header taller than its band grows upwards, drawn whole.
        painter->translate(band.left() + insetX, band.top() + band.height() - height + insetY);
        document.drawContents(painter, QRectF(-insetX, -insetY, band.width(), height));
    } else {
        painter->translate(band.left() + insetX, band.top() + insetY);
        // The footer's text starts at its band's top, and the clip ends at the band's height, so
        // text that does not fit is cut off.
        document.drawContents(painter, QRectF(-insetX, -insetY, band.width(), band.height()));
    }
    painter->restore();
}
