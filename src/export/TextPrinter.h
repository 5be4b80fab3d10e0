#pragma once

#include <QFont>
#include <QLocale>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVector>

#include <memory>

class QPaintDevice;
class QPainter;
class QPrinter;
class QTextDocument;

// Lays an HTML body out on printer pages, with an optional HTML header band and footer band on
// every page. In the bands "&page;", "&total;" and "&date;" become the page number, the page
// count and today's date. Lengths are millimetres, rules are points.
class TextPrinter : public QObject
{
    Q_OBJECT
public:
    explicit TextPrinter(QObject* parent = nullptr);
    ~TextPrinter() override;

    void setPageSize(QPageSize::PageSizeId size);
    QPageSize::PageSizeId pageSize() const;
    void setOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation orientation() const;

    void setLeftMargin(double mm);
    double leftMargin() const { return m_leftMargin; }
    void setRightMargin(double mm);
    double rightMargin() const { return m_rightMargin; }
    void setTopMargin(double mm);
    double topMargin() const { return m_topMargin; }
    void setBottomMargin(double mm);
    double bottomMargin() const { return m_bottomMargin; }
    void setMargins(double mm);
    void setSpacing(double mm);
    double spacing() const { return m_spacing; }

    void setHeaderSize(double mm);
    double headerSize() const { return m_headerSize; }
    void setHeaderRule(double points);
    double headerRule() const { return m_headerRule; }
    void setHeaderText(const QString& html) { m_headerText = html; }
    QString headerText() const { return m_headerText; }
    void setFooterSize(double mm);
    double footerSize() const { return m_footerSize; }
    void setFooterRule(double points);
    double footerRule() const { return m_footerRule; }
    void setFooterText(const QString& html) { m_footerText = html; }
    QString footerText() const { return m_footerText; }

    // Body printed when an output operation is given no document.
    void setHtml(const QString& html) { m_html = html; }
    QString html() const { return m_html; }
    // Format of "&date;"; empty for the toolkit's default textual date.
    void setDateFormat(const QString& format) { m_dateFormat = format; }
    QString dateFormat() const { return m_dateFormat; }
    // The PDF's title and creator (the print job's name and the producing program).
    void setDocName(const QString& name);
    QString docName() const;
    void setCreator(const QString& creator);
    QString creator() const;

    // Writes document (or, when null, the stored body) as PDF to fileName, as given. Returns
    // whether the file was written completely.
    bool exportPdf(const QTextDocument* document, const QString& fileName);
    // Prints document (or, when null, the stored body) on printer() as it is set up, a print
    // dialog's choice for instance. Returns whether every page was painted.
    bool printDocument(const QTextDocument* document);

    QPrinter* printer() const { return m_printer.get(); }

    // Geometry on device, in its units.
    QRectF paperRect(const QPaintDevice* device) const;
    QRectF contentRect(const QPaintDevice* device) const;
    QRectF headerRect(const QPaintDevice* device) const;
    QRectF footerRect(const QPaintDevice* device) const;

    // text with the three tokens replaced.
    QString bandText(const QString& text, int page, int total) const;

    // The font documents are laid out with by default: the toolkit's, without ligatures or
    // other shaping that Latin text does not need, so that a PDF's text reads as written.
    static QFont plainTextFont(const QFont& font);

    static QPageSize::PageSizeId defaultPageSize(QLocale::Country country);
    // Pages to paint, in order, for a range of pages: copies of the whole range one after the
    // other when collated, else each page repeated in a row.
    static QVector<int> pageSequence(int firstPage, int lastPage, int copies, bool collate,
                                     bool lastPageFirst);

public slots:
    void print(QPrinter* printer);

private:
    void prepareDocument(const QTextDocument* document);
    void paintPage(QPainter* painter, int page, int total);
    void paintBand(QPainter* painter, const QRectF& band, const QString& html, int page, int total,
                   bool alignBottom);
    int paperWidth() const;
    int paperHeight() const;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QTextDocument> m_tempDoc;
    double m_leftMargin = 5.0;
    double m_rightMargin = 5.0;
    double m_topMargin = 5.0;
    double m_bottomMargin = 5.0;
    double m_spacing = 5.0;
    double m_headerSize = 0.0;
    double m_headerRule = 0.5;
    QString m_headerText;
    double m_footerSize = 0.0;
    double m_footerRule = 0.5;
    QString m_footerText;
    QString m_html;
    QString m_dateFormat;
    bool m_printed = false;
};
