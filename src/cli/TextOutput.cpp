/*
 * Provides UTF-8 text streams on stdout and stderr and a CSV record builder. Each stream is a
 * function-local static that is switched to UTF-8 once, on first use.
 */
#include "cli/TextOutput.h"

#include "audit/QtCompat.h"

#include <cstdio>

namespace {

QTextStream& utf8(QTextStream& stream)
{
    QtCompat::setUtf8(stream);
    return stream;
}

} // namespace

QTextStream& outputStream()
{
    static QTextStream stream(stdout);
    // Binding the reference through utf8 runs the setup exactly once, on the first call.
    static QTextStream& ready = utf8(stream);
    return ready;
}

QTextStream& errorStream()
{
    static QTextStream stream(stderr);
    static QTextStream& ready = utf8(stream);
    return ready;
}

QString csvRecord(const QStringList& fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString& field : fields) {
        const bool needsQuotes =
            field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
            field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
        // Example: a,b becomes "a,b" and say "x" becomes "say ""x"""; fields without those
        // characters pass unchanged.
        if (!needsQuotes) {
            out << field;
            continue;
        }
        QString escaped = field;
        escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
        out << QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}
