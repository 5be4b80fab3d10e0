#pragma once

#include <QTextStream>
#include <QVariant>
#include <QtGlobal>

// What Qt 5.15 and Qt 6 spell differently, so that one source builds on both without the
// deprecated forms (warnings are errors) and without Qt 6's Core5Compat module.
namespace QtCompat {

// A null value of the given type, as a typed NULL is bound to an SQL query.
inline QVariant nullValue(QMetaType::Type type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QVariant(QMetaType(type));
#else
    return QVariant(static_cast<QVariant::Type>(type));
#endif
}

// Writes and reads the stream as UTF-8 whatever the locale says (Qt 6's default, not Qt 5's).
inline void setUtf8(QTextStream& stream)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    stream.setEncoding(QStringConverter::Utf8);
#else
    stream.setCodec("UTF-8");
#endif
}

} // namespace QtCompat
