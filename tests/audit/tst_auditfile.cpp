/*
 * Checks how AuditFile reads and writes audit files against layouts spelled out by Content, which
 * builds files independently of the writer. A file holds a kind byte, a version byte and a
 * length-prefixed UTF-16 label. A key file then holds its image; a lock file holds five
 * length-prefixed blocks. Then come a six-byte PC time from version 1, an MD5 digest of the events
 * or the image, and, for lock files from version 2, a length-prefixed time-change block. Each read
 * starts from dirtyStore, so any field the reader fails to reset shows up. A rejected file must
 * leave the store as isEmptyAudit describes and report "File not valid". The save tests check that
 * a failed save keeps an earlier file intact.
 */
#include "audit/AuditFile.h"
#include "audit/AuditStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QString fileNotValid = QStringLiteral("File not valid");
const QString unableToSave = QStringLiteral("Unable to save the audit file");

// Little-endian, low byte first: le32(36) is 24 00 00 00 in hex.
QByteArray le32(quint32 v)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray utf16le(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        // Low byte first, to match the file's UTF-16LE label.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray pattern(int size, int seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + seed) % 251 + 1); // never zero
    return out;
}

template <std::size_t N> QByteArray toBytes(const std::array<quint8, N>& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.data()), int(N));
}

template <std::size_t N> void fromBytes(std::array<quint8, N>& block, const QByteArray& bytes)
{
    // Zero-fills first, so a short input leaves zeros after it; bytes past N are dropped.
    block.fill(0);
    std::memcpy(block.data(), bytes.constData(), std::min(N, std::size_t(bytes.size())));
}

QByteArray padded(const QByteArray& bytes, int size)
{
    // Zero-extends to a block's capacity, which is how the reader leaves short blocks.
    return bytes + QByteArray(size - bytes.size(), '\0');
}

// A file spelled out field by field, independently of the writer.
struct Content
{
    quint8 kind = AuditFile::lockKind;
    quint8 version = 2;
    // The length byte counts bytes, not characters: "Label" is 10 bytes.
    QByteArray labelField = QByteArray(1, char(utf16le("Label").size())) + utf16le("Label");
    QByteArray image;
    QByteArray events = pattern(36, 1);
    QByteArray config = pattern(64, 2);
    QByteArray status = pattern(5, 3);
    QByteArray keypad = pattern(12, 4);
    QByteArray identity = pattern(36, 5);
    QByteArray pcTime = QByteArray("\x15\x06\x0F\x0A\x14\x1E", 6); // 2021-06-15 10:20:30
    // Left empty, build() computes the MD5 the reader expects. Set it, and that digest goes in
    // instead.
    QByteArray digest;                                             // empty: the right one
    QByteArray timeChange = pattern(64, 6);

    bool keyFile() const { return kind == AuditFile::keyKind; }

    QByteArray build() const
    {
        QByteArray out;
        out.append(char(kind));
        out.append(char(version));
        out.append(labelField);
        if (keyFile()) {
            out.append(image);
        } else {
            for (const QByteArray& block : {events, config, status, keypad, identity})
                out.append(le32(quint32(block.size())) + block);
        }
        // Read as signed, so version 0xFF counts as -1 and, like version 0, has no PC time.
        if (qint8(version) > 0)
            out.append(pcTime);
        out.append(digest.isEmpty() ? QCryptographicHash::hash(keyFile() ? image : events,
                                                               QCryptographicHash::Md5)
                                    : digest);
        // Only lock files of version 2 or later carry the time-change block.
        if (qint8(version) >= 2 && !keyFile())
            out.append(le32(quint32(timeChange.size())) + timeChange);
        return out;
    }
};

Content keyContent()
{
    Content c;
    c.kind = AuditFile::keyKind;
    c.image = pattern(8192, 9);
    return c;
}

QByteArray patched(QByteArray data, int offset, char value)
{
    data[offset] = value;
    return data;
}

