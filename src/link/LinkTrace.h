#pragma once

// Hex trace of the link: every request and answer, one line each, with a monotonic timestamp in
// seconds (CLOCK_MONOTONIC, so lines can be laid beside the device simulator's --log).
//
//   LinkTrace::openFile(path);       // the command line's --trace FILE
//   ... exchanges write "  1234.567890 TX 01 04 7D EA" and "  1234.612345 RX 81 43 ..." ...
//   LinkTrace::stop();
//
// Tracing is off unless a file or a sink is set. Safe to call from the worker thread.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace LinkTrace {
bool openFile(const QString& path);
void setSink(std::function<void(const QByteArray& line)> sink);
void stop();
bool enabled();
// True when a line could not be written to the file since openFile().
bool writeFailed();

// Writes "<timestamp> <tag> <text>".
void line(const char* tag, const QByteArray& text);
void bytes(const char* tag, const quint8* data, qint64 length);

QByteArray hex(const quint8* data, qint64 length); // "01 04 7D EA"
QByteArray timestamp();                            // "  1234.567890"
} // namespace LinkTrace
