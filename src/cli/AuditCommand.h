#pragma once

#include "Command.h"

#include "AuditStore.h"
#include "Settings.h"

class QTextStream;

// A command that opens one audit file, decodes it as the main window would and prints a view
// of it. The display settings come from the settings file unless an option overrides them.
class AuditCommand : public Command
{
public:
    AuditCommand();

    int execute(const QStringList& arguments) override;

protected:
    virtual void writeAudit(const AuditStore& store, const DisplaySettings& settings,
                            QTextStream& out) const = 0;
};
