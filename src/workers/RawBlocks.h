#pragma once

#include "audit/AuditStore.h"

#include <array>

// The raw blocks a worker writes into, typed by their fixed sizes so that no worker can be
// handed a block of another size.
using KeypadInfoBlock = std::array<quint8, AuditStore::keypadInfoSize>;
using LockIdentityBlock = std::array<quint8, AuditStore::lockIdentitySize>;
using LockStatusBlock = std::array<quint8, AuditStore::lockStatusSize>;
using LockConfigBlock = std::array<quint8, AuditStore::lockConfigSize>;
using EventRecordBuffer = std::array<quint8, AuditStore::eventRecordBufferSize>;
using TimeChangeBlock = std::array<quint8, AuditStore::timeChangeSize>;
using DallasImageBuffer = std::array<quint8, AuditStore::dallasImageSize>;
using UsersLogBuffer = std::array<quint8, AuditStore::usersLogSize>;