// A store holding leftovers of an earlier audit in every block and list.
AuditStorePtr dirtyStore()
{
    auto store = std::make_unique<AuditStore>();
    // 0xEE differs from both zero and the pattern bytes, so any leftover that survives a load is
    // caught.
    store->dallasImage.fill(0xEE);
    store->eventRecordBuffer.fill(0xEE);
    store->usersLogBuffer.fill(0xEE);
    store->lockConfigBlock.fill(0xEE);
    store->timeChangeBlock.fill(0xEE);
    store->keypadInfoBlock.fill(0xEE);
    store->lockIdentityBlock.fill(0xEE);
    store->lockStatusBlock.fill(0xEE);
    store->dstApplied = true;
    store->lockEvents.append(AuditEvent());
    store->displayedEvents.append(AuditEvent());
    // A valid time from an earlier audit. It must not survive a file that has no valid PC time of
    // its own.
    store->lockInfo.downloadPcTime = QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5));
    return store;
}

template <std::size_t N> bool allZero(const std::array<quint8, N>& block)
{
    return std::all_of(block.begin(), block.end(), [](quint8 b) { return b == 0; });
}

bool isEmptyAudit(const AuditStore& s)
{
    // The empty state after a rejected load: no events, zeroed blocks and no daylight-saving flag.
    // The status, keypad and identity blocks are not checked.
    return s.lockEvents.isEmpty() && s.keypadEvents.isEmpty() && s.displayedEvents.isEmpty() &&
           s.timeChangeEvents.isEmpty() && allZero(s.dallasImage) && allZero(s.usersLogBuffer) &&
           allZero(s.eventRecordBuffer) && allZero(s.lockConfigBlock) &&
           allZero(s.timeChangeBlock) && !s.dstApplied;
}

AuditStorePtr sampleLockStore(int records)
{
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = true;
    // 12 bytes per record; the rest of the 68000-byte buffer stays zero.
    fromBytes(store->eventRecordBuffer, pattern(12 * records, 11));
    fromBytes(store->lockConfigBlock, pattern(64, 12));
    fromBytes(store->lockStatusBlock, pattern(5, 13));
    fromBytes(store->keypadInfoBlock, pattern(12, 14));
    fromBytes(store->lockIdentityBlock, pattern(36, 15));
    fromBytes(store->timeChangeBlock, pattern(64, 16));
    store->lockInfo.downloadPcTime = QDateTime(QDate(2021, 6, 15), QTime(10, 20, 30));
    return store;
}

AuditStorePtr sampleKeyStore()
{
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = false;
    fromBytes(store->dallasImage, pattern(8192, 17));
    store->lockInfo.downloadPcTime = QDateTime(QDate(2022, 1, 31), QTime(23, 59, 0), Qt::UTC);
    return store;
}

} // namespace

class TestAuditFile : public QObject
{
    Q_OBJECT

private slots:
    void writerLayout();
    void readsReferenceFile();
    void roundTrip_data();
    void roundTrip();
    void readsHandBuiltFiles_data();
    void readsHandBuiltFiles();
    void rejectsCorruptFiles_data();
    void rejectsCorruptFiles();
    void rejectsEveryTruncation_data();
    void rejectsEveryTruncation();
    void loadFailures_data();
    void loadFailures();
    void saveReplacesFile();
    void saveFailureKeepsOldFile_data();
    void saveFailureKeepsOldFile();
};

