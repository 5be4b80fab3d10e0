// The archive: import of a full lock audit (5666 events) into SQLite and into PostgreSQL, and
// the history query of a lock with 50 000 events, each beside a bare floor: the same rows
// written or read by plain prepared statements in one transaction. Prints figures; never fails
// on time. The PostgreSQL figures need Debian's server binaries (a throwaway cluster).

#include "ArchiveTestData.h"
#include "PgCluster.h"
#include "archive/Archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace ArchiveTestData;

namespace {

// importFigure requires each import to report exactly this many added events.
constexpr int fullAudit = 5666;
// With five rounds the median is the third of the five sorted times.
constexpr int rounds = 5;

// Prints an aligned line for reading and a tab-separated line starting with TABLE whose last field
// is the goal. The ratio is value / floor, so 150 ms against a 100 ms floor prints 1.50.
void table(const char* figure, double value, double floor, const char* goal)
{
    std::printf("%-58s %9.1f ms   floor %9.1f ms   ratio %.2f\n", figure, value, floor,
                value / floor);
    std::printf("TABLE\t%s\t%.1f ms\t%.1f ms\t%.2f\t%s\n", figure, value, floor, value / floor,
                goal);
}

// Takes the vector by value, so sorting leaves the caller's list alone. Index size / 2 is the
// middle of an odd count and the upper middle of an even one (4 values give index 2). At least one
// value is needed.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// For QPSQL the location is a URL: its path without the leading slash names the database (/import0
// gives import0), its user part the user, and its host query item the host. Any other driver takes
// the location as the database name. The open result is checked by the caller through isOpen().
void openBare(QSqlDatabase& db, const QString& driver, const QString& location)
{
    if (driver == QLatin1String("QPSQL")) {
        const QUrl url(location);
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        db.setHostName(QUrlQuery(url).queryItemValue(QStringLiteral("host")));
    } else {
        db.setDatabaseName(location);
    }
    db.open();
}

// Plain inserts of the same rows into a table of the same shape.
double bareInsert(const QString& driver, const QString& location, const ArchiveRecordList& records,
                  const QString& blob)
{
    // Stays -1 when the connection does not open, so that round's floor is -1.
    double ms = -1;
    {
        // The connection and query live in inner scopes, so both are destroyed before
        // removeDatabase. Qt requires this for a connection it removes.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, QStringLiteral("bare"));
        openBare(db, driver, location);
        if (db.isOpen()) {
            {
                QSqlQuery query(db);
                query.exec(QStringLiteral("DROP TABLE IF EXISTS bare_event"));
                // The key has five columns. Only pos varies below, counting from 0, so every
                // inserted row is distinct.
                query.exec(QStringLiteral(
                               "CREATE TABLE bare_event (lock_id BIGINT, stream INTEGER, segment "
                               "INTEGER, run INTEGER, pos BIGINT, record %1, event_time BIGINT,"
                               " PRIMARY KEY (lock_id, stream, segment, run, pos))")
                               .arg(blob));
                // Timing starts after the table exists. It covers BEGIN, the prepare, every insert
                // and the COMMIT.
                QElapsedTimer timer;
                timer.start();
                query.exec(QStringLiteral("BEGIN"));
                query.prepare(
                    QStringLiteral("INSERT INTO bare_event VALUES (?, ?, ?, ?, ?, ?, ?)"));
                for (int i = 0; i < records.size(); ++i) {
                    query.addBindValue(1);
                    query.addBindValue(0);
                    query.addBindValue(0);
                    query.addBindValue(0);
                    query.addBindValue(i);
                    query.addBindValue(records.at(i).bytes);
                    query.addBindValue(records.at(i).time);
                    query.exec();
                }
                QSqlQuery(db).exec(QStringLiteral("COMMIT"));
                ms = double(timer.nsecsElapsed()) / 1e6;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return ms;
}

// Each round imports the same store into its own location from location(r), so no round imports
// onto another round's rows. The Archive closes at the end of its scope before bareInsert writes
// the same rows into bare_event in that same database. The first open or import failure returns
// with no table line.
void importFigure(const char* figure, const std::function<QString(int)>& location,
                  const QString& driver, const QString& blob)
{
    // Built once, outside the rounds, so building the store is in no figure.
    const auto store = lockStore(QStringLiteral("B1"), audit(tokens(fullAudit - 1, 0)));
    QVector<double> measured;
    QVector<double> floors;
    for (int r = 0; r < rounds; ++r) {
        const QString where = location(r);
        {
            Archive archive(where);
            if (!archive.isOpen()) {
                std::fprintf(stderr, "%s\n", qPrintable(archive.errorString()));
                return;
            }
            QElapsedTimer timer;
            timer.start();
            const auto result =
                archive.importAudit(*store, QStringLiteral("bench"), Archive::Download);
            measured << double(timer.nsecsElapsed()) / 1e6;
            if (!result.ok || result.addedEvents != fullAudit) {
                std::fprintf(stderr, "import failed: %s\n", qPrintable(archive.errorString()));
                return;
            }
        }
        // The floor uses a freshly built list of the same records, and its time is taken after the
        // archive is closed.
        floors << bareInsert(driver, where, audit(tokens(fullAudit - 1, 0)), blob);
    }
    table(figure, median(measured), median(floors), "< 200 ms");
}

// The long history is imported once. Each round then times historyEntries for H1 and a bare SELECT
// of archive_event in key order that keeps only the record column. The bare SELECT has no lock
// filter, so it reads every row of the table.
void historyFigure(const char* figure, const QString& location, const QString& driver)
{
    Archive archive(location);
    if (!importLongHistory(archive, QStringLiteral("H1"))) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(archive.errorString()));
        return;
    }
    QVector<double> measured;
    QVector<double> floors;
    int count = 0;
    for (int r = 0; r < rounds; ++r) {
        QVector<Archive::HistoryEntry> entries;
        QElapsedTimer timer;
        timer.start();
        archive.historyEntries(QStringLiteral("H1"), entries);
        measured << double(timer.nsecsElapsed()) / 1e6;
        // Taken from the last round for the printed row count.
        count = entries.size();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, QStringLiteral("bare"));
            openBare(db, driver, location);
            if (db.isOpen()) {
                {
                    QSqlQuery query(db);
                    // Forward-only lets the driver drop each row once read instead of keeping it
                    // for scrolling back.
                    query.setForwardOnly(true);
                    timer.start();
                    query.exec(QStringLiteral(
                        "SELECT segment, run, pos, record, event_time FROM archive_event"
                        " ORDER BY lock_id, stream, segment, run, pos"));
                    QVector<QByteArray> rows;
                    while (query.next())
                        rows.append(query.value(3).toByteArray());
                    floors << double(timer.nsecsElapsed()) / 1e6;
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
    std::printf("history of %d events\n", count);
    table(figure, median(measured), median(floors), "< 200 ms");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Holds every SQLite file and outlives both lambdas that build paths inside it.
    QTemporaryDir dir;
    importFigure(
        "Archive import, 5666 events, SQLite",
        [&](int r) { return dir.filePath(QStringLiteral("import%1.sqlite").arg(r)); },
        QStringLiteral("QSQLITE"), QStringLiteral("BLOB"));
    historyFigure("Archive history query, 50 600 events, SQLite",
                  dir.filePath(QStringLiteral("history.sqlite")), QStringLiteral("QSQLITE"));

    // Without the server binaries the SQLite figures stand alone and the run still exits with 0.
    if (!PgCluster::available()) {
        std::printf("PostgreSQL server binaries missing: no PostgreSQL figure\n");
        return 0;
    }
    PgCluster cluster;
    QString error;
    if (!cluster.start(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // One database per round, matching the names importFigure's location(r) asks for.
    for (int r = 0; r < rounds; ++r)
        cluster.createDatabase(QStringLiteral("import%1").arg(r), error);
    importFigure(
        "Archive import, 5666 events, PostgreSQL",
        [&](int r) { return cluster.url(QStringLiteral("import%1").arg(r)); },
        QStringLiteral("QPSQL"), QStringLiteral("BYTEA"));
    cluster.createDatabase(QStringLiteral("history"), error);
    historyFigure("Archive history query, 50 600 events, PostgreSQL",
                  cluster.url(QStringLiteral("history")), QStringLiteral("QPSQL"));
    return 0;
}
