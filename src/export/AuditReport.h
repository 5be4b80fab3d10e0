#pragma once

#include "audit/AlarmTexts.h"
#include "audit/UserNames.h"
#include "export/ReportData.h"

struct AuditStore;

// The report data of a decoded audit, exactly as the main window would show it with these
// display settings: the command-line tool's way to the same workbook and report.
// names: the lock's user names, a "Name" column where there are any; hours: the lock's business
// hours (the settings' default when there are none).
ReportData reportDataFromAudit(const AuditStore& store, int dateFormat, int hourFormat,
                               const UserNames& names = UserNames(),
                               const BusinessHours* hours = nullptr);
