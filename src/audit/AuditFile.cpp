#include "audit/AuditFile.h"

#include "audit/TranslationFiles.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr int digestSize = 16;
constexpr int pcTimeSize = 6;
// The label length is one byte that readers take as signed, so at most 127 bytes of UTF-16.
constexpr int maxLabelUnits = 63;

// Hands out bytes of the file and never more than it holds.
class ByteReader
{
public:
    explicit ByteReader(const QByteArray& data) : m_data(data) {}

    bool bytes(qint64 count, QByteArray& out)
    {
        if (count < 0 || count > remaining())
            return false;
        out = m_data.mid(m_pos, int(count));
        m_pos += int(count);
        return true;
    }
    bool byte(quint8& out)
    {
        if (remaining() < 1)
            return false;
        out = quint8(m_data.at(m_pos++));
        return true;
    }
    bool uint32(quint32& out)
    {
        if (remaining() < 4)
            return false;
        const auto* p = reinterpret_cast<const quint8*>(m_data.constData() + m_pos);
        out = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
        m_pos += 4;
        return true;
    }
    // A length-prefixed block that must fit in capacity bytes.
    bool block(std::size_t capacity, QByteArray& out)
    {
        quint32 length = 0;
        return uint32(length) && length <= capacity && bytes(qint64(length), out);
    }

private:
    qint64 remaining() const { return qint64(m_data.size()) - m_pos; }

    const QByteArray& m_data;
    int m_pos = 0;
};

