// The main window with the largest audit the event buffer holds (5666 lock events), offscreen:
// opening and showing the file beside a bare fill of the same 5666 x 7 strings into a
// QTableWidget; the interactive steps on it (a filter Set, the daylight-saving Set, the redraw
// after the Settings dialog, a language switch) beside that bare fill or a bare row hiding; the
// filter and the redraw again at half the events, to show they grow linearly; and the peak
// memory of the program with that audit open beside an empty window plus what a bare table of
// the same strings adds. Prints figures and "TABLE" lines for bench/run.sh; sets no limits.
//
//   bench_mainwindow [--runs N] [--keep FILE.caud]
//   bench_mainwindow --memory window|window-audit|table|table-filled FILE.caud   (one figure)

#include "app/MainWindow.h"
#include "audit/AuditFile.h"
#include "audit/AuditStore.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"
#include "gui/FileDialog.h"
#include "support/FullAudit.h"
#include "widgets/QCheckList.h"
#include "widgets/SearchBar.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int eventCount = 5666;
const char* const exampleFile = CORVATEX_TEST_DATA "/file_lock_v2_example.caud";

double bestOf(int runs, const std::function<double()>& work)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, work());
    return best;
}

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A lock audit file with count events, as the tests make it.
bool writeFullAudit(const QString& path, int count = eventCount)
{
    return ::writeFullAudit(QString::fromLatin1(exampleFile), path, count);
}

QVector<QStringList> tableTexts(const QTableWidget* table)
{
    QVector<QStringList> rows;
    rows.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        rows.append(cells);
    }
    return rows;
}

void bareFill(QTableWidget& table, const QVector<QStringList>& rows)
{
    table.setRowCount(0);
    table.setRowCount(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < rows[row].size(); ++column)
            table.setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
}

void openInWindow(MainWindow& window, const QString& path)
{
    FileDialog::setNextFileName(path);
    window.on_buttonOpen_clicked();
    settle();
}

int memoryFigure(const QString& mode, const QString& path)
{
    long kib = 0;
    if (mode == QLatin1String("window") || mode == QLatin1String("window-audit")) {
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        settle();
        if (mode == QLatin1String("window-audit"))
            openInWindow(window, path);
        kib = peakKiB();
    } else {
        // The rows are read from a file written beforehand, so that no window is ever built here.
        QVector<QStringList> rows;
        if (mode == QLatin1String("table-filled")) {
            QFile file(path + QStringLiteral(".txt"));
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (!line.isEmpty())
                    rows.append(line.split(QLatin1Char('\t')));
            }
        }
        QTableWidget table(0, 7);
        table.resize(1280, 800);
        table.show();
        settle();
        bareFill(table, rows);
        settle();
        kib = peakKiB();
    }
    std::printf("%ld\n", kib);
    return 0;
}

long childFigure(const QString& mode, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), mode, path});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLong();
}

