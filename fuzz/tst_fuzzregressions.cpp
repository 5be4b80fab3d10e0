// Replays the saved fuzz inputs (fuzz/regressions/<target>/*) and the seeds through the same
// entry functions the fuzzers use. A crash or a broken invariant aborts the test.
#include "FuzzTargets.h"

#include <QDir>
#include <QtTest>

namespace {
// Compares by the target's folder name and gives nullptr when no target has that name.
const FuzzTarget* targetNamed(const QString& name)
{
    for (const FuzzTarget& target : fuzzTargets()) {
        if (name == QLatin1String(target.name))
            return &target;
    }
    return nullptr;
}
} // namespace

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedInputs_data();
    void savedInputs();
    void seedsGoTheWholeWay_data();
    void seedsGoTheWholeWay();
    void damagedSeeds_data();
    void damagedSeeds();
};

void TestFuzzRegressions::initTestCase()
{
    // Once per process, as the entries require, so it runs here and not once per row.
    fuzzInitialize();
    QStandardPaths::setTestModeEnabled(true);
}

void TestFuzzRegressions::savedInputs_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("path");
    // Root of the saved inputs, one subfolder per target, given to the build as a define.
    const QDir root(QStringLiteral(CORVATEX_FUZZ_REGRESSIONS));
    int rows = 0;
    for (const FuzzTarget& target : fuzzTargets()) {
        const QString name = QString::fromLatin1(target.name);
        const QDir dir(root.filePath(name));
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // Hidden files and .md notes kept beside the inputs are not inputs.
            if (file.startsWith(QLatin1Char('.')) || file.endsWith(QLatin1String(".md")))
                continue;
            QTest::newRow(qPrintable(name + QLatin1Char('/') + file)) << name << dir.filePath(file);
            ++rows;
        }
    }
    // A missing or misplaced root fails here, instead of passing with no rows at all.
    QVERIFY2(rows > 0, "no saved inputs found");
}

void TestFuzzRegressions::savedInputs()
{
    QFETCH(QString, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const FuzzTarget* entry = targetNamed(target);
    QVERIFY(entry != nullptr);
    const int result = runFuzzTarget(*entry, file.readAll());
    // A saved input only has to run without aborting; being accepted or refused both pass, but any
    // value other than 0 or 1 breaks the entries' contract.
    QVERIFY(result == 0 || result == 1);
}

void TestFuzzRegressions::seedsGoTheWholeWay_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("complete");
    for (const FuzzTarget& target : fuzzTargets()) {
        const QString name = QString::fromLatin1(target.name);
        const QVector<FuzzSeed> seeds = fuzzSeeds(name);
        // A target with no seeds fails, since its fuzzer would start from nothing.
        QVERIFY2(!seeds.isEmpty(), qPrintable(name));
        for (const FuzzSeed& seed : seeds) {
            QTest::newRow(qPrintable(name + QLatin1Char('/') + seed.name))
                << name << seed.bytes << seed.complete;
        }
    }
}

// The seeds must reach the end of their path, or the fuzzers would start from nothing.
void TestFuzzRegressions::seedsGoTheWholeWay()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, input);
    QFETCH(bool, complete);
    // The names come from fuzzTargets, so targetNamed finds each one here.
    QCOMPARE(runFuzzTarget(*targetNamed(target), input), complete ? 1 : 0);
}

void TestFuzzRegressions::damagedSeeds_data()
{
    // The same rows: every seed of every target, then damaged below.
    seedsGoTheWholeWay_data();
}

// Cut and corrupted seeds never crash. A cut audit file is refused, and so is a device session
// that breaks off before its end.
void TestFuzzRegressions::damagedSeeds()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, input);
    const FuzzTarget* entry = targetNamed(target);
    // Only these two must refuse every prefix; other targets may accept a cut input, and for them
    // only a crash fails.
    const bool cutRefused =
        target == QLatin1String("auditfile") || target == QLatin1String("workers");
    const int size = input.size();
    // About 48 cut points per seed: a 100-byte seed gives step 2 and cuts 0, 2, …, 98; a 30-byte
    // seed gives 30/48 = 0, raised to 1, so every byte.
    const int step = qMax(1, size / 48);
    // cut stays below size, so it is always a valid index into flipped and filled; cut 0 runs the
    // empty input, and an empty seed runs nothing.
    for (int cut = 0; cut < size; cut += step) {
        const int result = runFuzzTarget(*entry, input.left(cut));
        if (cutRefused)
            QVERIFY2(result == 0, qPrintable(QStringLiteral("accepted when cut at %1").arg(cut)));
        QByteArray flipped = input;
        // The flipped bit moves with the position: cut 10 gives 10 % 8 = 2, so byte 10 is XORed
        // with 0x04.
        flipped[cut] = char(flipped.at(cut) ^ (0x01 << (cut % 8)));
        // The result is ignored: only a crash or an abort fails here.
        runFuzzTarget(*entry, flipped);
        QByteArray filled = input;
        filled[cut] = char(0xFF);
        runFuzzTarget(*entry, filled);
    }
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
