// The archive at a company's size: 1000 locks of 5600 events each (5.6 million events), in an
// SQLite file and in a PostgreSQL database (a throwaway cluster), built once per run through the
// archive's own import. Then, each beside the bare SELECT of the same rows in the same run: the
// lock list, one lock's history opened in the archive window, and a month of one event kind
// over every lock. Offscreen; prints figures and "TABLE" lines; sets no limits.
//
//   bench_fleet [--locks N] [--events M] [--sqlite PATH] [--no-postgres | --no-sqlite]
//
// --sqlite keeps the SQLite archive at PATH and uses it again when it is there.

#include "ArchiveTestData.h"
#include "PgCluster.h"
#include "archive/Archive.h"
#include "history/ArchiveWindow.h"
#include "history/HistoryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace ArchiveTestData;

namespace {

// The window figures and every timed() figure report the median of this many runs.
constexpr int rounds = 5;
constexpr int searchedCode = 245; // "Wrong try"

// Filled from the command line; the defaults give the full size.
struct Options
{
    int locks = 1000;
    int events = 5600;
    // Empty means a file in a temporary folder that goes away at exit. A path keeps the archive,
    // and build() reuses it.
    QString sqlite;
    bool postgres = true;
    bool withSqlite = true;
};

// Zero-padded to five digits: lock 7 gives C00007, lock 500 gives C00500.
QString serialOf(int lock)
{
    return QStringLiteral("C%1").arg(lock, 5, 10, QLatin1Char('0'));
}

// Event i (0 = oldest) of a lock: one every 90 minutes from 1 January 2024, a mix of kinds
// where openings and valid codes are common and alarms rare.
ArchiveRecordList lockEvents(int lock, int events)
{
    // A fixed UTC start, so every build produces the same timestamps.
    static const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    ArchiveRecordList newestFirst;
    newestFirst.reserve(events);
    // Seeded from the lock number, so each lock gets its own repeatable sequence and a rebuilt
    // archive holds the same events.
    quint32 state = 2166136261u ^ quint32(lock);
    // Counts down, so the first record appended is the newest, event events-1. The generator
    // advances in that same order.
    for (int i = events - 1; i >= 0; --i) {
        state = state * 1664525u + 1013904223u;
        // Bits from the eighth up, reduced to 0–99, pick the kind by cumulative ranges. That gives
        // 40 % code 1, 30 % code 5, 10 % each for 8 and 9, 4 % code 3, 3 % searchedCode and 1 %
        // each for 246, 14 and 12. For example, pick 95 gives searchedCode.
        const int pick = int((state >> 8) % 100);
        const int code = pick < 40   ? 1
                         : pick < 70 ? 5
                         : pick < 80 ? 8
                         : pick < 90 ? 9
                         : pick < 94 ? 3
                         : pick < 97 ? searchedCode
                         : pick < 98 ? 246
                         : pick < 99 ? 14
                                     : 12;
        // 1 to 30, from bits 20 up of the same state.
        const int user = 1 + int((state >> 20) % 30);
        // Event i falls i × 5400 s (90 minutes) after the start, shifted by 37 s per lock number,
        // so lock 2 is 74 s later. 5600 events span 350 days, which keeps March 2024 inside every
        // full history.
        const QByteArray bytes =
            lockRecord(start.addSecs(qint64(i) * 5400 + lock * 37), code, user);
        newestFirst.append(ArchiveRecord{bytes, recordTime(ArchiveStream::LockRecords, bytes)});
    }
    return newestFirst;
}

// An archive that already lists exactly options.locks locks is taken as built. This is the
// --sqlite reuse; any other count imports every lock again. Each lock is one importAudit of its
// own store, and the first failure stops the build.
bool build(const QString& location, const Options& options)
{
    Archive archive(location);
    if (!archive.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(archive.errorString()));
        return false;
    }
    QVector<Archive::LockSummary> known;
    if (archive.locks(known) && known.size() == options.locks) {
        std::printf("using the archive as it is: %d locks\n", int(known.size()));
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    for (int lock = 0; lock < options.locks; ++lock) {
        const auto store =
            lockStore(serialOf(lock), lockEvents(lock, options.events),
                      QStringLiteral("BR%1").arg(lock % 1000, 3, 10, QLatin1Char('0')));
        if (!archive.importAudit(*store, QStringLiteral("fleet"), Archive::File).ok) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(archive.errorString()));
            return false;
        }
    }
    // Elapsed milliseconds divided by 1000, printed as seconds.
    std::printf("built %d locks x %d events in %.1f s\n", options.locks, options.events,
                double(timer.elapsed()) / 1000.0);
    return true;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Runs work rounds times back to back and reports the median, so a cost paid only on the first run