// A lock file of 3 events and a 22-character label, offset by offset.
void TestAuditFile::writerLayout()
{
    auto store = sampleLockStore(3);
    const QByteArray data = AuditFile::serialize(*store, QStringLiteral("15/06/2021 10.20.30 AM"));
    // 3 header bytes, 44 label bytes, five blocks with their 4-byte lengths (40+68+9+16+40), 6
    // bytes of PC time, 16 of digest and 68 of time changes: 310 in all.
    QCOMPARE(data.size(), 310);
    const auto at = [&data](int offset) { return quint8(data.at(offset)); };
    QCOMPARE(at(0), quint8(2));
    QCOMPARE(at(1), quint8(2));
    // 22 characters in UTF-16 take 44 bytes.
    QCOMPARE(at(2), quint8(44));
    QCOMPARE(data.mid(3, 44), utf16le("15/06/2021 10.20.30 AM"));
    // The writer takes the event length from the records in use, 3 × 12 = 36, not from the
    // buffer's capacity.
    QCOMPARE(data.mid(47, 4), le32(36));
    QCOMPARE(data.mid(51, 36), toBytes(store->eventRecordBuffer).left(36));
    QCOMPARE(data.mid(87, 4), le32(64));
    // The configuration's 64 bytes start at 91, so its end at 155 begins the status length.
    QCOMPARE(data.mid(155, 4), le32(5));
    QCOMPARE(data.mid(164, 4), le32(12));
    QCOMPARE(data.mid(180, 4), le32(36));
    QCOMPARE(data.mid(184, 36), toBytes(store->lockIdentityBlock));
    QCOMPARE(data.mid(220, 6), QByteArray("\x15\x06\x0F\x0A\x14\x1E", 6));
    QCOMPARE(data.mid(226, 16),
             QCryptographicHash::hash(data.mid(51, 36), QCryptographicHash::Md5));
    QCOMPARE(data.mid(242, 4), le32(64));
    QCOMPARE(data.mid(246, 64), toBytes(store->timeChangeBlock));
}

// A file made outside this code base reads, and writing its audit again gives the same bytes.
void TestAuditFile::readsReferenceFile()
{
    // CORVATEX_TEST_DATA comes from the build, not from this file.
    const QString path = QStringLiteral(CORVATEX_TEST_DATA "/file_lock_v2_example.caud");
    auto store = dirtyStore();
    AuditFile file;
    QVERIFY2(file.load(path, *store), qPrintable(file.errorString()));
    QVERIFY(store->auditFromLock);
    QCOMPARE(file.label(), QStringLiteral("15/06/2021 10.20.30 AM"));
    // The PC time is read from its own field: it differs from the time in the label.
    QCOMPARE(store->lockInfo.downloadPcTime, QDateTime(QDate(2021, 6, 15), QTime(10, 25, 0)));
    QCOMPARE(AuditFile::eventBlockLength(*store), 36);
    QCOMPARE(store->eventRecordBuffer[0], quint8(0x81));
    QCOMPARE(store->eventRecordBuffer[24 + 9], quint8(100));
    QCOMPARE(store->lockStatusBlock[4], quint8(0x99));
    QCOMPARE(store->timeChangeBlock[6], quint8(226));

    QFile reference(path);
    QVERIFY(reference.open(QIODevice::ReadOnly));
    // Writing the loaded store again must give the reference bytes exactly, so load keeps every
    // field the writer uses.
    QCOMPARE(AuditFile::serialize(*store, file.label()), reference.readAll());
}

