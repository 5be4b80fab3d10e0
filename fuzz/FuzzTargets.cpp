#include "FuzzTargets.h"

#include "audit/AuditDecoding.h"
#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/DallasImage.h"
#include "audit/DstCorrection.h"
#include "audit/EventDecoding.h"
#include "audit/EventFilter.h"
#include "audit/LockInfoDecoding.h"
#include "audit/UserNamesCsv.h"
#include "audit/UsersLog.h"
#include "update/VersionCheck.h"

#include <QCryptographicHash>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

void fuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

void fuzzInitialize()
{
    static const bool done = [] {
        QStandardPaths::setTestModeEnabled(true);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

// Bytes handed out one by one; 0 once the input is used up.
class Input
{
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    quint8 byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // An exact-size copy, so that a read past its end is caught.
    std::vector<quint8> take(std::size_t n)
    {
        n = std::min(n, m_size - m_pos);
        std::vector<quint8> out(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
        return out;
    }
    QByteArray rest()
    {
        const QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), int(m_size - m_pos));
        m_pos = m_size;
        return out;
    }
    bool atEnd() const { return m_pos >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

bool storeIsEmpty(const AuditStore& store)
{
    const auto zero = [](quint8 b) { return b == 0; };
    return store.displayedEvents.isEmpty() && store.lockEvents.isEmpty() &&
           store.keypadEvents.isEmpty() && store.timeChangeEvents.isEmpty() &&
           std::all_of(store.eventRecordBuffer.begin(), store.eventRecordBuffer.end(), zero) &&
           std::all_of(store.dallasImage.begin(), store.dallasImage.end(), zero);
}

// Display choices taken from one input byte: date format, hour format, audit type, DST rule.
struct Display
{
    int dateFormat = 0;
    int hourFormat = 0;
    int auditType = 1;
    DstRule rule;
};

Display displayFrom(quint8 b)
{
    Display d;
    d.dateFormat = b & 0x01;
    d.hourFormat = (b >> 1) & 0x01;
    d.auditType = (b >> 2) & 0x01;
    d.rule.fromOccurrence = 1 + ((b >> 3) & 0x03);
    d.rule.toOccurrence = 5 - ((b >> 3) & 0x03);
    d.rule.fromWeekday = (b >> 5) % 7;
    d.rule.toWeekday = 0;
    d.rule.fromMonth = 3;
    d.rule.toMonth = 10;
    d.rule.subtract = (b & 0x80) != 0;
    d.rule.offsetSeconds = 3600;
    return d;
}

// What the main window does with an audit once its raw blocks are in the store: decode, merge,
// reduce, fill the table, the filter lists, the panel and the users table, then the DST
// correction. False when the key image is refused.
bool showAudit(AuditStore& store, const Display& display)
{
    if (store.auditFromLock) {
        decodeLockAudit(store, display.auditType);
    } else {
        const DallasParseResult result = decodeKeyAudit(store, display.auditType);
        for (const DallasMessage& message : result.messages)
            fuzzCheck(!message.text.isEmpty(), "every key message has a text");
        fuzzCheck(result.badPages >= 0 && result.badPages <= DallasImage::pageCount,
                  "bad page count within the image");
        if (!result.ok) {
            fuzzCheck(!result.messages.isEmpty(), "a refused key says why");
            fuzzCheck(store.displayedEvents.isEmpty() && store.lockEvents.isEmpty() &&
                          store.keypadEvents.isEmpty(),
                      "a refused key shows no events");
            return false;
        }
    }
    fuzzCheck(std::size_t(store.displayedEvents.size()) <=
                  AuditStore::maxEventRecords + AuditStore::dallasImageSize,
              "event count bounded by what the blocks hold");

    QVector<FilterRow> rows;
    rows.reserve(store.displayedEvents.size());
    for (const AuditEvent& event : qAsConst(store.displayedEvents)) {
        const QStringList cells = eventRowTexts(event, display.dateFormat, display.hourFormat);
        fuzzCheck(cells.size() == 7, "seven cells per row");
        rows.append({dateFilterValue(cells.at(2)), cells.at(4), cells.at(5), cells.at(6)});
    }
    const FilterValues values = collectFilterValues(rows);
    const FilterSelection selection =
        FilterSelection::fromLists(values.dates.mid(0, 1), values.users.mid(0, 1),
                                   values.events.mid(0, 1), values.eventIds.mid(0, 1));
    fuzzCheck(matchFilter(rows, selection).size() == rows.size(), "one match per row");

    const QVector<PanelField> fields =
        informationPanelFields(store, display.dateFormat, display.hourFormat);
    for (const PanelField& field : fields)
        fuzzCheck(!field.objectName.isEmpty(), "panel fields are named");
    usersTableRows(store.lockInfo);

    applyDaylightSaving(store, display.rule);
    for (const AuditEvent& event : qAsConst(store.displayedEvents)) {
        isDstMarked(store, event);
        eventRowTexts(event, display.dateFormat, display.hourFormat);
    }
    return true;
}

// An audit that was shown saves as a file that reads back with the same blocks.
void checkSavedFileReadsBack(const AuditStore& store, const QString& label)
{
    const QByteArray saved = AuditFile::serialize(store, label);
    auto again = std::make_unique<AuditStore>();
    AuditFile file;
    fuzzCheck(file.deserialize(saved, *again), "a saved audit reads back");
    fuzzCheck(again->auditFromLock == store.auditFromLock, "the kind reads back");
    if (store.auditFromLock) {
        const auto length = std::size_t(AuditFile::eventBlockLength(store));
        fuzzCheck(std::equal(store.eventRecordBuffer.begin(),
                             store.eventRecordBuffer.begin() + std::ptrdiff_t(length),
                             again->eventRecordBuffer.begin()),
                  "events read back");
        fuzzCheck(again->lockConfigBlock == store.lockConfigBlock &&
                      again->lockIdentityBlock == store.lockIdentityBlock &&
                      again->timeChangeBlock == store.timeChangeBlock,
                  "lock blocks read back");
    } else {
        fuzzCheck(again->dallasImage == store.dallasImage, "the key image reads back");
    }
}

// Puts the right digest into a file whose layout can be followed, so that the fuzzer also
// reaches what comes after the digest check.
void patchDigest(QByteArray& file)
{
    const auto at = [&file](qint64 i) { return quint8(file.at(int(i))); };
    const auto size = qint64(file.size());
    if (size < 3)
        return;
    const bool keyFile = at(0) == AuditFile::keyKind;
    const int version = qint8(at(1));
    qint64 pos = 3 + std::max(0, int(qint8(at(2))));
    QByteArray hashed;
    const auto block = [&](bool keep) {
        if (pos + 4 > size)
            return false;
        const quint32 length = quint32(at(pos)) | (quint32(at(pos + 1)) << 8) |
                               (quint32(at(pos + 2)) << 16) | (quint32(at(pos + 3)) << 24);
        pos += 4;
        if (qint64(length) > size - pos)
            return false;
        if (keep)
            hashed = file.mid(int(pos), int(length));
        pos += qint64(length);
        return true;
    };
    if (keyFile) {
        if (pos + qint64(AuditStore::dallasImageSize) > size)
            return;
        hashed = file.mid(int(pos), int(AuditStore::dallasImageSize));
        pos += qint64(AuditStore::dallasImageSize);
    } else if (!(block(true) && block(false) && block(false) && block(false) && block(false))) {
        return;
    }
    if (version > 0)
        pos += 6;
    if (pos + 16 <= size)
        file.replace(int(pos), 16, QCryptographicHash::hash(hashed, QCryptographicHash::Md5));
}

} // namespace

// Input: a mode byte (bit 0: put the right digest in; the others pick the display), then the
// file.
int fuzzAuditFile(const std::uint8_t* data, std::size_t size)
{
    fuzzInitialize();
    if (size < 1 || size > std::size_t(AuditFile::maxFileSize) + 1)
        return 0;
    const quint8 mode = data[0];
    QByteArray file(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (mode & 0x01)
        patchDigest(file);

    auto store = std::make_unique<AuditStore>();
    // Something of an earlier audit must not survive a failed open.
    store->eventRecordBuffer.fill(0xA5);
    store->dallasImage.fill(0xA5);
    AuditFile reader;
    if (!reader.deserialize(file, *store)) {
        fuzzCheck(!reader.errorString().isEmpty(), "a refused file says why");
        fuzzCheck(storeIsEmpty(*store), "a refused file leaves an empty audit");
        return 0;
    }
    fuzzCheck(reader.label().size() <= 128, "label within its length byte");
    const Display display = displayFrom(mode >> 1);
    if (!showAudit(*store, display))
        return 0;
    checkSavedFileReadsBack(*store, reader.label());
    return 1;
}

// Input: a mode byte (bit 0: the rest is a payload laid out in sealed pages, so that the page
// checks pass; otherwise the rest is the raw image, unwritten bytes after it), then the bytes.
int fuzzDallasImage(const std::uint8_t* data, std::size_t size)
{
    fuzzInitialize();
    if (size < 1)
        return 0;
    const quint8 mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    auto store = std::make_unique<AuditStore>();
    store->auditFromLock = false;
    if (mode & 0x01) {
        buildDallasImage(bytes, store->dallasImage);
    } else {
        store->dallasImage.fill(DallasImage::unwrittenByte);
        std::memcpy(store->dallasImage.data(), bytes.constData(),
                    std::min(store->dallasImage.size(), std::size_t(bytes.size())));
    }
    const DallasImageBytes image = store->dallasImage;
    if (!showAudit(*store, displayFrom(mode >> 1)))
        return 0;
    fuzzCheck(store->dallasImage == image, "showing a key leaves its image as read");
    checkSavedFileReadsBack(*store, QStringLiteral("key"));
    return 1;
}

int fuzzVersionFile(const std::uint8_t* data, std::size_t size)
{
    fuzzInitialize();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    // Nothing can be forged against a key the input cannot know.
    const PublishedVersion checked =
        parseVersionFile(bytes, publisherPublicKeys(), updatePlatform());
    fuzzCheck(!checked.verified && checked.version.isNull() && !checked.file.isValid(),
              "an unsigned file is never believed");
    // The signed part's reader sees everything an attacker with a key could send.
    const PublishedVersion published = parseSignedPart(bytes, updatePlatform());
    fuzzCheck(!published.file.isValid() ||
                  (published.file.size > 0 && published.file.size <= maxInstallerSize &&
                   published.file.sha256.size() == 32),
              "a file line is bounded");
    if (published.version.isNull())
        return 0;
    isNewerVersion(published.version);
    fuzzCheck(!published.version.toString().isEmpty(), "a version has a text");
    return published.file.isValid() ? 1 : 0;
}

// Input: a display byte, a buffer-size byte, the identity answer (length byte + bytes), then one
// answer per user position (length byte + bytes), as the users-log download stores them.
int fuzzUsersLog(const std::uint8_t* data, std::size_t size)
{
    fuzzInitialize();
    Input in(data, size);
    const Display display = displayFrom(in.byte());
    const quint8 sizeByte = in.byte();
    const std::vector<quint8> identity = in.take(in.byte());
    const auto classes = UsersLog::classTable(identity.data(), qint64(identity.size()));
    for (int c : classes)
        fuzzCheck(c >= -1, "class or none");

    std::vector<quint8> buffer(AuditStore::usersLogSize, 0);
    bool complete = true;
    for (int u = 0; u < UsersLog::entryCount; ++u) {
        const std::vector<quint8> answer = in.take(in.byte());
        if (UsersLog::answerMeansUnsupported(answer.data(), qint64(answer.size()))) {
            complete = false;
            break;
        }
        quint8* record = buffer.data() + std::size_t(u) * UsersLog::recordSize;
        UsersLog::storeRecord(record, answer.data(), qint64(answer.size()),
                              classes[std::size_t(u)]);
        UsersLog::installerName(record);
    }
    // The shown rows from the whole buffer or from a shorter one.
    const std::size_t bufferSize =
        sizeByte < 0x80 ? buffer.size() : std::size_t(sizeByte - 0x80) * UsersLog::recordSize;
    std::vector<quint8> shown(buffer.begin(),
                              buffer.begin() + std::ptrdiff_t(std::min(bufferSize, buffer.size())));
    const QVector<UsersLog::Row> rows =
        UsersLog::decode(shown.data(), shown.size(), display.dateFormat, display.hourFormat);
    fuzzCheck(rows.size() == UsersLog::displayedRows, "every displayed row");
    for (int i = 0; i < 256; ++i)
        UsersLog::classFromCharacter(quint8(i));
    return complete && in.atEnd() ? 1 : 0;
}

const QVector<FuzzTarget>& fuzzTargets()
{
    static const QVector<FuzzTarget> targets = {
        {"auditfile", fuzzAuditFile},       {"dallasimage", fuzzDallasImage},
        {"versionfile", fuzzVersionFile},   {"userslog", fuzzUsersLog},
        {"exchange", fuzzExchange},         {"workers", fuzzWorkers},
        {"historymerge", fuzzHistoryMerge}, {"usernames", fuzzUserNames},
    };
    return targets;
}

// A names file: what is read stays within the limits, and writes back to the same list.
int fuzzUserNames(const std::uint8_t* data, std::size_t size)
{
    fuzzInitialize();
    const QByteArray input(reinterpret_cast<const char*>(data), int(size));
    UserNamesCsv csv;
    UserNames names;
    if (!csv.read(input, names)) {
        fuzzCheck(names.isEmpty() && !csv.errorString().isEmpty(), "refused with a reason");
        return 0;
    }
    for (auto it = names.all().cbegin(); it != names.all().cend(); ++it) {
        fuzzCheck(it.key() >= UserNames::firstUser && it.key() <= UserNames::lastUser,
                  "user number in range");
        fuzzCheck(!it->name.isEmpty() && it->name.size() <= UserNames::maxNameLength,
                  "name within its length");
        fuzzCheck(it->note.size() <= UserNames::maxNoteLength, "note within its length");
    }
    UserNames back;
    fuzzCheck(csv.read(UserNamesCsv::write(names), back) && back == names, "round trip");
    return 1;
}

int runFuzzTarget(const FuzzTarget& target, const QByteArray& input)
{
    // An exact-size copy, as libFuzzer hands it over.
    const std::vector<std::uint8_t> bytes(input.begin(), input.end());
    return target.entry(bytes.data(), bytes.size());
}
