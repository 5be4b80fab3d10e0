#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// Homes of a test program's own. ctest starts every test program in an emptied home folder
// (tests/CMakeLists.txt); a program that writes settings or archives makes sure of it even when
// run by hand, and gives each command-line tool it starts a data folder of its own.
//
//   TestHome m_home;                                            // a member of the test class
//   QVERIFY(m_home.enter());                                    // in initTestCase()
//   const QString data = m_home.filePath("data");
//   IniSettings(TestHome::toolSettingsFile(data)).setValue(...);
//   process.setProcessEnvironment(TestHome::toolEnvironment(data));
class TestHome
{
public:
    // Points HOME at this home, an empty temporary folder, and turns on the test mode of the
    // standard paths, so that the settings file and the archive are this program's alone.
    // False when the folder could not be made.
    bool enter();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // The system environment for corvatex-audit-cli with its data home (its settings and its
    // archive) in dataHome, never the tester's own.
    static QProcessEnvironment toolEnvironment(const QString& dataHome);
    // The settings file the tool reads with that data home.
    static QString toolSettingsFile(const QString& dataHome);

private:
    QTemporaryDir m_dir;
};