void TestAuditFile::roundTrip_data()
{
    QTest::addColumn<bool>("fromLock");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expectedLabel");
    QTest::addColumn<bool>("validPcTime");

    const QString date = QStringLiteral("28/03/2021 02.00.00");
    QTest::newRow("lock") << true << 3 << date << date << true;
    QTest::newRow("lock without events") << true << 0 << date << date << true;
    // 5666 × 12 = 67992 bytes, the most whole records that fit in 68000.
    QTest::newRow("lock, full buffer") << true << 5666 << date << date << true;
    // A null label and an invalid PC time must both survive a save and a load.
    QTest::newRow("lock without PC time") << true << 2 << QString() << QString() << false;
    QTest::newRow("key") << false << 0 << date << date << true;
    QTest::newRow("key without PC time") << false << 0 << date << date << false;
    // The length byte holds at most 126 bytes of label; a surrogate pair is never cut.
    QTest::newRow("long label") << true << 1 << QString(100, QLatin1Char('x'))
                                << QString(63, QLatin1Char('x')) << true;
    QTest::newRow("pair at the cut")
        << true << 1 << QString(62, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x94\x92")
        << QString(62, QLatin1Char('x')) << true;
}

void TestAuditFile::roundTrip()
{
    QFETCH(bool, fromLock);
    QFETCH(int, records);
    QFETCH(QString, label);
    QFETCH(QString, expectedLabel);
    QFETCH(bool, validPcTime);

    auto source = fromLock ? sampleLockStore(records) : sampleKeyStore();
    if (!validPcTime)
        source->lockInfo.downloadPcTime = QDateTime();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audit.caud"));
    AuditFile writer;
    QVERIFY2(writer.save(path, *source, label), qPrintable(writer.errorString()));

    auto target = dirtyStore();
    AuditFile reader;
    QVERIFY2(reader.load(path, *target), qPrintable(reader.errorString()));
    QCOMPARE(reader.label(), expectedLabel);
    QCOMPARE(target->auditFromLock, fromLock);
    QCOMPARE(target->lockInfo.downloadPcTime.isValid(), validPcTime);
    if (validPcTime) {
        // Date and time are compared apart, because the key sample is UTC while the reader gives
        // local time.
        QCOMPARE(target->lockInfo.downloadPcTime.date(), source->lockInfo.downloadPcTime.date());
        QCOMPARE(target->lockInfo.downloadPcTime.time(), source->lockInfo.downloadPcTime.time());
    }
    // A load clears the decoded event lists; they are not rebuilt here.
    QVERIFY(target->lockEvents.isEmpty() && target->displayedEvents.isEmpty());
    if (fromLock) {
        QCOMPARE(AuditFile::eventBlockLength(*target), 12 * records);
        QVERIFY(target->eventRecordBuffer == source->eventRecordBuffer);
        QVERIFY(target->lockConfigBlock == source->lockConfigBlock);
        QVERIFY(target->lockStatusBlock == source->lockStatusBlock);
        QVERIFY(target->keypadInfoBlock == source->keypadInfoBlock);
        QVERIFY(target->lockIdentityBlock == source->lockIdentityBlock);
        QVERIFY(target->timeChangeBlock == source->timeChangeBlock);
        // Loading a lock file clears any key image left from before, and a key load clears the
        // event buffer.
        QVERIFY(allZero(target->dallasImage));
    } else {
        QVERIFY(target->dallasImage == source->dallasImage);
        QVERIFY(allZero(target->eventRecordBuffer));
    }
}

void TestAuditFile::readsHandBuiltFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("fromLock");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("hasPcTime");
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QByteArray>("timeChange");

    const Content base;
    // Files older than version 2, and key files, have no time-change block, so the store's block
    // must come back zeroed.
    const QByteArray noTimeChange(64, '\0');
    for (int version : {0, 1, 2}) {
        Content c;
        c.version = quint8(version);
        QTest::addRow("lock version %d", version)
            << c.build() << true << "Label" << (version > 0) << c.events << c.config
            << (version >= 2 ? c.timeChange : noTimeChange);
        Content k = keyContent();
        k.version = quint8(version);
        QTest::addRow("key version %d", version) << k.build() << false << "Label" << (version > 0)
                                                 << QByteArray() << QByteArray() << noTimeChange;
    }
    Content c = base;
    c.version = 0xFF;
    // 0xFF is -1 as a signed byte and reads like version 0: no PC time and no time-change block.
    QTest::newRow("negative version reads as 0")
        << c.build() << true << "Label" << false << c.events << c.config << noTimeChange;
    QTest::newRow("bytes after the last field are not read")
        << base.build() + "junk" << true << "Label" << true << base.events << base.config
        << base.timeChange;
    c = base;
    c.version = 3;
    // Version 3 is read with the version-2 layout. Any bytes after the last known field are
    // ignored.
    QTest::newRow("newer version, extra bytes after it")
        << c.build() + "more" << true << "Label" << true << c.events << c.config << c.timeChange;
    // Only keyKind selects the key layout; any other kind byte reads as a lock file.
    for (quint8 kind : {0, 3, 0xFF}) {
        c = base;
        c.kind = kind;
        QTest::addRow("kind %d reads as lock", kind)
            << c.build() << true << "Label" << true << c.events << c.config << c.timeChange;
    }
    c = base;
    c.events.clear();
    QTest::newRow("no events") << c.build() << true << "Label" << true << QByteArray() << c.config
                               << c.timeChange;
    c = base;
    // Blocks shorter than their capacity load and are zero-filled to it.
    c.config = pattern(10, 7);
    c.timeChange = pattern(16, 8);
    QTest::newRow("short blocks fill with zeros")
        << c.build() << true << "Label" << true << c.events << c.config << c.timeChange;
    c = base;
    c.config[5] = char(c.config[5] ^ 0x01);
    // The digest covers the events only: patch the configuration after building.
    const QByteArray changedConfig = patched(base.build(), 3 + 10 + 4 + 36 + 4 + 5, c.config.at(5));
    QTest::newRow("changed configuration still valid")
        << changedConfig << true << "Label" << true << c.events << c.config << c.timeChange;
    c = base;
    // 12 bytes: a little-endian byte-order mark (FF FE), then 5 characters. The mark is dropped
    // from the label, and the last character is non-ASCII.
    c.labelField = QByteArray("\x0C\xFF\xFE", 3) + utf16le(QString::fromLatin1("Date\xE9"));
    QTest::newRow("little-endian mark") << c.build() << true << QString::fromLatin1("Date\xE9")
                                        << true << c.events << c.config << c.timeChange;
    c = base;
    // 8 bytes: a big-endian mark (FE FF), then three characters stored high byte first.
    c.labelField = QByteArray("\x08\xFE\xFF\x00\x41\x00\x42\x00\x43", 9);
    QTest::newRow("big-endian mark")
        << c.build() << true << "ABC" << true << c.events << c.config << c.timeChange;
    c = base;
    // 0x90 is negative as a signed byte, so the label is empty and the events length is read from
    // the next byte.
    c.labelField = QByteArray("\x90", 1);
    QTest::newRow("negative label length reads none")
        << c.build() << true << QString() << true << c.events << c.config << c.timeChange;
    c = base;
    // These six bytes do not form a valid time, so downloadPcTime must come back invalid rather
    // than staying the dirty store's.
    c.pcTime = QByteArray("\x30\x00\x00\xFF\xFF\xFF", 6);
    QTest::newRow("PC time marked not valid")
        << c.build() << true << "Label" << false << c.events << c.config << c.timeChange;
}

