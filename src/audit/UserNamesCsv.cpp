/*
 * Reads and writes a lock's user-name list as CSV. read decodes UTF-8, splits the text into
 * records with splitRecords, checks the header and passes each non-blank record to addEntry, which
 * validates it and adds it to a fresh UserNames. readRows runs the same addEntry checks on editor
 * rows. Every failure goes through fail, which stores the message for errorString and returns
 * false, and out is emptied first so a refused input leaves it empty. write quotes fields only
 * where needed, and save writes that text through QSaveFile.
 */
#include "audit/UserNamesCsv.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QStringDecoder>
#else
#include <QTextCodec>
#endif

#include <algorithm>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UserNamesCsv", text);
}

// One parsed record with the line it began on, so a message names a record that spans several
// lines by its first line.
struct Record
{
    int line = 0; // where the record starts, from 1
    QStringList fields;
};

// Splits the text into records; false when a quoted field never ends.
bool splitRecords(const QString& text, QVector<Record>& records, int& badLine)
{
    // Counts physical lines, including breaks inside quoted fields, so later records keep their
    // true line numbers.
    int line = 1;
    int i = 0;
    const int size = text.size();
    // Each pass reads one record. A text ending in a line break gives no empty final record, since
    // the loop stops at size: "a,b\n" gives one record of two fields, and an empty text gives
    // none.
    while (i < size) {
        Record record;
        record.line = line;
        QString field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            // A field that starts with a quote is read up to its closing quote, and a doubled
            // quote inside stands for one quote character.
            if (i < size && text.at(i) == QLatin1Char('"')) {
                ++i;
                bool closed = false;
                while (i < size) {
                    const QChar c = text.at(i++);
                    if (c == QLatin1Char('"')) {
                        if (i < size && text.at(i) == QLatin1Char('"')) {
                            field += c;
                            ++i;
                            continue;
                        }
                        closed = true;
                        break;
                    }
                    if (c == QLatin1Char('\n'))
                        ++line;
                    if (c == QLatin1Char('\r')) {
                        // CRLF inside a field is kept as one line break, and so is a lone CR:
                        // a kept CR before a line break would read back as one break less.
                        if (i >= size || text.at(i) != QLatin1Char('\n'))
                            field += QLatin1Char('\n');
                        continue;
                    }
                    field += c;
                }
                // The message names the line where the record began, not the line where the text
                // ran out.
                if (!closed) {
                    badLine = record.line;
                    return false;
                }
            }
            // Up to the next comma or line end; text after a closing quote is kept as written.
            while (i < size && text.at(i) != QLatin1Char(',') && text.at(i) != QLatin1Char('\n') &&
                   text.at(i) != QLatin1Char('\r'))
                field += text.at(i++);
            // An empty line still gives a record of one empty field, which isBlank later skips.
            record.fields << field;
            field.clear();
            if (i < size && text.at(i) == QLatin1Char(',')) {
                ++i;
                continue;
            }
            // CR, LF and CRLF each end a record exactly once.
            if (i < size && text.at(i) == QLatin1Char('\r'))
                ++i;
            if (i < size && text.at(i) == QLatin1Char('\n'))
                ++i;
            ++line;
            endOfRecord = true;
        }
        records.append(record);
    }
    return true;
}

// A single empty or whitespace field is a blank line; a line of only commas has several fields and
// is not blank.
bool isBlank(const Record& record)
{
    return record.fields.size() == 1 && record.fields.first().trimmed().isEmpty();
}

