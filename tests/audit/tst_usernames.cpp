/*
 * Checks UserNamesCsv, which converts between a User, Name, Note CSV and a UserNames map keyed by
 * user number. read parses bytes, load and save go through a file, readRows takes the rows of an
 * editor table, and write produces the bytes. A failed read or readRows returns false, explains
 * itself through errorString and leaves the map empty. load reports a missing or oversized file
 * the same way.
 */
#include "audit/UserNamesCsv.h"

#include <QTemporaryDir>
#include <QtTest>

// The CSV form of a lock's user names: what is read, what is refused, and the round trip.
class TestUserNames : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void rejects_data();
    void rejects();
    void roundTrip();
    void fileLimits();
    void editorRows();
};

using Expected = QVector<QStringList>; // number, name, note

void TestUserNames::reads_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("plain LF") << QByteArray("User,Name,Note\n7,Anna Rossi,Manager\n")
                              << Expected{{"7", "Anna Rossi", "Manager"}};
    // A leading UTF-8 byte order mark is skipped, CRLF ends a line like LF, and a last line with
    // no line end still counts.
    QTest::newRow("BOM, CRLF, no final line end")
        << QByteArray("\xEF\xBB\xBFUser,Name,Note\r\n1,Bob,\r\n2,Eve,x")
        << Expected{{"1", "Bob", ""}, {"2", "Eve", "x"}};
    // Inside quotes, a doubled quote stands for one quote and CRLF becomes a single "\n".
    QTest::newRow("quoted comma, quote and line break")
        << QByteArray("User,Name,Note\r\n3,\"Rossi, Anna\",\"says \"\"hi\"\"\r\nand more\"\r\n")
        << Expected{{"3", "Rossi, Anna", "says \"hi\"\nand more"}};
    // Inside quotes each CR is a line break, and a CR followed directly by LF counts once, so
    // "\r\r\n" gives two breaks.
    QTest::newRow("lone and doubled CR in quotes are line breaks")
        << QByteArray("User,Name,Note\n4,Ann,\"a\rb\r\r\nc\"\n")
        << Expected{{"4", "Ann", "a\nb\n\nc"}};
    // Blank lines are skipped anywhere, the header matches in any case with spaces round its
    // names, and every field is trimmed.
    QTest::newRow("header in other case, blank lines, spaces trimmed")
        << QByteArray("\nuser , NAME,note\n\n 12 , Ugo ,  \n\n") << Expected{{"12", "Ugo", ""}};
    QTest::newRow("header only") << QByteArray("User,Name,Note\r\n") << Expected{};
    QTest::newRow("UTF-8 names") << QByteArray("User,Name,Note\n255,Jos\xC3\xA9 Mu\xC3\xB1oz,\n")
                                 << Expected{
                                        {"255", QString::fromUtf8("Jos\xC3\xA9 Mu\xC3\xB1oz"), ""}};
}

void TestUserNames::reads()
{
    QFETCH(QByteArray, data);
    QFETCH(Expected, expected);

    UserNamesCsv csv;
    UserNames names;
    QVERIFY2(csv.read(data, names), qPrintable(csv.errorString()));
    QCOMPARE(names.size(), expected.size());
    for (const QStringList& row : expected) {
        const int user = row.at(0).toInt();
        QVERIFY(names.contains(user));
        QCOMPARE(names.entry(user).name, row.at(1));
        QCOMPARE(names.entry(user).note, row.at(2));
    }
}

void TestUserNames::rejects_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    const QByteArray header("User,Name,Note\n");
    QTest::newRow("empty") << QByteArray() << "The file is empty";
    QTest::newRow("no header") << QByteArray("1,Anna,\n") << "Line 1: the first line must be";
    QTest::newRow("user 0") << header + "1,Anna,\n0,Bob,\n"
                            << "Line 3: \"0\" is not a user number";
    QTest::newRow("user 256") << header + "256,Bob,\n"
                              << "Line 2: \"256\" is not a user number";
    QTest::newRow("not a number") << header + "seven,Bob,\n"
                                  << "Line 2: \"seven\"";
    // "05" and "5" are the same user, so the duplicate is found by number, not by text.
    QTest::newRow("duplicate") << header + "5,Anna,\n05,Bob,\n"
                               << "Line 3: user 5 is listed twice";
    // A name of blanks alone is trimmed to nothing and refused, even with a note present.
    QTest::newRow("no name") << header + "5, ,boss\n"
                             << "Line 2: user 5 has no name";
    QTest::newRow("too few fields") << header + "5,Anna\n"
                                    << "Line 2: 2 fields instead of 3";
    QTest::newRow("too many fields") << header + "5,Anna,x,y\n"
                                     << "Line 2: 4 fields instead of 3";
    QTest::newRow("name too long") << header + "5," + QByteArray(101, 'a') + ",\n"
                                   << "Line 2: the name is longer than 100";
    QTest::newRow("note too long") << header + "5,Anna," + QByteArray(201, 'a') + "\n"
                                   << "Line 2: the note is longer than 200";
    QTest::newRow("line counted after a quoted line break")
        << header + "1,\"A\nB\",\n2,Bob,\n2,Eve,\n"
        << "Line 5: user 2 is listed twice";
    QTest::newRow("unclosed quote") << header + "1,Anna,ok\n2,\"Bob,\n3,Eve,\n"
                                    << "Line 3: a quoted field has no closing quote";
    QTest::newRow("not UTF-8") << header + "1,Jos\xE9,\n"
                               << "not UTF-8";
    QTest::newRow("too large") << header + QByteArray(UserNamesCsv::maxFileBytes, ' ')
                               << "larger than 1024 KiB";
}

