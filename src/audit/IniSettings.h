#pragma once

#include <QSettings>
#include <QString>
#include <QtGlobal>

// The settings file, opened as UTF-8 text on either Qt version. Qt 6 writes accented values as
// raw UTF-8; Qt 5 without a codec would read those as Latin-1 (and writes \x escapes, which both
// read), so a file shared between the two builds keeps its names and paths intact.
class IniSettings : public QSettings
{
public:
    explicit IniSettings(const QString& path) : QSettings(path, QSettings::IniFormat)
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        setIniCodec("UTF-8");
#endif
    }
};