// drops out of the figure.
double timed(const std::function<void()>& work)
{
    QVector<double> times;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    return median(times);
}

void table(const QString& figure, double value, double floor, const char* goal)
{
    std::printf("%-62s %9.1f ms   floor %9.1f ms   ratio %.2f\n", qPrintable(figure), value, floor,
                value / floor);
    std::printf("TABLE\t%s\t%.1f ms\t%.1f ms\t%.2f\t%s\n", qPrintable(figure), value, floor,
                value / floor, goal);
}

// A plain connection for the floors, as another program would read.
QSqlDatabase bare(const QString& location, bool postgres)
{
    // Every caller uses the connection name "bare", so only one may exist at a time. Each caller
    // keeps the returned copy in a scope and calls removeDatabase after it ends. A URL is split as
    // openBare does it in the archive bench.
    QSqlDatabase db = QSqlDatabase::addDatabase(
        postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    if (postgres) {
        const QUrl url(location);
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        db.setHostName(QUrlQuery(url).queryItemValue(QStringLiteral("host")));
    } else {
        db.setDatabaseName(location);
    }
    db.open();
    return db;
}

// Every value of every row, as a reader that shows them must touch them.
int readAll(QSqlQuery& query, const QString& text, const QVariantList& values = {})
{
    // Set before exec, which is when Qt applies the mode.
    query.setForwardOnly(true);
    query.prepare(text);
    // Values bind positionally, in the order of the ? marks in the text.
    for (const QVariant& value : values)
        query.addBindValue(value);
    query.exec();
    int rows = 0;
    // The column count is read once from the result's record. Each value is then fetched and
    // dropped, so every field is touched without being kept.
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++rows;
    }
    return rows;
}

// How the database reads the search. PostgreSQL cannot prepare an EXPLAIN: the bench's own
// numbers are written into the text instead.
void plan(QSqlDatabase& db, bool postgres, QString text, const QVariantList& values)
{
    // Each value replaces the first remaining ?, in order, as an integer, so {245, from, to} fills
    // the three marks of the search text.
    for (const QVariant& value : values)
        text.replace(text.indexOf(QLatin1Char('?')), 1, QString::number(value.toLongLong()));
    QSqlQuery query(db);
    // SQLite's EXPLAIN QUERY PLAN puts the step text in column 3; PostgreSQL's EXPLAIN returns it
    // in its only column.
    query.exec((postgres ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) +
               text);
    while (query.next())
        std::printf("  plan: %s\n", qPrintable(query.value(postgres ? 0 : 3).toString()));
}

