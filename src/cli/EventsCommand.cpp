#include "EventsCommand.h"

#include "EventDecoding.h"
#include "TextOutput.h"

// The events table as the main window shows it, one CSV line per row.
EventsCommand::EventsCommand()
{
    name = QStringLiteral("events");
    description = QStringLiteral("Print the events table of an audit file as CSV.");
}

void EventsCommand::writeAudit(const AuditStore& store, const DisplaySettings& settings,
                               QTextStream& out) const
{
    out << csvRecord({QStringLiteral("#"), QStringLiteral("Device"), QStringLiteral("Date"),
                      QStringLiteral("Date with DST"), QStringLiteral("User"),
                      QStringLiteral("Event"), QStringLiteral("Event ID")});
    for (const AuditEvent& event : store.displayedEvents)
        out << csvRecord(eventRowTexts(event, settings.dateFormat, settings.hourFormat));
}