void TestAuditFile::readsHandBuiltFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, fromLock);
    QFETCH(QString, label);
    QFETCH(bool, hasPcTime);
    QFETCH(QByteArray, events);
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, timeChange);

    auto store = dirtyStore();
    AuditFile file;
    QVERIFY2(file.deserialize(data, *store), qPrintable(file.errorString()));
    QCOMPARE(file.label(), label);
    QCOMPARE(store->auditFromLock, fromLock);
    QVERIFY(store->lockEvents.isEmpty() && store->displayedEvents.isEmpty());
    // A file without a PC time leaves none, not the previous audit's.
    QCOMPARE(store->lockInfo.downloadPcTime.isValid(), hasPcTime);
    if (hasPcTime)
        QCOMPARE(store->lockInfo.downloadPcTime,
                 QDateTime(QDate(2021, 6, 15), QTime(10, 20, 30), Qt::LocalTime));
    if (fromLock) {
        // The buffer's capacity is 68000 bytes, so every byte past the file's events must be zero.
        QCOMPARE(toBytes(store->eventRecordBuffer), padded(events, 68000));
        QCOMPARE(toBytes(store->lockConfigBlock), padded(config, 64));
        // The status, keypad and identity blocks never vary between rows and always come from
        // base.
        QCOMPARE(toBytes(store->lockStatusBlock), pattern(5, 3));
        QCOMPARE(toBytes(store->keypadInfoBlock), pattern(12, 4));
        QCOMPARE(toBytes(store->lockIdentityBlock), pattern(36, 5));
        QVERIFY(allZero(store->dallasImage));
    } else {
        QCOMPARE(toBytes(store->dallasImage), pattern(8192, 9));
        QVERIFY(allZero(store->eventRecordBuffer));
    }
    // Checked for both kinds: a key load must also zero the time-change block.
    QCOMPARE(toBytes(store->timeChangeBlock), padded(timeChange, 64));
}

