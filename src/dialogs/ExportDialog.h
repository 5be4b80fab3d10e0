#pragma once

#include "export/ReportData.h"

#include <QString>

#include <functional>

class QTextDocument;
class QWidget;
class TextPrinter;
struct ReportPages;
struct UsersLogReport;

enum class ExportKind
{
    Pdf,
    Workbook,
};

// Export as a technician starts it: asks for the file name, writes the report or workbook and
// says how it went ("Audit successfully exported", or the failure and where it happened). A
// cancelled file dialog says nothing. The data is only gathered once a name was chosen.
void exportWithDialog(QWidget* parent, ExportKind kind, const std::function<ReportData()>& data);

// The same for another export: write(fileName, &error) writes it once a name was chosen, and
// doneText is the message of success.
void exportFileWithDialog(QWidget* parent, ExportKind kind,
                          const std::function<bool(const QString&, QString*)>& write,
                          const QString& doneText);

// What the system says about the place an export could not be written to.
QString exportFailureReason(const QString& fileName);

// Prints document (or, when null, printer's stored body) on a printer chosen in the print
// dialog, titled caption or "Print Document"; returns whether the dialog was accepted.
bool printWithDialog(TextPrinter& printer, const QTextDocument* document, QWidget* parent,
                     const QString& caption = QString());

// A report on a printer chosen in the print dialog; false when the dialog was cancelled.
bool printReportPages(const ReportPages& pages, QWidget* parent);
bool printAuditReport(const ReportData& data, QWidget* parent);
bool printUsersLog(const UsersLogReport& report, QWidget* parent);
