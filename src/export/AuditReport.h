#pragma once

#include "export/ReportData.h"

struct AuditStore;

// The report data of a decoded audit, exactly as the main window would show it with these
// display settings: the command-line tool's way to the same workbook and report.
ReportData reportDataFromAudit(const AuditStore& store, int dateFormat, int hourFormat);
