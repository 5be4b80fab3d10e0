#pragma once

#include "audit/AuditStore.h"

#include <algorithm>
#include <initializer_list>

// Writes event record `index` of the store's event buffer as the lock delivers it: the record
// mark, the calendar bytes (year - 2000, month, day, hour, minute, second), the code and the
// user; the other bytes stay as they were.
inline void putRecord(AuditStore& store, int index, std::initializer_list<quint8> calendar,
                      quint8 code, quint8 user)
{
    quint8* r = store.eventRecordBuffer.data() + index * AuditStore::eventRecordSize;
    r[0] = 0x81;
    std::copy(calendar.begin(), calendar.end(), r + 2);
    r[8] = code;
    r[9] = user;
}
