/*
 * Turns the count of events kept from an interrupted download into the window's question, and
 * zeroes every event record past that count in the store's buffer.
 */
#include "app/PartialDownload.h"

#include "audit/TranslationFiles.h"

#include <QCoreApplication>

#include <algorithm>

QString PartialDownload::question() const
{
    // Asked by the window, in its words.
    return trMain(QT_TRANSLATE_NOOP("MainWindow",
                                    "Keep the %1 events downloaded before the interruption?"))
        .arg(m_eventsKept);
}

void PartialDownload::keepIn(AuditStore& audit) const
{
    auto& records = audit.eventRecordBuffer;
    // A negative count keeps nothing, and a count beyond the buffer keeps all of it; 3 events keep
    // the first 3 * eventRecordSize bytes.
    const std::size_t kept = std::min(records.size(), std::size_t(std::max(0, m_eventsKept)) *
                                                          AuditStore::eventRecordSize);
    std::fill(records.begin() + std::ptrdiff_t(kept), records.end(), quint8(0));
}