void TestUserNames::rejects()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);

    UserNamesCsv csv;
    UserNames names;
    // The seeded entry shows that a failed read clears what the map held before, not merely that
    // it adds nothing.
    names.set(1, UserName{QStringLiteral("kept?"), QString()});
    QVERIFY(!csv.read(data, names));
    // Each expected message need only be part of errorString.
    QVERIFY2(csv.errorString().contains(message), qPrintable(csv.errorString()));
    QVERIFY(names.isEmpty()); // nothing half-read is handed back
}

void TestUserNames::roundTrip()
{
    UserNames names;
    names.set(1, UserName{QStringLiteral("Anna Rossi"), QStringLiteral("Manager")});
    names.set(9, UserName{QStringLiteral("Rossi, \"Bob\""), QStringLiteral("line 1\nline 2")});
    names.set(255, UserName{QString::fromUtf8("Jos\xC3\xA9"), QString()});
    const QByteArray data = UserNamesCsv::write(names);
    // Written rows end in CRLF and follow the header directly. The name with a comma and quotes
    // and the note with a line break test the quoting through save and load.
    QVERIFY(data.startsWith("User,Name,Note\r\n1,Anna Rossi,Manager\r\n"));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("names.csv"));
    UserNamesCsv csv;
    QVERIFY2(csv.save(path, names), qPrintable(csv.errorString()));
    UserNames back;
    QVERIFY2(csv.load(path, back), qPrintable(csv.errorString()));
    QCOMPARE(back, names);
    QCOMPARE(UserNamesCsv::write(back), data);
}

void TestUserNames::fileLimits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    UserNamesCsv csv;
    UserNames names;
    QVERIFY(!csv.load(dir.filePath(QStringLiteral("missing.csv")), names));
    QVERIFY(csv.errorString().startsWith(QStringLiteral("Cannot read")));

    // A huge file is refused after reading just past the limit.
    QFile big(dir.filePath(QStringLiteral("big.csv")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write("User,Name,Note\n") > 0);
    // The file is extended to four times the limit, so load refuses it by size.
    QVERIFY(big.resize(4 * UserNamesCsv::maxFileBytes));
    big.close();
    QVERIFY(!csv.load(big.fileName(), names));
    QVERIFY2(csv.errorString().contains(QStringLiteral("larger than")),
             qPrintable(csv.errorString()));
}

void TestUserNames::editorRows()
{
    UserNamesCsv csv;
    UserNames names;
    // readRows trims fields and skips a row whose fields are all blank, like the second row here.
    QVERIFY2(csv.readRows({{"3", " Anna ", "boss"}, {"", " ", ""}, {"9", "Bob", ""}}, names),
             qPrintable(csv.errorString()));
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.entry(3).name, QStringLiteral("Anna"));
    QVERIFY(!csv.readRows({{"3", "Anna", ""}, {"", "", ""}, {"3", "Bob", ""}}, names));
    // Row numbers count the blank row too, so the repeated user is on row 3. readRows messages say
    // "Row" rather than "Line" and end with a full stop.
    QCOMPARE(csv.errorString(), QStringLiteral("Row 3: user 3 is listed twice."));
    QVERIFY(names.isEmpty());
    QVERIFY(!csv.readRows({{"1", "", "a note"}}, names));
    QCOMPARE(csv.errorString(), QStringLiteral("Row 1: user 1 has no name."));
}

QTEST_GUILESS_MAIN(TestUserNames)
#include "tst_usernames.moc"
