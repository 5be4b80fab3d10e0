/*
 * Declares the events command, which writes an audit's events as CSV lines.
 */
#pragma once

#include "cli/AuditCommand.h"

class EventsCommand : public AuditCommand
{
public:
    EventsCommand();

protected:
    int writeAudit(const AuditStore& store, const DisplaySettings& settings,
                   QTextStream& out) const override;
};