// Adds quotes only when the field holds a comma, quote or line break, doubling inner quotes: Ann
// "Jo" becomes "Ann ""Jo""".
QString quoted(const QString& field)
{
    const bool needsQuotes = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                             field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return field;
    QString escaped = field;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

bool UserNamesCsv::fail(const QString& message)
{
    m_errorString = message;
    return false;
}

bool UserNamesCsv::read(const QByteArray& data, UserNames& out)
{
    // Emptying out first means a caller never sees a partial list after a failure.
    out = UserNames();
    m_errorString.clear();
    // load reads at most maxFileBytes + 1 bytes, so a larger file reaches this check one byte over
    // the limit.
    if (data.size() > maxFileBytes)
        return fail(tr("The file is larger than %1 KiB; a list of user names is much smaller.")
                        .arg(maxFileBytes / 1024));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(data);
    // Bytes that are not valid UTF-8 refuse the whole file instead of passing replacement
    // characters into the names.
    if (decoder.hasError())
        return fail(tr("The file is not UTF-8 text."));
#else
    QTextCodec::ConverterState state;
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    QString text = codec->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0)
        return fail(tr("The file is not UTF-8 text."));
#endif
    // A leading byte-order mark would otherwise stay on the first title and fail the header check.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QVector<Record> records;
    int badLine = 0;
    if (!splitRecords(text, records, badLine))
        return fail(tr("Line %1: a quoted field has no closing quote.").arg(badLine));
    int first = 0;
    while (first < records.size() && isBlank(records.at(first)))
        ++first;
    if (first == records.size())
        return fail(tr("The file is empty; it must begin with the line \"User,Name,Note\"."));
    const Record& header = records.at(first);
    QStringList titles;
    for (const QString& title : header.fields)
        titles << title.trimmed().toLower();
    // Titles are compared trimmed and in lower case, so " USER,Name,note" passes, while a fourth
    // column or another order fails.
    if (titles !=
        QStringList{QStringLiteral("user"), QStringLiteral("name"), QStringLiteral("note")})
        return fail(tr("Line %1: the first line must be \"User,Name,Note\".").arg(header.line));

    UserNames names;
    for (int r = first + 1; r < records.size(); ++r) {
        const Record& record = records.at(r);
        if (isBlank(record))
            continue;
        if (!addEntry(record.fields, tr("Line %1").arg(record.line), names))
            return false;
    }
    // names reaches out only after every record has passed.
    out = names;
    return true;
}

bool UserNamesCsv::addEntry(const QStringList& fields, const QString& place, UserNames& names)
{
    if (fields.size() != 3)
        return fail(
            tr("%1: %2 fields instead of 3 (User, Name, Note).").arg(place).arg(fields.size()));
    bool ok = false;
    const QString numberText = fields.at(0).trimmed();
    const int user = numberText.toInt(&ok);
    // toInt's ok flag refuses text such as "12a", and 0 or 256 fall outside the range. The echoed
    // text is cut to 20 characters to keep the message short.
    if (!ok || user < firstUser || user > lastUser)
        return fail(tr("%1: \"%2\" is not a user number from %3 to %4.")
                        .arg(place, numberText.left(20))
                        .arg(firstUser)
                        .arg(lastUser));
    // A repeated number fails here, because set would otherwise silently replace the first entry.
    if (names.contains(user))
        return fail(tr("%1: user %2 is listed twice.").arg(place).arg(user));
    const QString name = fields.at(1).trimmed();
    const QString note = fields.at(2).trimmed();
    if (name.isEmpty())
        return fail(tr("%1: user %2 has no name.").arg(place).arg(user));
    // Lengths are checked after trimming, so surrounding spaces do not count against the limit.
    if (name.size() > maxNameLength)
        return fail(tr("%1: the name is longer than %2 characters.").arg(place).arg(maxNameLength));
    if (note.size() > maxNoteLength)
        return fail(tr("%1: the note is longer than %2 characters.").arg(place).arg(maxNoteLength));
    names.set(user, UserName{name, note});
    return true;
}

bool UserNamesCsv::readRows(const QVector<QStringList>& rows, UserNames& out)
{
    out = UserNames();
    m_errorString.clear();
    UserNames names;
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList& fields = rows.at(row);
        // A row left empty is no entry.
        if (std::all_of(fields.cbegin(), fields.cend(),
                        [](const QString& field) { return field.trimmed().isEmpty(); }))
            continue;
        // Row numbers start at 1 and also count the skipped empty rows, so they match the editor's
        // rows.
        if (!addEntry(fields, tr("Row %1").arg(row + 1), names))
            return false;
    }
    out = names;
    return true;
}

bool UserNamesCsv::load(const QString& path, UserNames& out)
{
    out = UserNames();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(tr("Cannot read %1: %2").arg(path, file.errorString()));
    // One byte past the limit tells an over-large file without reading all of it.
    const QByteArray data = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(tr("Cannot read %1: %2").arg(path, file.errorString()));
    return read(data, out);
}

QByteArray UserNamesCsv::write(const UserNames& names)
{
    // The header comes first, then one CRLF-ended line per user in ascending number order, as QMap
    // iterates.
    QString text = QStringLiteral("User,Name,Note\r\n");
    for (auto it = names.all().cbegin(); it != names.all().cend(); ++it) {
        text += QString::number(it.key()) + QLatin1Char(',') + quoted(it->name) + QLatin1Char(',') +
                quoted(it->note) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

bool UserNamesCsv::save(const QString& path, const UserNames& names)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(tr("Cannot write %1: %2").arg(path, file.errorString()));
    const QByteArray data = write(names);
    // A short write or a failed commit leaves any existing file as it was, since QSaveFile
    // replaces it only on commit.
    if (file.write(data) != data.size() || !file.commit())
        return fail(tr("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}
