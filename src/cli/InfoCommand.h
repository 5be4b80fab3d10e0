/*
 * Declares the info command, whose writeAudit prints an audit's information panel fields.
 */
#pragma once

#include "cli/AuditCommand.h"

class InfoCommand : public AuditCommand
{
public:
    InfoCommand();

protected:
    int writeAudit(const AuditStore& store, const DisplaySettings& settings,
                   QTextStream& out) const override;
};
