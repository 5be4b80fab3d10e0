/*
 * Prints an audit's information panel as CSV: writeAudit asks informationPanelFields for the
 * caption/value pairs, formatted with the user's date and hour formats, and writes each pair as a
 * two-field record.
 */
#include "cli/InfoCommand.h"

#include "audit/LockInfoDecoding.h"
#include "cli/TextOutput.h"

// The Configuration tab and the two download dates: one "caption,value" line per label.
InfoCommand::InfoCommand()
{
    name = QStringLiteral("info");
    description = QStringLiteral("Print the lock information and configuration of an audit "
                                 "file as CSV.");
}

int InfoCommand::writeAudit(const AuditStore& store, const DisplaySettings& settings,
                            QTextStream& out) const
{
    const QVector<PanelField> fields =
        informationPanelFields(store, settings.dateFormat, settings.hourFormat);
    for (const PanelField& field : fields)
        out << csvRecord({field.caption, field.value});
    return Success;
}
