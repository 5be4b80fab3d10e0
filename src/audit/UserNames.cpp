/*
 * Stores user names trimmed and keyed by user number. Equality compares the stored texts. A name
 * shows only beside events whose user cell holds a plain user number.
 */
#include "audit/UserNames.h"

#include "audit/EventDecoding.h"

void UserNames::set(int user, const UserName& entry)
{
    if (entry.name.trimmed().isEmpty())
        m_names.remove(user);
    else
        m_names.insert(user, UserName{entry.name.trimmed(), entry.note.trimmed()});
}

QString UserNames::nameOfEvent(int code, int user) const
{
    if (m_names.isEmpty() || !m_names.contains(user))
        return QString();
    // A person's cell reads as the user number's own text.
    if (eventUserText(code, user) != eventUserText(0, user))
        return QString();
    return m_names.value(user).name;
}

bool UserNames::operator==(const UserNames& other) const
{
    if (m_names.size() != other.m_names.size())
        return false;
    // QMap walks both maps in key order, so stepping them side by side compares entry to entry,
    // and the equal sizes keep o in range.
    for (auto it = m_names.cbegin(), o = other.m_names.cbegin(); it != m_names.cend(); ++it, ++o) {
        if (it.key() != o.key() || it->name != o->name || it->note != o->note)
            return false;
    }
    return true;
}
