#pragma once

#include "audit/AuditStore.h"

#include <QString>

// What a failed or cancelled download leaves: the events that arrived before the interruption.
// Only those whose places are certain count, and the window offers to keep them.
class PartialDownload
{
public:
    explicit PartialDownload(int eventsKept) : m_eventsKept(eventsKept) {}

    // There is something to offer: at least one event arrived.
    bool canKeep() const { return m_eventsKept > 0; }
    // "Keep the %1 events downloaded before the interruption?"
    QString question() const;
    // Clears every event record after the kept events, so that nothing uncertain is decoded.
    void keepIn(AuditStore& audit) const;

private:
    int m_eventsKept;
};
