#pragma once

// What the simulated keypad and lock hold: the raw blocks the program downloads, laid out as the
// lock delivers them, plus the users log. Generated from a seed or taken from a lock audit file.

#include "audit/LockLayout.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

struct UsersLogEntry
{
    bool exists = false;
    quint8 marker = 0x80; // 0x12: installed at set-up; otherwise installer in `installer`
    quint8 installer = 0;
    quint8 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct LockContent
{
    QVector<std::array<quint8, 12>> events; // newest first, byte 0 = 0x81
    std::array<quint8, 64> timeChanges{};   // eight 8-byte records
    std::array<quint8, 12> keypadInfo{};
    std::array<quint8, LockIdentityLayout::size> identity{};
    std::array<quint8, LockConfigLayout::size> config{};
    std::array<quint8, LockStatusLayout::size> status{};
    std::array<char, 104> userClasses{}; // class characters of the identity answer
    std::array<UsersLogEntry, 104> usersLog{};

    // A lock with eventCount events and a few time changes; the same seed gives the same lock.
    static LockContent generate(int eventCount, quint32 seed, const QString& firmware);
    // From a lock audit file (.caud). False with a message when it is not a readable lock file.
    static bool fromAuditFile(const QString& path, const QString& firmware, LockContent& out,
                              QString& error);

    // Adds count events newer than the newest, generated from seed and visit (each visit its
    // own), and drops the oldest beyond what the lock's buffer holds.
    void gainEvents(int count, quint32 seed, int visit);

    // Writes the firmware text ("1.05") into the identity's version field.
    void setFirmware(const QString& firmware);
    int firmwareNumber() const; // 105 for "1.05"; read as the program reads it
};
