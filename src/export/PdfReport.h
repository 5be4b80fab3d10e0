#pragma once

#include "ReportData.h"

#include <QString>

class QWidget;

// The landscape PDF report of the audit: events (six columns, or seven with the "Date with DST"
// column when dstApplied), users and configuration, a page header with the program title and a
// page footer with the file name, "Page n of N" and the download date. Every text taken from the
// data is HTML-escaped.

// The body document.
QString auditReportHtml(const ReportData& data);
// The page header band.
QString auditReportHeaderHtml();
// The page footer band, "&page;" and "&total;" left for the printer.
QString auditReportFooterHtml(const QString& fileName, const QString& downloadDate);

// Writes the report. fileName gets ".pdf" when it has no suffix; the footer shows the name
// written. On failure returns false, leaves no file behind (an earlier file of that name stays
// as it was) and sets *errorText, when given, to "Unable to export the audit".
bool writeAuditReport(const ReportData& data, const QString& fileName,
                      QString* errorText = nullptr);

// The same report on a printer chosen in the print dialog; false when the dialog was cancelled.
bool printAuditReport(const ReportData& data, QWidget* parent);
