// Writes the seed corpus of every fuzz target: <dir>/<target>/<seed>.
#include "FuzzTargets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Runs fuzzInitialize once before any seed is built. It exits with 2 on wrong usage and with 1 on
// the first folder or file it cannot make or write; files written before that stay.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    fuzzInitialize();
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const FuzzTarget& target : fuzzTargets()) {
        const QString name = QString::fromLatin1(target.name);
        if (!root.mkpath(name))
            return 1;
        for (const FuzzSeed& seed : fuzzSeeds(name)) {
            QFile file(root.filePath(name + QLatin1Char('/') + seed.name));
            // A write shorter than the seed counts as a failure, so a cut seed file always comes
            // with exit code 1.
            if (!file.open(QIODevice::WriteOnly) || file.write(seed.bytes) != seed.bytes.size())
                return 1;
        }
    }
    return 0;
}
