#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// UTF-8 streams on the process's stdout and stderr.
QTextStream& outputStream();
QTextStream& errorStream();

// One CSV record: fields holding a comma, a double quote or a line break are quoted, quotes
// doubled; the record ends with "\n".
QString csvRecord(const QStringList& fields);
