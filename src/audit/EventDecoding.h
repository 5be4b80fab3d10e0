#pragma once

#include "audit/AuditStore.h"

#include <QString>
#include <QStringList>

// Event decoding and the text of each events-table cell. Every text is translated in the
// context "MainWindow", the window that shows it.

// eventRecordBuffer and timeChangeBlock -> lockEvents (record order, newest first) and
// timeChangeEvents (oldest first); keypadEvents is emptied.
void decodeLockRecords(AuditStore& store);

// Appends lockEvents and keypadEvents to displayedEvents, newest first. A keypad event with a
// time that finds no older entry is appended at the end rather than lost.
void mergeEvents(AuditStore& store);

// Simple audit (any auditType but 0) drops the valid-code entries that only belong to a
// configuration change, and the command/reset pairs; then every entry is numbered.
void applyAuditType(AuditStore& store, int auditType);

// text = 1, 2, ... in list order (the "#" column).
void numberEvents(AuditEventList& events);

QString eventNameText(int code, int user);

// How the archive's chart colours an event: the bolt or door opened, an alarm or a refused
// attempt (silent alarm, wrong try, penalty, expired or deleted user, remote block), or else.
enum class EventCategory
{
    Opening,
    Alarm,
    Other,
};
EventCategory eventCategory(int code);
QString eventUserText(int code, int user);
QString eventDeviceText(const AuditEvent& event);

// The seven cells of an events-table row: #, Device, Date, Date with DST, User, Event, Event ID.
QStringList eventRowTexts(const AuditEvent& event, int dateFormat, int hourFormat);
