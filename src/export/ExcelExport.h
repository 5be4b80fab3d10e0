#pragma once

#include "export/ReportData.h"

#include <QPair>
#include <QString>
#include <QVector>

namespace Xlsx {
class Document;
class Format;
} // namespace Xlsx

// Writes the audit workbook: sheets "Audit", "Users" and "Configuration" (names translated).
// fileName gets ".xlsx" when it has no suffix. On failure returns false, leaves no file behind
// (an earlier file of that name stays as it was) and sets *errorText, when given, to
// "Unable to export the audit".
bool writeAuditWorkbook(const ReportData& data, const QString& fileName,
                        QString* errorText = nullptr);

// The current sheet's print set-up: the locale's paper, one page wide (landscape when the
// columns are wide), titleRow (1-based, 0 for none) repeated at the top of every page.
void setUpSheetPrinting(Xlsx::Document& xlsx, int titleRow);
// Adds the sheet "Information" (translated) with caption and value pairs from B2 on, in the
// data format's thin borders, and makes it current.
void writeInformationSheet(Xlsx::Document& xlsx, const QVector<QPair<QString, QString>>& pairs,
                           Xlsx::Format& format);
// Saves the workbook as target through a part file: all or nothing.
bool saveWorkbook(Xlsx::Document& xlsx, const QString& target);
