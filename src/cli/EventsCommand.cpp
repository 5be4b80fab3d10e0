/*
 * Runs the events command, which writes an audit's displayed events as CSV: a header of the
 * exported column titles, then one record per event in the date and hour formats of the display
 * settings. With --marked each line gains one more column, "yes" where the event is DST-marked and
 * empty otherwise, so every row keeps the header's width.
 */
#include "cli/EventsCommand.h"

#include "audit/DstCorrection.h"
#include "audit/EventDecoding.h"
#include "cli/TextOutput.h"
#include "export/ReportData.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {
const QString markedOption = QStringLiteral("marked");
}

// The events table as the main window shows it, one CSV line per row.
EventsCommand::EventsCommand()
{
    name = QStringLiteral("events");
    description = QStringLiteral("Print the events table of an audit file as CSV.");
    options << QCommandLineOption(markedOption,
                                  QStringLiteral("Add a last column \"DST mark\": yes where the "
                                                 "\"Date with DST\" cell would be yellow."));
}

int EventsCommand::writeAudit(const AuditStore& store, const DisplaySettings& settings,
                              QTextStream& out) const
{
    const bool marked = parser()->isSet(markedOption);
    QStringList header = ExportTexts::eventColumnTitles();
    if (marked)
        header << QCoreApplication::translate("Cli", "DST mark");
    out << csvRecord(header);
    for (const AuditEvent& event : store.displayedEvents) {
        QStringList row = eventRowTexts(event, settings.dateFormat, settings.hourFormat);
        if (marked)
            row << (isDstMarked(store, event) ? QCoreApplication::translate("Cli", "yes")
                                              : QString());
        out << csvRecord(row);
    }
    return Success;
}
