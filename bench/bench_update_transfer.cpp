// The update transfer against hostile loopback FTP servers that send 300 MB: how many bytes the
// program keeps, how it ends and its peak memory over the same program at rest. Each case runs in
// a process of its own (peak resident size from getrusage), with the requests and sinks of the
// update check: the version file in memory (cut at 64 KiB), the package into a file (cut at its
// signed size, 300 KB here).
#include "FtpServer.h"
#include "update/UpdateTransfer.h"
#include "update/VersionCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

// These credentials start both servers and are given to each case's UpdateServer.
const QString user = QStringLiteral("technician");
const QString password = QStringLiteral("Zq3nLp5rCd5hGt5y");
// 300 MiB, that is 314,572,800 bytes: the size of both served files and the endless server's
// limit.
const qint64 hostileSize = Q_INT64_C(300) * 1024 * 1024;
// 300,000 bytes, given as the package request's size.
const qint64 signedPackageSize = 300 * 1000;
const QString packageName = QStringLiteral("corvatex-audit_2.0.7.0_amd64.deb");

struct Case
{
    const char* name;
    bool endless; // a stream without a size, else a file whose size the server announces
    bool package; // the package into a file, else the version file into memory
};

// Index 0 transfers nothing; its peak is the baseline that main subtracts from every other case.
const Case cases[] = {
    {"at rest", false, false},
    {"version file, 300 MB stream without size", true, false},
    {"version file, 300 MB file, size announced", false, false},
    {"package signed at 300 KB, 300 MB stream without size", true, true},
    {"package signed at 300 KB, 300 MB file, size announced", false, true},
};

// ru_maxrss is the peak over the whole process life, which is why each case needs a process of its
// own.
long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// "too large" and "timed out" hold a space, which main undoes when it reads the child's line.
const char* resultName(TransferResult result)
{
    switch (result) {
    case TransferResult::Done:
        return "done";
    case TransferResult::TooLarge:
        return "too large";
    case TransferResult::TimedOut:
        return "timed out";
    case TransferResult::Cancelled:
        return "cancelled";
    default:
        return "failed";
    }
}

// One case in this process: prints "peak-KiB kept-bytes result milliseconds".
int runCase(int index, int port, const QString& folder)
{
    const Case& c = cases[index];
    QElapsedTimer clock;
    clock.start();
    qint64 kept = 0;
    TransferResult result = TransferResult::Done;
    // The at-rest case skips the transfer and reports 0 kept bytes with the result "done".
    if (index > 0) {
        UpdateServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = port;
        server.user = user;
        server.password = password;
        // The version file is requested with maxVersionFileSize and the package with its signed
        // size.
        const TransferRequest request =
            c.package ? server.request(packageName, signedPackageSize)
                      : server.request(QString::fromLatin1(versionFilePath), maxVersionFileSize);
        // Shared pointers let the sink, captured by value, and this function reach the same buffer
        // and file.
        auto bytes = std::make_shared<QByteArray>();
        auto file = std::make_shared<QFile>(folder + QStringLiteral("/download"));
        if (c.package && !file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        UpdateTransfer transfer;
        // The finished handler records the result and quits the loop that exec below blocks in, so
        // it is connected before start.
        QObject::connect(&transfer, &UpdateTransfer::finished, [&](TransferResult r) {
            result = r;
            QCoreApplication::quit();
        });
        const bool package = c.package;
        // For the package, the sink reports whether the file took every byte; the version sink
        // always accepts.
        transfer.start(request, [bytes, file, package](const char* data, qint64 size) {
            if (package)
                return file->write(data, size) == size;
            bytes->append(data, int(size));
            return true;
        });
        QCoreApplication::exec();
        file->close();
        // The package's kept bytes are read from the file on disk after closing it.
        kept = package ? QFile(file->fileName()).size() : bytes->size();
    }
    std::printf("%ld %lld %s %lld\n", peakKib(), static_cast<long long>(kept), resultName(result),
                static_cast<long long>(clock.elapsed()));
    return 0;
}

// Resizing the freshly opened empty file extends it to size without writing the bytes.
bool makeSparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child mode takes exactly four arguments: "--case", index, port and folder.
    if (args.size() == 5 && args.at(1) == QLatin1String("--case"))
        return runCase(args.at(2).toInt(), args.at(3).toInt(), args.at(4));

    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    if (!dir.isValid() || !QDir().mkpath(root) ||
        !makeSparse(root + QLatin1Char('/') + QString::fromLatin1(versionFilePath), hostileSize) ||
        !makeSparse(root + QLatin1Char('/') + packageName, hostileSize)) {
        std::fprintf(stderr, "cannot prepare the served files\n");
        return 1;
    }
    // announced serves the files with their sizes; endless is started hostile with the 300 MiB
    // limit.
    FtpServer announced;
    FtpServer endless;
    if (!announced.start(QStringLiteral(FTP_SERVER_SCRIPT), root, user, password) ||
        !endless.start(QStringLiteral(FTP_SERVER_SCRIPT), root, user, password,
                       {QStringLiteral("--hostile"), QStringLiteral("endless"),
                        QStringLiteral("--limit"), QString::number(hostileSize)})) {
        std::fprintf(stderr, "FTP server did not start (python3-pyftpdlib?)\n");
        return 1;
    }

    double restMib = 0;
    for (int i = 0; i < int(sizeof(cases) / sizeof(cases[0])); ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each case gets the port of the server its endless flag selects, and the temporary folder
        // for its "download" file.
        child.start(app.applicationFilePath(),
                    {QStringLiteral("--case"), QString::number(i),
                     QString::number(cases[i].endless ? endless.port() : announced.port()),
                     dir.path()});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            std::fprintf(stderr, "case \"%s\" failed\n", cases[i].name);
            return 1;
        }
        const QStringList words = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
        if (words.size() < 4)
            return 1;
        const double mib = words.at(0).toDouble() / 1024.0;
        if (i == 0) {
            restMib = mib;
            std::printf("Program at rest: %.1f MiB\n", mib);
            continue;
        }
        // Words 2 to size-2 are rejoined: "51234 65536 too large 812" gives words.mid(2, 2), that
        // is "too large".
        const QString result = words.mid(2, words.size() - 3).join(QLatin1Char(' '));
        std::printf("%s: kept %s bytes, %s after %s ms, peak %.1f MiB (%.1f MiB over rest)\n",
                    cases[i].name, qPrintable(words.at(1)), qPrintable(result),
                    qPrintable(words.last().trimmed()), mib, mib - restMib);
        // The ratio is peak over rest; the goal column is printed text only and is not checked.
        std::printf("TABLE\tPeak memory, update %s (vs program at rest)\t%.1f MiB\t%.1f MiB\t%.2f\t"
                    "<= rest + 20 MiB\n",
                    cases[i].name, mib, restMib, mib / restMib);
    }
    return 0;
}
