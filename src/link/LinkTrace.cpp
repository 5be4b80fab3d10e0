/*
 * Keeps one process-wide trace destination, a file, a callback sink or both, behind a mutex, with
 * an atomic flag that lets line() return at once when neither is set. openFile() replaces any
 * earlier file and clears the failure flag; setSink() and stop() recompute or clear the on flag.
 * line() builds the whole text before taking the lock, then writes it to the file and hands it to
 * the sink.
 */
#include "link/LinkTrace.h"

#include <QFile>
#include <QMutex>

#include <atomic>
#include <ctime>
#include <memory>

namespace {
QMutex traceMutex;
std::unique_ptr<QFile> traceFile;
std::function<void(const QByteArray&)> traceSink;
std::atomic<bool> traceOn{false};
std::atomic<bool> traceFailed{false};
} // namespace

namespace LinkTrace {

bool openFile(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QMutexLocker lock(&traceMutex);
    traceFile = std::move(file);
    traceOn = true;
    traceFailed = false;
    return true;
}

void setSink(std::function<void(const QByteArray& line)> sink)
{
    QMutexLocker lock(&traceMutex);
    traceSink = std::move(sink);
    // The flag follows whichever destinations remain, so passing an empty sink keeps an open file
    // trace going.
    traceOn = traceFile != nullptr || bool(traceSink);
}

void stop()
{
    QMutexLocker lock(&traceMutex);
    traceOn = false;
    traceFile.reset();
    traceSink = nullptr;
}

bool enabled()
{
    return traceOn;
}

bool writeFailed()
{
    return traceFailed;
}

QByteArray timestamp()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char text[32];
    // Seconds padded to six places and microseconds to six digits: 12 s and 5000000 ns give "
    // 12.005000".
    qsnprintf(text, sizeof text, "%6lld.%06ld", static_cast<long long>(ts.tv_sec),
              ts.tv_nsec / 1000);
    return QByteArray(text);
}

QByteArray hex(const quint8* data, qint64 length)
{
    if (data == nullptr || length <= 0)
        return QByteArray();
    // toHex builds a new array, so the result no longer refers to data once this returns.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(length))
        .toHex(' ')
        .toUpper();
}

void line(const char* tag, const QByteArray& text)
{
    // Checked before formatting, so a disabled trace costs no allocation or lock.
    if (!traceOn)
        return;
    const QByteArray out = timestamp() + ' ' + tag + ' ' + text + '\n';
    QMutexLocker lock(&traceMutex);
    if (traceFile) {
        // A trace with holes in it misleads whoever reads the bug report: the caller is told.
        if (traceFile->write(out) != out.size() || !traceFile->flush())
            traceFailed = true;
    }
    if (traceSink)
        traceSink(out);
}

void bytes(const char* tag, const quint8* data, qint64 length)
{
    if (traceOn)
        line(tag, hex(data, length));
}

} // namespace LinkTrace
