#pragma once

#include "audit/UserNames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// A lock's user names as a CSV file: the header "User,Name,Note", then one user a line. UTF-8
// (a byte-order mark is accepted), fields quoted as spreadsheets write them (commas, quotes and
// line breaks inside quotes), CRLF or LF line ends. A file with one bad line is refused whole,
// with the line named, so that an import never keeps half a list.
class UserNamesCsv
{
public:
    static constexpr int firstUser = UserNames::firstUser;
    static constexpr int lastUser = UserNames::lastUser;
    static constexpr int maxNameLength = UserNames::maxNameLength;
    static constexpr int maxNoteLength = UserNames::maxNoteLength;
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    bool read(const QByteArray& data, UserNames& out);
    // The rows of an editor (User, Name, Note each), checked as a file's lines are; empty rows
    // are skipped, and a message names the row from 1.
    bool readRows(const QVector<QStringList>& rows, UserNames& out);
    bool load(const QString& path, UserNames& out);
    static QByteArray write(const UserNames& names);
    bool save(const QString& path, const UserNames& names);

    QString errorString() const { return m_errorString; }

private:
    bool fail(const QString& message);
    bool addEntry(const QStringList& fields, const QString& place, UserNames& names);

    QString m_errorString;
};
