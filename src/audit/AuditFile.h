#pragma once

#include "audit/AuditStore.h"

#include <QByteArray>
#include <QString>

// Audit files (.caud): one audit as its raw blocks, so that opening it runs the same decoding as
// the download or key read that produced it.
//
// Saving (the caller skips it when no events are shown):
//     AuditFile file;
//     if (!file.save(fileName, store, labelDlDate->text()))
//         critical(file.errorString());
// Opening (the store is reset first; on failure it stays an empty audit):
//     AuditFile file;
//     if (!file.load(fileName, store))
//         critical(file.errorString());                  // "File not valid"
//     else
//         labelDlDate->setText(file.label()), then the decode branch of store.auditFromLock
// serialize()/deserialize() do the same on bytes in memory (simulator, fuzzing).
class AuditFile
{
public:
    static constexpr quint8 keyKind = 1;
    static constexpr quint8 lockKind = 2; // any kind byte but 1 reads as a lock file
    static constexpr quint8 currentVersion = 2;
    // Far above the largest real file (about 69 KB); bigger files are not read at all.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    // Reads the file into the store: raw blocks, auditFromLock and lockInfo.downloadPcTime.
    bool load(const QString& fileName, AuditStore& store);
    bool deserialize(const QByteArray& data, AuditStore& store);

    // Writes the store's audit (a lock file when auditFromLock, else a key file) with the given
    // label, through a temporary file, so a failed save leaves any old file as it was.
    bool save(const QString& fileName, const AuditStore& store, const QString& label);
    static QByteArray serialize(const AuditStore& store, const QString& label);

    // Label text of the last file read.
    QString label() const { return m_label; }
    QString errorString() const { return m_errorString; }
    // Why the system refused a save (its own words); empty when it did not say.
    QString reason() const { return m_reason; }

    // Number of bytes of eventRecordBuffer that a lock file stores: the records before the
    // first all-zero one.
    static int eventBlockLength(const AuditStore& store);

private:
    bool raiseError(const QString& message);
    bool invalidFile(AuditStore& store);

    QString m_label;
    QString m_errorString;
    QString m_reason;
};