// Three measures, each beside a bare floor taken in the same run. They are the lock list; the
// window, opened on the middle lock and then moved one row down; and the month search, both
// fetched alone and loaded into a shown HistoryModel. Each bare connection is removed before the
// next is made, since they share one name.
void figures(const QString& kind, const QString& location, bool postgres, const Options& options)
{
    std::printf("== %s\n", qPrintable(kind));
    // The middle lock: with 1000 locks, C00500.
    const QString chosen = serialOf(options.locks / 2);

    // The lock list.
    Archive archive(location);
    QVector<Archive::LockSummary> locks;
    const double list = timed([&] { archive.locks(locks); });
    double listFloor = 0;
    double listBefore = 0;
    {
        QSqlDatabase db = bare(location, postgres);
        QSqlQuery query(db);
        listFloor = timed([&] {
            readAll(query, QStringLiteral("SELECT identity, name, firmware, last_download,"
                                          " event_count, first_event, last_event, alarm_count"
                                          " FROM archive_lock ORDER BY identity"));
        });
        // What the list cost when it counted every lock's events.
        QVector<double> before;
        // Run once rather than through timed(): this aggregate over every event is printed beside
        // the list, not as a table line.
        QElapsedTimer timer;
        timer.start();
        readAll(query, QStringLiteral(
                           "SELECT l.identity, l.name, l.firmware, l.last_download, COUNT(e.pos),"
                           " MIN(CASE WHEN e.event_time <> 0 THEN e.event_time END),"
                           " MAX(e.event_time) FROM archive_lock l LEFT JOIN archive_event e"
                           " ON e.lock_id = l.id GROUP BY l.id, l.identity, l.name, l.firmware,"
                           " l.last_download ORDER BY l.identity"));
        listBefore = double(timer.nsecsElapsed()) / 1e6;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    table(QStringLiteral("%1: lock list, %2 locks (vs bare SELECT)").arg(kind).arg(locks.size()),
          list, listFloor, "< 100 ms");
    std::printf("  the list counted from the events, as before: %.1f ms\n", listBefore);

    // The window: opened on the chosen lock, then another lock's history chosen.
    double open = 0;
    double history = 0;
    int rows = 0;
    {
        QVector<double> opens;
        QVector<double> histories;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            // A new window each round, so every open includes loading the archive and showing the
            // window.
            ArchiveWindow window(location, chosen);
            if (!window.loadArchive().succeeded)
                return;
            window.show();
            QCoreApplication::processEvents();
            opens << double(timer.nsecsElapsed()) / 1e6;
            const int current = window.locksTable()->currentRow();
            timer.start();
            // Moving the current cell one row down makes the window show another lock's history.
            // The figure ends once pending events are processed.
            window.locksTable()->setCurrentCell(current + 1, 0);
            QCoreApplication::processEvents();
            histories << double(timer.nsecsElapsed()) / 1e6;
            rows = window.historyModel()->rowCount();
        }
        open = median(opens);
        history = median(histories);
    }
    // The floor's lock has the next serial, C00501 for 1000 locks.
    const QString other = serialOf(options.locks / 2 + 1);
    const QString historyText =
        QStringLiteral("SELECT e.segment, e.run, e.pos, e.record, e.event_time FROM archive_event e"
                       " JOIN archive_lock l ON l.id = e.lock_id WHERE l.identity = ?"
                       " AND e.stream = 0 ORDER BY e.segment, e.run, e.pos");
    double historyFloor = 0;
    {
        QSqlDatabase db = bare(location, postgres);
        QSqlQuery query(db);
        historyFloor = timed([&] { readAll(query, historyText, {other}); });
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    // Opening does both reads, so its floor is the sum of the history and list floors.
    table(QStringLiteral("%1: window open, lock list + a history").arg(kind), open,
          historyFloor + listFloor, "-");
    table(QStringLiteral("%1: window, another lock's history, %2 events").arg(kind).arg(rows),
          history, historyFloor, "< 100 ms");

    // A month of one kind over every lock.
    Archive::FleetFilter filter;
    filter.eventCodes = {searchedCode};
    // Both ends are whole days: all of March 2024.
    filter.from = QDate(2024, 3, 1);
    filter.to = QDate(2024, 3, 31);
    int found = 0;
    // found comes from the last round; each round collects into a fresh vector.
    const double search = timed([&] {
        QVector<Archive::FleetEvent> events;
        archive.fleetEvents(filter, [&](const Archive::FleetEvent& event) {
            events.append(event);
            return true;
        });
        found = events.size();
    });
    // And into the window's model, as the "All locks" view shows it.
    double shown = 0;
    {
        // Model and view are built and shown once, outside timed(). Each round measures the fetch,
        // setFleetEvents and the work processEvents then does.
        HistoryModel model;
        QTableView view;
        view.setModel(&model);
        view.show();
        shown = timed([&] {
            QVector<Archive::FleetEvent> events;
            archive.fleetEvents(filter, [&](const Archive::FleetEvent& event) {
                events.append(event);
                return true;
            });
            model.setFleetEvents(events);
            QCoreApplication::processEvents();
        });
    }
    // from is 1 March 00:00 UTC and to is 1 April 00:00 UTC, the day after filter.to. Used with <
    // ?, this keeps all of 31 March. March holds about 496 events per lock, of which about 3 %,
    // near 15, are searchedCode.
    const qint64 from = auditTimeFromDateTime(QDateTime(filter.from, QTime(0, 0), Qt::UTC));
    const qint64 to = auditTimeFromDateTime(QDateTime(filter.to.addDays(1), QTime(0, 0), Qt::UTC));
    const QString searchText =
        QStringLiteral("SELECT l.identity, l.name, e.stream, e.record, e.event_time"
                       " FROM archive_event e JOIN archive_lock l ON l.id = e.lock_id"
                       " WHERE e.event_code = ? AND e.event_time >= ? AND e.event_time < ?"
                       " ORDER BY e.event_time DESC");
    double searchFloor = 0;
    {
        QSqlDatabase db = bare(location, postgres);
        QSqlQuery query(db);
        searchFloor = timed([&] { readAll(query, searchText, {searchedCode, from, to}); });
        // After the timing, so the plan's query adds to no figure.
        plan(db, postgres, searchText, {searchedCode, from, to});
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    table(QStringLiteral("%1: one kind over a month of every lock, %2 events").arg(kind).arg(found),
          search, searchFloor, "< 300 ms");
    table(QStringLiteral("%1: the same into the All locks table").arg(kind), shown, searchFloor,
          "< 300 ms");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Redirects the standard locations to test folders, so the window reads and writes none of the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    Options options;
    const QStringList arguments = app.arguments();
    // A flag with a value reads it first through value(), which is empty past the end, then
    // consumes it with ++i. A value flag given last fails that test and ends in the
    // unknown-argument branch with exit code 2. A non-number reads as 0 and is raised to the
    // minimum: 2 locks, 1 event.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString value = arguments.value(i + 1);
        if (argument == QLatin1String("--locks") && ++i < arguments.size())
            options.locks = std::max(2, value.toInt());
        else if (argument == QLatin1String("--events") && ++i < arguments.size())
            options.events = std::clamp(value.toInt(), 1, 5600);
        else if (argument == QLatin1String("--sqlite") && ++i < arguments.size())
            options.sqlite = value;
        else if (argument == QLatin1String("--no-postgres"))
            options.postgres = false;
        else if (argument == QLatin1String("--no-sqlite"))
            options.withSqlite = false;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(argument));
            return 2;
        }
    }
    QTemporaryDir dir;
    const QString sqlite =
        options.sqlite.isEmpty() ? dir.filePath(QStringLiteral("fleet.sqlite")) : options.sqlite;
    // --no-sqlite skips both the build and the SQLite figures.
    if (options.withSqlite) {
        if (!build(sqlite, options))
            return 1;
        figures(QStringLiteral("SQLite"), sqlite, false, options);
    }

    if (!options.postgres)
        return 0;
    if (!PgCluster::available()) {
        std::printf("PostgreSQL server binaries missing: no PostgreSQL figure\n");
        return 0;
    }
    PgCluster cluster;
    QString error;
    if (!cluster.start(error) || !cluster.createDatabase(QStringLiteral("fleet"), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString url = cluster.url(QStringLiteral("fleet"));
    // The PostgreSQL archive is always built fresh in the new cluster's database.
    if (!build(url, options))
        return 1;
    {
        // Fresh statistics, as autovacuum would have them after such a load.
        QSqlDatabase db = bare(url, true);
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    }
    // The connection's scope has ended, so the name is free for the bare connections figures()
    // opens.
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    figures(QStringLiteral("PostgreSQL"), url, true, options);
    return 0;
}
