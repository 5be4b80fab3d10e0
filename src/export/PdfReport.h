#pragma once

#include "export/ReportData.h"

#include <QPair>
#include <QString>
#include <QVector>

class TextPrinter;

// The landscape PDF report of the audit: events (six columns, or seven with the "Date with DST"
// column when dstApplied), users and configuration, a page header with the program title and a
// page footer with the file's name, "Page n of N" and the download date. Every text taken from
// the data is HTML-escaped. The column titles of a table are repeated at the top of every page
// it runs onto.

// The body document.
QString auditReportHtml(const ReportData& data);
// The page header band.
QString auditReportHeaderHtml();
// The page footer band, "&page;" and "&total;" left for the printer. Only the file's own name is
// shown, never the folders it was written to.
QString auditReportFooterHtml(const QString& fileName, const QString& downloadDate);
// The PDF's title: what it is, the lock and the date, e.g. "Audit - LOCK01 SN1234 - 15/06/2021
// 10.20.30"; parts without a text are left out.
QString reportTitle(const QString& kind, const QString& lockName, const QString& serialNumber,
                    const QString& date);
// The PDF's creator: the program and its version.
QString reportCreator();

// Writes the report. fileName gets ".pdf" when it has no suffix; the footer shows the name
// written. On failure returns false, leaves no file behind (an earlier file of that name stays
// as it was) and sets *errorText, when given, to "Unable to export the audit".
bool writeAuditReport(const ReportData& data, const QString& fileName,
                      QString* errorText = nullptr);

// What every report is made of, so that other tables are laid out as the audit is.
struct ReportPages
{
    QString title;      // the PDF's title
    QString bodyHtml;   // the body document
    QString footerDate; // the date on the right of the footer
};

// Pieces of a report body in the audit report's style.
namespace ReportHtml {
QString escaped(const QString& text);
// "<table ...>" with the reports' style.
QString tableStart();
// A level-1 heading with the breaks around it; first says whether it opens the body.
QString heading(const QString& text, bool first);
// The title row of a table, a "<thead>" so that it is repeated on every page: pairs of a width
// ("30%") and a title.
QString titleRow(const QVector<QPair<QString, QString>>& columns);
// One data row.
QString row(const QStringList& cells);
// The "Information" section: caption and value pairs. Empty without pairs.
QString informationSection(const QVector<QPair<QString, QString>>& pairs);
} // namespace ReportHtml

// Writes pages as a PDF to fileName exactly as given (no suffix added). False when the file
// could not be written completely; then nothing is left behind.
bool writeReportPdf(const ReportPages& pages, const QString& fileName);
// The reports' page set-up on printer, for a PDF file and for a printer alike: margins,
// landscape, the bands (fileName named in the footer; empty on paper), title and creator.
void setUpReport(TextPrinter& printer, const ReportPages& pages, const QString& fileName);
// The audit report's pages.
ReportPages auditReportPages(const ReportData& data);
