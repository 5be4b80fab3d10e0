/*
 * Declares the users command, printing the audit's users table through writeAudit.
 */
#pragma once

#include "cli/AuditCommand.h"

class UsersCommand : public AuditCommand
{
public:
    UsersCommand();

protected:
    int writeAudit(const AuditStore& store, const DisplaySettings& settings,
                   QTextStream& out) const override;
};
