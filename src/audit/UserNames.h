#pragma once

#include <QMap>
#include <QString>

// The people behind a lock's user numbers, as the archive keeps them per serial number. A lock
// without names has an empty list, and every table then looks as it does without this.
struct UserName
{
    QString name;
    QString note; // free text, e.g. the person's role
};

class UserNames
{
public:
    // What a list may hold: the lock's user numbers, and texts short enough for a table cell.
    static constexpr int firstUser = 1;
    static constexpr int lastUser = 255;
    static constexpr int maxNameLength = 100;
    static constexpr int maxNoteLength = 200;

    bool isEmpty() const { return m_names.isEmpty(); }
    int size() const { return m_names.size(); }
    // Empty when the number has no name.
    QString nameOf(int user) const { return m_names.value(user).name; }
    UserName entry(int user) const { return m_names.value(user); }
    bool contains(int user) const { return m_names.contains(user); }
    // An empty name removes the entry.
    void set(int user, const UserName& entry);
    void remove(int user) { m_names.remove(user); }
    const QMap<int, UserName>& all() const { return m_names; }

    // The name behind an event's user cell: empty unless the cell names a person with a name
    // (option and configuration events put something else there).
    QString nameOfEvent(int code, int user) const;

    bool operator==(const UserNames& other) const;
    bool operator!=(const UserNames& other) const { return !(*this == other); }

private:
    QMap<int, UserName> m_names; // by user number
};
