#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <memory>

// One event of the audit. time/dstTime are seconds since auditEpoch (2000-01-01 00:00:00 UTC);
// 0 means no time.
struct AuditEvent
{
    qint64 time = 0;
    qint64 dstTime = 0;
    qint32 code = 0;
    qint32 user = 0;
    quint8 source = 1; // '~' marks a keypad event
    QString text;      // row number once shown
    bool noDstReference = false;

    bool isKeypadEvent() const { return source == keypadSource; }
    static constexpr quint8 keypadSource = 0x7E;
};

using AuditEventList = QList<AuditEvent>;

struct LockInfo
{
    // Set by the decoders when the audit carries lock information at all; a key image without
    // a lock section leaves it false and the panel empty.
    bool decoded = false;
    QString keypadVersion;
    QString lockName;
    QString lockVersion;
    QString serialNumber;
    QDateTime downloadPcTime;
    std::array<quint8, 100> openingMode{};
    std::array<quint8, 100> userStatus{};
    bool erc = false;
    bool standardUsersDual = false;
    bool overrideUsersDual = false;
    quint8 firstOverrideUser = 0;
    quint8 codeExpirationMonths = 0;
    quint8 codeDisablingMonths = 0;
    bool automaticClosing = false;
    quint8 closingTimeSeconds = 0;
    quint8 boltOpenAlarmMinutes = 0;
    bool inputRemoteOverride = false;
    bool outputBoltSwitch = false;
    bool buzzerMuted = false;
    bool dateFormatDayFirst = false;
    bool managerManagement = false;
    quint8 activeConfiguration = 0;
    quint8 timeDelay = 0;
    quint8 openWindow = 0;
    bool silentAlarm = false;
    bool overrideUsers = false;
    bool preSetup = false;
};

// Everything known about the one audit on show: the raw blocks exactly as delivered, and what
// the decoders made of them. Raw blocks never change size; writers copy bytes into them.
struct AuditStore
{
    static constexpr std::size_t keypadInfoSize = 12;
    static constexpr std::size_t lockIdentitySize = 36;
    static constexpr std::size_t lockStatusSize = 5;
    static constexpr std::size_t lockConfigSize = 64;
    static constexpr std::size_t eventRecordSize = 12;
    static constexpr std::size_t eventRecordBufferSize = 68000;
    static constexpr std::size_t maxEventRecords = 5600;
    static constexpr std::size_t timeChangeRecordSize = 8;
    static constexpr std::size_t timeChangeSize = 64;
    static constexpr std::size_t dallasImageSize = 8192;
    static constexpr std::size_t usersLogSize = 1024;

    bool auditFromLock = false;
    bool dstApplied = false;

    std::array<quint8, dallasImageSize> dallasImage{};
    std::array<quint8, eventRecordBufferSize> eventRecordBuffer{};
    std::array<quint8, usersLogSize> usersLogBuffer{};
    std::array<quint8, timeChangeSize> timeChangeBlock{};
    std::array<quint8, keypadInfoSize> keypadInfoBlock{};
    std::array<quint8, lockIdentitySize> lockIdentityBlock{};
    std::array<quint8, lockConfigSize> lockConfigBlock{};
    std::array<quint8, lockStatusSize> lockStatusBlock{};

    AuditEventList keypadEvents;
    AuditEventList lockEvents;
    AuditEventList displayedEvents;
    AuditEventList timeChangeEvents;

    LockInfo lockInfo;

    // Zero-fills every raw block (construction state).
    void clearAllBlocks();
    // The reset of the shown audit: empties the lists and the decoded lock information (the PC
    // time stays unless clearBuffers); with clearBuffers also zero-fills every raw block.
    void reset(bool clearBuffers);
};

// The store is large (about 80 KB); keep it on the heap.
using AuditStorePtr = std::unique_ptr<AuditStore>;
