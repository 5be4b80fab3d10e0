#pragma once

#include "audit/AuditStore.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

// The 8192-byte audit image of a Dallas key: 64 pages of 126 data bytes and a check word.
//
// Creating an audit key:
//     dallasImageLength = prepareBlankDallasImage(store); // then write store.dallasImage
// Showing a key that was read (or a key audit file):
//     const DallasParseResult result = parseDallasImage(store);
//     for (const DallasMessage& m : result.messages)
//         showBox(m.critical, m.text);                     // in order, one box each
//     if (result.ok)
//         ... fill the panel and tables from store ...
// On a data error the store has already been reset with its buffers cleared.

namespace DallasImage {
constexpr int pageSize = 128;
constexpr int pageDataSize = 126;
constexpr int pageCount = 64;
constexpr int blockSize = 32;
constexpr int blockCount = 256;
constexpr int payloadSize = 8192;
constexpr quint8 unwrittenByte = 0x55;
} // namespace DallasImage

using DallasImageBytes = std::array<quint8, AuditStore::dallasImageSize>;

struct DallasMessage
{
    bool critical = false; // critical box; otherwise an information box
    QString text;          // already translated
};

struct DallasParseResult
{
    bool ok = false; // the caller may fill the panel and the tables
    QVector<DallasMessage> messages;
    int badPages = 0; // pages that failed their check (one "CRC error" each)
};

// Writes the blank audit image into store.dallasImage; returns the number of 32-byte blocks to
// write (the main window's dallasImageLength).
int prepareBlankDallasImage(AuditStore& store);
// The same into a buffer of its own, so that the audit on show keeps its image.
int prepareBlankDallasImage(DallasImageBytes& image);

// Checks and decodes store.dallasImage into lockInfo, keypadEvents, lockEvents,
// timeChangeEvents and lockInfo.downloadPcTime.
DallasParseResult parseDallasImage(AuditStore& store);

// Page check words: the 64 big-endian words of a good page add up to 0x0000 or 0xFFFF.
bool dallasPageCheckOk(const quint8* page);
// Sets bytes 126 and 127 of a page so that its words add up to 0xFFFF.
void sealDallasPage(quint8* page);

// Lays a payload (at most 8064 bytes; the rest is cut) out as an image: as many sealed pages
// as it needs, every following page unwritten (0x55). For the simulator, fuzz seeds and tests.
void buildDallasImage(const QByteArray& payload, DallasImageBytes& image);
