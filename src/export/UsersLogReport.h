#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

struct ReportPages;

// The users log as its window shows it, for a workbook and a PDF report in the audit's style.
struct UsersLogReport
{
    // Column titles "User", "Installed by", "Date" (translated) and the rows, three texts each.
    QStringList titles;
    QVector<QStringList> rows;
    // Which lock, and when the log was read (as displayed).
    QString lockName;
    QString serialNumber;
    QString downloadTime;

    // "Lock name:", "Serial number:" and "PC date/time at users log download:" with their values,
    // those that have one.
    QVector<QPair<QString, QString>> information() const;
};

namespace UsersLogTexts {
QString usersLog();     // "Users log": the sheet, the heading, the PDF's title
QString exported();     // "Users log successfully exported"
QString exportFailed(); // "Unable to export the users log"
} // namespace UsersLogTexts

// The report's body: "Information", then the users log table.
QString usersLogReportHtml(const UsersLogReport& report);

// Workbook: sheet "Users log" (header row 2, rows from 3, in columns B to D) and sheet
// "Information". PDF: the audit report's pages. fileName gets ".xlsx" / ".pdf" when it has no
// suffix. On failure both return false, leave no file behind and set *errorText, when given, to
// "Unable to export the users log".
bool writeUsersLogWorkbook(const UsersLogReport& report, const QString& fileName,
                           QString* errorText = nullptr);
bool writeUsersLogPdf(const UsersLogReport& report, const QString& fileName,
                      QString* errorText = nullptr);
// The report's pages, in the audit report's style.
ReportPages usersLogReportPages(const UsersLogReport& report);