void TestAuditFile::rejectsCorruptFiles_data()
{
    QTest::addColumn<QByteArray>("data");

    const Content base;
    const QByteArray lock = base.build();
    const QByteArray key = keyContent().build();
    // The digest's 16 bytes sit just before the time-change block's 4-byte length and 64 bytes.
    const int digestAt = lock.size() - 16 - 68;
    // Header bytes, label bytes, then the events' 4-byte length.
    const int eventsAt = 3 + 10 + 4;

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong digest") << patched(lock, digestAt + 15, char(lock.at(digestAt + 15) ^ 1));
    QTest::newRow("event byte changed")
        << patched(lock, eventsAt + 20, char(lock.at(eventsAt + 20) ^ 0x40));
    // A key image has no length prefix, so it starts at 13. Zero never occurs in pattern, so this
    // byte always changes.
    QTest::newRow("image byte changed") << patched(key, 3 + 10 + 4000, 0);
    // A wrong kind makes the reader parse the other layout, and that must fail rather than load
    // wrong blocks.
    QTest::newRow("lock file marked as key") << patched(lock, 0, char(AuditFile::keyKind));
    QTest::newRow("key file marked as lock") << patched(key, 0, char(AuditFile::lockKind));
    // Overwrites the events length with all ones, far past both the buffer and the file.
    QTest::newRow("event length 2^32-1")
        << QByteArray(lock).replace(eventsAt - 4, 4, QByteArray(4, char(0xFF)));
    // The label length is 127 bytes, yet only two bytes follow it.
    QTest::newRow("label longer than the file") << QByteArray("\x02\x02\x7F\x41\x00", 5);

    // Lengths above a block's capacity, with every byte present and the digest right.
    struct Oversize
    {
        const char* name;
        QByteArray Content::*block;
        int size;
    };
    // One past each block's capacity. The events get 68004, one whole record over, so only the
    // capacity itself is exceeded.
    const Oversize oversized[] = {
        {"events over 68000", &Content::events, 68004},
        {"configuration 65", &Content::config, 65},
        {"status 6", &Content::status, 6},
        {"keypad 13", &Content::keypad, 13},
        {"identity 37", &Content::identity, 37},
        {"time changes 65", &Content::timeChange, 65},
    };
    for (const Oversize& o : oversized) {
        Content c;
        // The pointer to member picks which block of a fresh Content gets the oversized pattern.
        c.*(o.block) = pattern(o.size, 21);
        QTest::newRow(o.name) << c.build();
    }
}

void TestAuditFile::rejectsCorruptFiles()
{
    QFETCH(QByteArray, data);
    auto store = dirtyStore();
    AuditFile file;
    QVERIFY(!file.deserialize(data, *store));
    QCOMPARE(file.errorString(), fileNotValid);
    // A failed load also clears the label.
    QCOMPARE(file.label(), QString());
    // A rejected file empties the store instead of leaving half-read or earlier data.
    QVERIFY(isEmptyAudit(*store));
}

void TestAuditFile::rejectsEveryTruncation_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("lock version 2") << Content().build();
    Content v1;
    v1.version = 1;
    QTest::newRow("lock version 1") << v1.build();
    QTest::newRow("key version 2") << keyContent().build();
}

