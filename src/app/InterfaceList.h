#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QSettings;

// The interface list of the command row: the bridges found by the last enumeration (the
// window's interfaceNames, which this fills) shown in the window's combo box, and the bridge
// chosen there, kept by name in the settings so that it is chosen again at the next start.
class InterfaceList
{
public:
    InterfaceList(QStringList& names, QComboBox* box);

    // The bridges attached now, in a stable order ("description - index").
    static QStringList enumerate();
    // Enumerates again and fills the box, keeping the chosen bridge when it is still there.
    void refresh();
    // Fills the box from the names and selects preferred when that bridge is still there, else
    // the first.
    void fill(const QString& preferred);
    // fill() with the bridge stored under "Interface".
    void restoreChoice(const QSettings& settings);
    // Where name stands in names: exactly, else the one entry with its description (the same
    // bridge at another place); -1 when there is none, or more than one.
    static int indexOf(const QStringList& names, const QString& name);

    // The bridge chosen in the box becomes its tooltip and is stored.
    void choose(QSettings& settings);
    // Stores the chosen bridge under "Interface"; nothing when none is.
    void storeChoice(QSettings& settings) const;

    // The bridge chosen in the box (the first when none is), and its name.
    int currentIndex() const;
    QString currentName() const;

    // What to check when no interface was found.
    static QString noInterfaceHelp();

private:
    QStringList& m_names;
    QComboBox* m_box;
};
