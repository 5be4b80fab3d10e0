/*
 * Turns a decoded AuditStore into the ReportData that the exports write. For each displayed event
 * it adds the row texts, the DST mark, the stand-out text against the business hours and, when
 * names are given, the user's name. It then adds the users table and the captions. Finally it
 * files each information-panel field either as an information pair or as a configuration entry,
 * copying three of them into named fields.
 */
#include "export/AuditReport.h"

#include "audit/AlarmTexts.h"
#include "audit/AuditStore.h"
#include "audit/DstCorrection.h"
#include "audit/EventDecoding.h"
#include "audit/LockInfoDecoding.h"

ReportData reportDataFromAudit(const AuditStore& store, int dateFormat, int hourFormat,
                               const UserNames& names, const BusinessHours* lockHours)
{
    ReportData data;
    data.dstApplied = store.dstApplied;
    data.eventRows.reserve(store.displayedEvents.size());
    data.dstMarked.reserve(store.displayedEvents.size());
    // The lock's own hours live in the archive; a file on its own gets the default ones.
    const BusinessHours hours = lockHours ? *lockHours : readDefaultBusinessHours();
    for (const AuditEvent& event : store.displayedEvents) {
        data.eventRows.append(eventRowTexts(event, dateFormat, hourFormat));
        data.dstMarked.append(isDstMarked(store, event));
        data.standOut.append(standOutText(event.code, event.time, hours));
        // eventNames stays empty without names. Otherwise it has one entry per event row, matching
        // eventRows index for index.
        if (!names.isEmpty())
            data.eventNames.append(names.nameOfEvent(event.code, event.user));
    }
    data.userRows = usersTableRows(store.lockInfo);
    // The default captions are set before the panel loop, which then passes its own captions to
    // setConfiguration.
    data.setDefaultCaptions();
    for (const PanelField& field : informationPanelFields(store, dateFormat, hourFormat)) {
        if (field.objectName == QLatin1String("labelDlDate"))
            data.downloadDate = field.value;
        else if (field.objectName == QLatin1String("labelLockName"))
            data.lockName = field.value;
        else if (field.objectName == QLatin1String("labelLockSN"))
            data.serialNumber = field.value;
        // Every field lands in exactly one list, including the date, name and serial number
        // already copied above.
        if (ReportData::isInformationLabel(field.objectName))
            data.addInformation(field.caption, field.value);
        else
            data.setConfiguration(field.objectName, field.caption, field.value);
    }
    return data;
}
