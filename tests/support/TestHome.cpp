/*
 * enter() points HOME at the temporary folder and turns on the standard paths' test mode. The
 * static helpers give a started tool its own data home through XDG_DATA_HOME, and the settings
 * file beneath it.
 */
#include "support/TestHome.h"

#include <QStandardPaths>

bool TestHome::enter()
{
    if (!m_dir.isValid())
        return false;
    qputenv("HOME", m_dir.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

QProcessEnvironment TestHome::toolEnvironment(const QString& dataHome)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

QString TestHome::toolSettingsFile(const QString& dataHome)
{
    return dataHome + QStringLiteral("/Quellmark/CorvatexAudit/Settings.ini");
}
