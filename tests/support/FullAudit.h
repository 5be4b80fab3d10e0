#pragma once

#include "audit/AuditFile.h"
#include "audit/AuditStore.h"

#include <QDateTime>
#include <QString>

#include <iterator>
#include <memory>

// A lock audit file with count events (5666 fill the event buffer): the example file's lock
// blocks, then openings and other events going back from 15 Nov 2024 17:42:10, newest first,
// by twelve users. False when the example cannot be read or the file not written.
inline bool writeFullAudit(const QString& examplePath, const QString& path, int count = 5666)
{
    auto store = std::make_unique<AuditStore>();
    AuditFile file;
    if (!file.load(examplePath, *store))
        return false;
    static const int codes[] = {1, 8, 9, 5, 249, 17, 18, 16, 245, 246, 52, 53, 160, 161, 41};
    QDateTime t(QDate(2024, 11, 15), QTime(17, 42, 10), Qt::UTC);
    store->eventRecordBuffer.fill(0);
    const int room = int(AuditStore::eventRecordBufferSize / AuditStore::eventRecordSize);
    for (int i = 0; i < count && i < room; ++i) {
        const int sequence = count - i;
        const quint8 record[12] = {0x81,
                                   0x43,
                                   quint8(t.date().year() - 2000),
                                   quint8(t.date().month()),
                                   quint8(t.date().day()),
                                   quint8(t.time().hour()),
                                   quint8(t.time().minute()),
                                   quint8(t.time().second()),
                                   quint8(codes[i % int(std::size(codes))]),
                                   quint8(1 + (i * 7) % 12),
                                   quint8(sequence >> 8),
                                   quint8(sequence & 0xFF)};
        std::copy(record, record + 12,
                  store->eventRecordBuffer.begin() + int(AuditStore::eventRecordSize) * i);
        t = t.addSecs(-(97 + (i * 613) % 7200));
    }
    store->auditFromLock = true;
    return file.save(path, *store, QStringLiteral("15/11/2024 17.50.00"));
}
