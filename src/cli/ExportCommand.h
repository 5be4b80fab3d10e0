#pragma once

#include "cli/AuditCommand.h"

// Writes the workbook or the PDF report the program would export after opening the same audit
// with the same settings.
class ExportCommand : public AuditCommand
{
public:
    ExportCommand();

protected:
    int writeAudit(const AuditStore& store, const DisplaySettings& settings,
                   QTextStream& out) const override;
};
