#pragma once

#include "ReportData.h"

#include <QString>

// Writes the audit workbook: sheets "Audit", "Users" and "Configuration" (names translated).
// fileName gets ".xlsx" when it has no suffix. On failure returns false, leaves no file behind
// (an earlier file of that name stays as it was) and sets *errorText, when given, to
// "Unable to export the audit".
bool writeAuditWorkbook(const ReportData& data, const QString& fileName,
                        QString* errorText = nullptr);
