#pragma once

#include "audit/AuditStore.h"
#include "audit/DallasImage.h"

// The decode sequence from the raw blocks to the events and lock information on show, written
// once for the window, the command-line tool and its download and read-key commands. The caller
// fills its own views afterwards (panel, tables, files); the order of those makes no difference
// to the store.

// Lock data (a download, or an audit file of the lock kind): lock records, lock information,
// merge, audit type (0: full, 1: simple).
void decodeLockAudit(AuditStore& store, int auditType);

// Key data (a key read, or an audit file of the key kind): the key image, then, only when it
// decodes, merge and audit type. The messages are the caller's to show, in order; after a data
// error the store is already empty.
DallasParseResult decodeKeyAudit(AuditStore& store, int auditType);
