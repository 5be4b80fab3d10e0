// The archive window on a lock with 50 600 archived events (ten overlapping audits of 5600):
// opening it (the locks and the history, each read on a thread and connection of its own, the
// table's model, the filter lists and the chart) beside a bare QTableWidget filled with the
// history's texts, and a change of period. Offscreen; prints
// figures and "TABLE" lines for bench/run.sh; sets no limits.

#include "ArchiveTestData.h"
#include "archive/Archive.h"
#include "history/ArchiveWindow.h"
#include "history/HistoryModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace ArchiveTestData;

namespace {

constexpr int rounds = 3;

double best(const QVector<double>& values)
{
    return *std::min_element(values.cbegin(), values.cend());
}

void table(const char* figure, double value, double floor)
{
    std::printf("%-50s %9.1f ms, floor %9.1f ms, ratio %.2f\n", figure, value, floor,
                value / floor);
    std::printf("TABLE\t%s\t%.1f ms\t%.1f ms\t%.2f\t-\n", figure, value, floor, value / floor);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Archive archive(dir.filePath(QStringLiteral("history.sqlite")));
    if (!importLongHistory(archive, QStringLiteral("H1"))) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(archive.errorString()));
        return 1;
    }

    QVector<double> open;
    QVector<double> period;
    QVector<double> floors;
    int rows = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        {
            ArchiveWindow window(dir.filePath(QStringLiteral("history.sqlite")),
                                 QStringLiteral("H1"));
            if (!window.loadArchive().succeeded)
                return 1;
            window.show();
            QCoreApplication::processEvents();
            open << double(timer.nsecsElapsed()) / 1e6;
            rows = window.historyModel()->rowCount();
            // The floor's texts: the whole history's, as the window shows them.
            QVector<QStringList> texts(rows);
            for (int row = 0; row < rows; ++row)
                texts[row] = window.historyModel()->rowTexts(row).mid(0, 7);
            // The last week of the history.
            timer.start();
            window.fromEdit()->setDate(window.toEdit()->date().addDays(-7));
            QCoreApplication::processEvents();
            period << double(timer.nsecsElapsed()) / 1e6;

            // The floor: the same texts into a bare table on show.
            timer.start();
            QTableWidget bare(0, 7);
            bare.setRowCount(texts.size());
            for (int row = 0; row < texts.size(); ++row) {
                for (int column = 0; column < 7; ++column)
                    bare.setItem(row, column, new QTableWidgetItem(texts[row][column]));
            }
            bare.show();
            QCoreApplication::processEvents();
            floors << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    std::printf("history of %d rows\n", rows);
    table("Archive window, open a 50 600-event history (vs bare table fill)", best(open),
          best(floors));
    table("Archive window, period of one week (vs bare table fill)", best(period), best(floors));
    return 0;
}