void tableLine(const char* figure, double value, double floor, const char* unit, const char* goal)
{
    std::printf("TABLE\t%s\t%.1f %s\t%.1f %s\t%.2f\t%s\n", figure, value, unit, floor, unit,
                value / floor, goal);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Settings of their own, never the user's; the full audit type shows every event.
    QStandardPaths::setTestModeEnabled(true);
    {
        IniSettings settings(settingsFilePath());
        settings.setValue(QStringLiteral("AuditType"), 0);
    }
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--memory"))
        return memoryFigure(args.at(2), args.at(3));
    int runs = 3;
    QString keep;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs"))
            runs = qMax(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--keep"))
            keep = args.at(i + 1);
    }

    QTemporaryDir dir;
    const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("full.caud")) : keep;
    if (!writeFullAudit(path)) {
        std::fprintf(stderr, "cannot write the %d-event audit file\n", eventCount);
        return 1;
    }

    // Opening and showing, in a window already on show, as a technician does.
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    settle();
    auto* events = window.findChild<QTableWidget*>(QStringLiteral("tableWidget"));
    const double open = bestOf(runs, [&] {
        window.resetAudit(true);
        settle();
        QElapsedTimer timer;
        timer.start();
        openInWindow(window, path);
        return timer.nsecsElapsed() / 1e6;
    });
    const QVector<QStringList> rows = tableTexts(events);
    if (rows.size() != eventCount) {
        std::fprintf(stderr, "the window shows %d rows, not %d\n", int(rows.size()), eventCount);
        return 1;
    }
    QTableWidget bare(0, 7);
    bare.resize(1280, 800);
    bare.show();
    settle();
    const double fill = bestOf(runs, [&] {
        bare.setRowCount(0);
        settle();
        QElapsedTimer timer;
        timer.start();
        bareFill(bare, rows);
        settle();
        return timer.nsecsElapsed() / 1e6;
    });

    // A filter Set on one user, beside hiding the same rows by hand.
    auto* users = window.findChild<QCheckList*>(QStringLiteral("userFilter"));
    if (!users || users->checkModel()->rowCount() == 0) {
        std::fprintf(stderr, "no user filter\n");
        return 1;
    }
    const QString user = users->checkModel()->item(0)->text();
    // The first user checked, then Set: the filter list is rebuilt with every audit opened.
    const auto setFilter = [&] {
        window.onResetFilter();
        users->checkModel()->item(0)->setCheckState(Qt::Checked);
        settle();
        QElapsedTimer timer;
        timer.start();
        window.onSetFilter();
        settle();
        return timer.nsecsElapsed() / 1e6;
    };
    const double filter = bestOf(runs, setFilter);
    int shownRows = 0;
    for (int row = 0; row < events->rowCount(); ++row)
        shownRows += events->isRowHidden(row) ? 0 : 1;
    const double hide = bestOf(runs, [&] {
        for (int row = 0; row < bare.rowCount(); ++row)
            bare.setRowHidden(row, false);
        settle();
        QElapsedTimer timer;
        timer.start();
        for (int row = 0; row < bare.rowCount(); ++row)
            bare.setRowHidden(row, bare.item(row, 4)->text() != user);
        settle();
        return timer.nsecsElapsed() / 1e6;
    });

    // The daylight-saving Set (last Sunday of March to last Sunday of October, one hour), on a
    // freshly opened audit each time so that no "set it again?" question comes up.
    const int dstIndexes[] = {4, 0, 2, 4, 0, 9, 0, 2};
    const char* const dstLists[] = {"comboBoxFrom",   "comboBoxFromDay", "comboBoxFromMonth",
                                    "comboBoxTo",     "comboBoxToDay",   "comboBoxToMonth",
                                    "comboBoxAddSub", "comboBoxHours"};
    for (int i = 0; i < 8; ++i) {
        if (auto* combo = window.findChild<QComboBox*>(QString::fromLatin1(dstLists[i])))
            combo->setCurrentIndex(dstIndexes[i]);
    }
    const double dstSet = bestOf(runs, [&] {
        openInWindow(window, path);
        QElapsedTimer timer;
        timer.start();
        window.on_pushButton_clicked();
        settle();
        return timer.nsecsElapsed() / 1e6;
    });

    // What the Settings dialog's close and a language switch cost with the audit on show.
    openInWindow(window, path);
    const auto redraw = [&] {
        QElapsedTimer timer;
        timer.start();
        window.setUpTables();
        settle();
        return timer.nsecsElapsed() / 1e6;
    };
    const double settingsRedraw = bestOf(runs, redraw);
    bool italian = false;
    const double languageSwitch = bestOf(runs, [&] {
        QElapsedTimer timer;
        timer.start();
        italian ? window.onLangEn() : window.onLangIt();
        italian = !italian;
        settle();
        return timer.nsecsElapsed() / 1e6;
    });
    if (italian)
        window.onLangEn();

    // Header sorts (what a click on the header runs) from the audit's order, and one search
    // keystroke on the whole table, each with the repaint that follows.
    const auto sortBy = [&](int column) {
        return bestOf(runs, [&] {
            events->sortByColumn(0, Qt::AscendingOrder);
            settle();
            QElapsedTimer timer;
            timer.start();
            events->sortByColumn(column, Qt::AscendingOrder);
            settle();
            return timer.nsecsElapsed() / 1e6;
        });
    };
    const double sortDate = sortBy(2);
    const double sortEvent = sortBy(5);
    auto* search = window.findChild<SearchBar*>(QStringLiteral("searchBar"));
    if (!search) {
        std::fprintf(stderr, "no search bar\n");
        return 1;
    }
    int searchShown = 0;
    const double keystroke = bestOf(runs, [&] {
        search->searchEdit()->clear();
        settle();
        QElapsedTimer timer;
        timer.start();
        search->searchEdit()->insert(QStringLiteral("v"));
        settle();
        const double ms = timer.nsecsElapsed() / 1e6;
        searchShown = 0;
        for (int row = 0; row < events->rowCount(); ++row)
            searchShown += events->isRowHidden(row) ? 0 : 1;
        return ms;
    });
    search->searchEdit()->clear();
    events->sortByColumn(0, Qt::AscendingOrder);
    settle();

    // The same redraw and filter at half the events: linear steps take about half the time.
    const QString halfPath = dir.filePath(QStringLiteral("half.caud"));
    if (!writeFullAudit(halfPath, eventCount / 2))
        return 1;
    openInWindow(window, halfPath);
    const double halfRedraw = bestOf(runs, redraw);
    const double halfFilter = bestOf(runs, setFilter);

    // Peak memory, each in a process of its own.
    QFile rowsFile(path + QStringLiteral(".txt"));
    if (!rowsFile.open(QIODevice::WriteOnly))
        return 1;
    for (const QStringList& row : rows)
        rowsFile.write(row.join(QLatin1Char('\t')).toUtf8() + '\n');
    rowsFile.close();
    const long withAudit = childFigure(QStringLiteral("window-audit"), path);
    const long empty = childFigure(QStringLiteral("window"), path);
    const long tableEmpty = childFigure(QStringLiteral("table"), path);
    const long tableFilled = childFigure(QStringLiteral("table-filled"), path);
    QFile::remove(path + QStringLiteral(".txt"));

    std::printf("%d events, %d shown after the filter on %s\n", eventCount, shownRows,
                qPrintable(user));
    std::printf("open and show %.1f ms, bare fill %.1f ms\n", open, fill);
    std::printf("filter Set %.1f ms, bare hide %.1f ms\n", filter, hide);
    std::printf("peak memory: window with audit %ld KiB, empty window %ld KiB, bare table "
                "%ld KiB filled / %ld KiB empty\n",
                withAudit, empty, tableFilled, tableEmpty);
    std::printf("daylight-saving Set %.1f ms, settings redraw %.1f ms, language switch %.1f ms\n",
                dstSet, settingsRedraw, languageSwitch);
    std::printf("sort by date %.1f ms, by event %.1f ms; search keystroke %.1f ms (%d shown)\n",
                sortDate, sortEvent, keystroke, searchShown);
    std::printf("at %d events: redraw %.1f ms, filter Set %.1f ms\n", eventCount / 2, halfRedraw,
                halfFilter);
    tableLine("Open and show 5666 events (vs bare QTableWidget fill)", open, fill, "ms", "-");
    tableLine("Filter Set on 5666 events (vs bare row hiding)", filter, hide, "ms", "< 100 ms");
    tableLine("Daylight-saving Set on 5666 events (vs bare fill)", dstSet, fill, "ms", "< 100 ms");
    tableLine("Redraw after Settings, 5666 events (vs bare fill)", settingsRedraw, fill, "ms",
              "< 100 ms");
    tableLine("Language switch, 5666 events (vs bare fill)", languageSwitch, fill, "ms",
              "< 100 ms");
    tableLine("Sort by date, 5666 events (vs bare fill)", sortDate, fill, "ms", "< 100 ms");
    tableLine("Sort by event, 5666 events (vs bare fill)", sortEvent, fill, "ms", "< 100 ms");
    tableLine("Search keystroke, 5666 events (vs bare fill)", keystroke, fill, "ms", "< 100 ms");
    tableLine("Redraw, 5666 vs 2833 events (linear: about 2)", settingsRedraw, halfRedraw, "ms",
              "ratio ~2");
    tableLine("Filter Set, 5666 vs 2833 events (linear: about 2)", filter, halfFilter, "ms",
              "ratio ~2");
    if (withAudit > 0 && empty > 0 && tableFilled > 0 && tableEmpty > 0) {
        const double floor = double(empty + (tableFilled - tableEmpty));
        tableLine("Peak memory, 5666 events open (vs empty window + bare table)",
                  double(withAudit) / 1024.0, floor / 1024.0, "MiB", "-");
    }
    return 0;
}
