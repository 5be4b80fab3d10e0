#pragma once

#include "archive/Archive.h"
#include "audit/UserNames.h"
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

private:
    // The lock's names and own hours where the archive knows it; false when it could not be read.
    bool readLockDetails(const QString& serial, UserNames& names, Archive::LockHours& hours) const;
};