void appendUint32(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

template <std::size_t N>
void appendBlock(QByteArray& out, const std::array<quint8, N>& block, std::size_t length = N)
{
    appendUint32(out, quint32(length));
    out.append(reinterpret_cast<const char*>(block.data()), int(length));
}

// A block shorter than its capacity is zero-filled after its bytes, so nothing of an earlier
// audit shows through.
template <std::size_t N> void copyBlock(std::array<quint8, N>& block, const QByteArray& bytes)
{
    block.fill(0);
    std::memcpy(block.data(), bytes.constData(), std::min(N, std::size_t(bytes.size())));
}

QByteArray labelBytes(const QString& label)
{
    int units = std::min(int(label.size()), maxLabelUnits);
    if (units > 0 && units < label.size() && label.at(units - 1).isHighSurrogate())
        --units; // never split a surrogate pair
    QByteArray out;
    out.reserve(2 * units);
    for (int i = 0; i < units; ++i) {
        const ushort unit = label.at(i).unicode();
        out.append(char(unit & 0xFF));
        out.append(char(unit >> 8));
    }
    return out;
}

QString labelText(const QByteArray& bytes)
{
    bool bigEndian = false;
    int start = 0;
    if (bytes.size() >= 2) {
        const auto b0 = quint8(bytes.at(0));
        const auto b1 = quint8(bytes.at(1));
        if (b0 == 0xFF && b1 == 0xFE) {
            start = 2;
        } else if (b0 == 0xFE && b1 == 0xFF) {
            start = 2;
            bigEndian = true;
        }
    }
    QString text;
    for (int i = start; i + 1 < bytes.size(); i += 2) {
        const auto lo = quint8(bytes.at(bigEndian ? i + 1 : i));
        const auto hi = quint8(bytes.at(bigEndian ? i : i + 1));
        text.append(QChar(ushort((hi << 8) | lo)));
    }
    return text;
}

QByteArray pcTimeBytes(const QDateTime& time)
{
    if (!time.isValid())
        return QByteArray("\x30\x00\x00\xFF\xFF\xFF", pcTimeSize);
    const QDate d = time.date();
    const QTime t = time.time();
    QByteArray out;
    out.append(char((d.year() + 48) & 0xFF)); // year - 2000 for 2000..2127
    out.append(char(d.month()));
    out.append(char(d.day()));
    out.append(char(t.hour()));
    out.append(char(t.minute()));
    out.append(char(t.second()));
    return out;
}

QDateTime pcTimeFromBytes(const QByteArray& bytes)
{
    auto at = [&bytes](int i) { return int(qint8(bytes.at(i))); };
    const QDate date(2000 + at(0), at(1), at(2));
    const QTime time(at(3), at(4), at(5), 0);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

QByteArray md5(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

} // namespace

int AuditFile::eventBlockLength(const AuditStore& store)
{
    const auto& buffer = store.eventRecordBuffer;
    std::size_t length = 0;
    while (length + AuditStore::eventRecordSize <= buffer.size()) {
        const auto first = buffer.begin() + std::ptrdiff_t(length);
        if (std::all_of(first, first + AuditStore::eventRecordSize,
                        [](quint8 b) { return b == 0; }))
            break;
        length += AuditStore::eventRecordSize;
    }
    return int(length);
}

QByteArray AuditFile::serialize(const AuditStore& store, const QString& label)
{
    const bool lockFile = store.auditFromLock;
    const QByteArray labelData = labelBytes(label);

    QByteArray out;
    out.append(char(lockFile ? lockKind : keyKind));
    out.append(char(currentVersion));
    out.append(char(labelData.size()));
    out.append(labelData);

    QByteArray digest;
    if (lockFile) {
        const int eventLength = eventBlockLength(store);
        appendBlock(out, store.eventRecordBuffer, std::size_t(eventLength));
        appendBlock(out, store.lockConfigBlock);
        appendBlock(out, store.lockStatusBlock);
        appendBlock(out, store.keypadInfoBlock);
        appendBlock(out, store.lockIdentityBlock);
        digest = md5(QByteArray::fromRawData(
            reinterpret_cast<const char*>(store.eventRecordBuffer.data()), eventLength));
    } else {
        const QByteArray image(reinterpret_cast<const char*>(store.dallasImage.data()),
                               int(store.dallasImage.size()));
        out.append(image);
        digest = md5(image);
    }
    out.append(pcTimeBytes(store.lockInfo.downloadPcTime));
    out.append(digest);
    if (lockFile)
        appendBlock(out, store.timeChangeBlock);
    return out;
}

bool AuditFile::save(const QString& fileName, const AuditStore& store, const QString& label)
{
    m_errorString.clear();
    m_reason.clear();
    const QByteArray data = serialize(store, label);
    QSaveFile file(fileName);
    // The buffered bytes are flushed and checked before commit: commit() alone ignores a
    // failed flush (a full disk) and would put a cut file in place of the old one.
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
    // The reason is taken before cancelWriting() puts its own text in its place.
    if (!written) {
        m_reason = file.errorString();
        file.cancelWriting();
    }
    const bool committed = written && file.commit();
    if (!committed) {
        if (m_reason.isEmpty())
            m_reason = file.errorString();
        return raiseError(trMain(QT_TRANSLATE_NOOP("MainWindow", "Unable to save the audit file")));
    }
    return true;
}

bool AuditFile::load(const QString& fileName, AuditStore& store)
{
    m_errorString.clear();
    m_label.clear();
    store.reset(true);
    // A named pipe or a device would block the open or the read until something writes to it.
    if (!QFileInfo(fileName).isFile())
        return invalidFile(store);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return invalidFile(store);
    const QByteArray data = file.read(maxFileSize + 1);
    if (data.size() > maxFileSize)
        return invalidFile(store);
    return deserialize(data, store);
}

bool AuditFile::deserialize(const QByteArray& data, AuditStore& store)
{
    m_errorString.clear();
    m_label.clear();
    store.reset(true);

    ByteReader reader(data);
    quint8 kind = 0;
    quint8 versionByte = 0;
    quint8 labelLength = 0;
    QByteArray label;
    if (!reader.byte(kind) || !reader.byte(versionByte) || !reader.byte(labelLength) ||
        !reader.bytes(std::max(0, int(qint8(labelLength))), label))
        return invalidFile(store);
    const int version = qint8(versionByte);
    const bool keyFile = kind == keyKind;

    // Everything is read into temporaries first, so a bad file never leaves a half-filled block.
    QByteArray image, events, config, status, keypad, identity, pcTime, storedDigest, timeChange;
    bool ok = true;
    if (keyFile) {
        ok = reader.bytes(qint64(store.dallasImage.size()), image);
    } else {
        ok = reader.block(store.eventRecordBuffer.size(), events) &&
             reader.block(store.lockConfigBlock.size(), config) &&
             reader.block(store.lockStatusBlock.size(), status) &&
             reader.block(store.keypadInfoBlock.size(), keypad) &&
             reader.block(store.lockIdentityBlock.size(), identity);
    }
    if (ok && version > 0)
        ok = reader.bytes(pcTimeSize, pcTime);
    ok = ok && reader.bytes(digestSize, storedDigest);
    if (ok && version >= 2 && !keyFile)
        ok = reader.block(store.timeChangeBlock.size(), timeChange);
    // Bytes after the last field are not read: the digest covers what matters, and an audit
    // whose data is whole is never refused for what follows it.
    if (!ok || md5(keyFile ? image : events) != storedDigest)
        return invalidFile(store);

    if (keyFile) {
        copyBlock(store.dallasImage, image);
    } else {
        copyBlock(store.eventRecordBuffer, events);
        copyBlock(store.lockConfigBlock, config);
        copyBlock(store.lockStatusBlock, status);
        copyBlock(store.keypadInfoBlock, keypad);
        copyBlock(store.lockIdentityBlock, identity);
        copyBlock(store.timeChangeBlock, timeChange);
    }
    store.auditFromLock = !keyFile;
    // A file without a PC time has none; the previous audit's time would be wrong here.
    store.lockInfo.downloadPcTime = version > 0 ? pcTimeFromBytes(pcTime) : QDateTime();
    m_label = labelText(label);
    return true;
}

bool AuditFile::raiseError(const QString& message)
{
    m_errorString = message;
    return false;
}

bool AuditFile::invalidFile(AuditStore& store)
{
    store.reset(true);
    return raiseError(trMain(QT_TRANSLATE_NOOP("MainWindow", "File not valid")));
}
