#pragma once

#include <array>

#include "audit/AuditStore.h"

#include <QString>
#include <QStringList>
#include <QVector>

// keypadInfoBlock, lockIdentityBlock, lockConfigBlock and lockStatusBlock -> lockInfo (every
// field but downloadPcTime and silentAlarm).
void decodeLockInfo(AuditStore& store);

// The serial number of a lock identity block (36 bytes), as the information panel shows it.
QString lockSerialNumber(const quint8* identity);
// The lock's name in an identity block, as the information panel shows it.
QString lockName(const quint8* identity);

// The firmware number of an identity block, "1.05" -> 105; 0 when it does not read as a number.
int lockFirmwareNumber(const quint8* identity);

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

// A value label of the information panel and its caption's source text (translated in the
// context "MainWindow"); the form, the field texts and the exports share this one table.
struct PanelLabel
{
    const char* objectName;
    const char* caption;
};

constexpr int informationLabelCount = 4;    // the group "Informations"
constexpr int configurationLabelCount = 18; // the group "Configuration", left column then right
constexpr int configurationLeftCount = 10;
constexpr int panelLabelCount = informationLabelCount + configurationLabelCount + 2;

// The identity labels, the configuration labels in panel order, then labelDlDate and
// labelDlDate2.
const std::array<PanelLabel, panelLabelCount>& informationPanelLabels();
QString panelCaption(const PanelLabel& label);

// The same labels with their captions and value texts for this audit.
QVector<PanelField> informationPanelFields(const AuditStore& store, int dateFormat, int hourFormat);

// Rows of the users table: name, status, opening mode.
QVector<QStringList> usersTableRows(const LockInfo& info);
