#pragma once

#include "cli/Command.h"

#include "audit/AuditStore.h"
#include "audit/Settings.h"

class QCommandLineParser;
class QTextStream;

// A command that opens one audit file, decodes it as the main window would and prints a view
// of it. The display settings come from the settings file unless an option overrides them.
class AuditCommand : public Command
{
public:
    AuditCommand();

protected:
    int perform(const QCommandLineParser& parser) override;

    // The parsed arguments of the running command, for options of a subclass.
    const QCommandLineParser* parser() const { return m_parser; }

    virtual int writeAudit(const AuditStore& store, const DisplaySettings& settings,
                           QTextStream& out) const = 0;

private:
    const QCommandLineParser* m_parser = nullptr;
};
