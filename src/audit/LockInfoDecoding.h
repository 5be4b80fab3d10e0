#pragma once

#include "AuditStore.h"

#include <QString>
#include <QStringList>
#include <QVector>

// keypadInfoBlock, lockIdentityBlock, lockConfigBlock and lockStatusBlock -> lockInfo (every
// field but downloadPcTime and silentAlarm).
void decodeLockInfo(AuditStore& store);

// Users from the 64 configuration bytes (also the layout inside a Dallas key image).
void decodeLockUsers(LockInfo& info, const quint8* configBlock);
// The configuration fields of bytes 49 to 63 of the same block.
void decodeLockConfiguration(LockInfo& info, const quint8* configBlock);

// One caption/value pair of the information panel; objectName is the value label's name.
struct PanelField
{
    QString objectName;
    QString caption;
    QString value;
};

// The identity labels, the configuration labels in panel order (left column, then right), then
// labelDlDate and labelDlDate2.
QVector<PanelField> informationPanelFields(const AuditStore& store, int dateFormat, int hourFormat);

// Rows of the users table: name, status, opening mode.
QVector<QStringList> usersTableRows(const LockInfo& info);
