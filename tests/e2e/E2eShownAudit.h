#pragma once

// What the main window shows of an audit, as text, for comparing a download or key read with
// the audit file it came from.

#include "audit/AuditDecoding.h"
#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/DallasImage.h"
#include "audit/EventDecoding.h"
#include "audit/LockInfoDecoding.h"
#include "audit/Settings.h"

#include <QStringList>

#include <memory>

namespace E2eShownAudit {

// Events table rows, then the information panel, then the users table.
inline QStringList shown(const AuditStore& store, bool withPcDate = true)
{
    const DisplaySettings settings = DisplaySettings::read();
    QStringList lines;
    for (const AuditEvent& event : store.displayedEvents)
        lines << eventRowTexts(event, settings.dateFormat, settings.hourFormat)
                     .join(QLatin1Char('|'));
    const auto fields = informationPanelFields(store, settings.dateFormat, settings.hourFormat);
    for (const PanelField& field : fields) {
        if (withPcDate || field.objectName != QLatin1String("labelDlDate2"))
            lines << field.objectName + QLatin1Char('=') + field.value;
    }
    const auto users = usersTableRows(store.lockInfo);
    for (const QStringList& row : users)
        lines << row.join(QLatin1Char('|'));
    return lines;
}

// The main window's decode sequence after new raw data; false when a key image is refused.
inline bool decode(AuditStore& store)
{
    const int auditType = DisplaySettings::read().auditType;
    if (store.auditFromLock) {
        decodeLockAudit(store, auditType);
        return true;
    }
    return decodeKeyAudit(store, auditType).ok;
}

inline QString keypadDateLabel(const AuditStore& store)
{
    const DisplaySettings settings = DisplaySettings::read();
    const auto fields = informationPanelFields(store, settings.dateFormat, settings.hourFormat);
    for (const PanelField& field : fields) {
        if (field.objectName == QLatin1String("labelDlDate"))
            return field.value;
    }
    return QString();
}

// Opening an audit file as the main window does.
inline bool open(const QString& path, AuditStore& store)
{
    store.reset(true);
    AuditFile file;
    return file.load(path, store) && decode(store);
}

// The event block of an audit file as saved (empty when the file does not load).
inline QByteArray eventBlock(const QString& path)
{
    // The store is large: on the heap.
    const auto store = std::make_unique<AuditStore>();
    AuditFile file;
    if (!file.load(path, *store))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(store->eventRecordBuffer.data()),
                      AuditFile::eventBlockLength(*store));
}

} // namespace E2eShownAudit