void TestAuditFile::rejectsEveryTruncation()
{
    QFETCH(QByteArray, data);
    auto store = dirtyStore();
    // Every prefix shorter than the whole file must fail. The same store is reused, so after the
    // first failure each later check starts from an empty store.
    for (int length = 0; length < data.size(); ++length) {
        AuditFile file;
        if (file.deserialize(data.left(length), *store) || !isEmptyAudit(*store))
            QFAIL(
                qPrintable(QStringLiteral("accepted %1 of %2 bytes").arg(length).arg(data.size())));
        QCOMPARE(file.errorString(), fileNotValid);
    }
    AuditFile file;
    // The whole file must load, which shows that the truncated prefixes failed for their length
    // alone.
    QVERIFY(file.deserialize(data, *store));
}

void TestAuditFile::loadFailures_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("kind");       // what stands at the path
    QTest::newRow("missing file") << QByteArray() << "file";
    QTest::newRow("empty file") << QByteArray("") << "file";
    // A valid audit padded past maxFileSize must be refused by size alone.
    QTest::newRow("larger than any audit")
        << Content().build() + QByteArray(int(AuditFile::maxFileSize), '\0') << "file";
    // Nobody writes to the pipe: opening it for reading would block for ever.
    QTest::newRow("named pipe") << QByteArray() << "pipe";
    QTest::newRow("folder") << QByteArray() << "folder";
}

void TestAuditFile::loadFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audit.caud"));
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    // A null array means nothing is written, while QByteArray("") is non-null and leaves an empty
    // file.
    if (!content.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(content.size()));
    }
    auto store = dirtyStore();
    AuditFile file;
    QVERIFY(!file.load(path, *store));
    QCOMPARE(file.errorString(), fileNotValid);
    QVERIFY(isEmptyAudit(*store));
}

void TestAuditFile::saveReplacesFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("audit.caud"));
    AuditFile file;
    // The lock save must replace this earlier key file at the same path.
    QVERIFY(file.save(path, *sampleKeyStore(), QStringLiteral("old")));
    auto store = sampleLockStore(2);
    QVERIFY(file.save(path, *store, QStringLiteral("new")));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), AuditFile::serialize(*store, QStringLiteral("new")));
    // Exactly one file remains, so no temporary file is left beside the audit.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("audit.caud")});
}

void TestAuditFile::saveFailureKeepsOldFile_data()
{
    QTest::addColumn<QString>("target"); // relative to a fresh folder
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("missing folder") << "missing/audit.caud" << false;
    QTest::newRow("target is a folder") << "folder.caud" << false;
    QTest::newRow("read-only folder") << "locked/audit.caud" << true;
}

void TestAuditFile::saveFailureKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(target);
    const QByteArray old("a good old audit");
    // A folder stands at the target path, so the save cannot put a file there.
    if (target == QLatin1String("folder.caud"))
        QVERIFY(QDir(dir.path()).mkdir(target));
    if (readOnlyFolder) {
        const QString folder = QFileInfo(path).path();
        QVERIFY(QDir().mkpath(folder));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        // Without write permission on the folder, the old file can be neither replaced nor joined
        // by a temporary file.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(folder + QStringLiteral("/probe"));
        // If the probe can still be created, permissions are not enforced for this user; the
        // folder is made writable again before skipping.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user can write into read-only folders");
        }
    }

    AuditFile file;
    QVERIFY(!file.save(path, *sampleLockStore(3), QStringLiteral("label")));
    QCOMPARE(file.errorString(), unableToSave);
    const QFileInfo info(path);
    if (readOnlyFolder) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), old);
        // Only the old file remains: a failed save leaves no partial or temporary file.
        QCOMPARE(QDir(info.path()).entryList(QDir::Files), QStringList{info.fileName()});
        // Restores write permission so that QTemporaryDir can delete the folder.
        QFile::setPermissions(info.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        // In the other cases no regular file must appear at the path.
        QVERIFY(!info.isFile());
    }
}

QTEST_GUILESS_MAIN(TestAuditFile)
#include "tst_auditfile.moc"
