/*
 * Exercises UpdateTransfer against a local FTP server helper, with one server per configuration
 * kind, started on first use and kept in m_servers for the whole run. initTestCase puts a random
 * small file and a big file into a temporary root that every server serves. fetch takes one data
 * row and builds a TransferRequest through request(), which calls port() to start or reuse the
 * matching server. It then runs one transfer whose sink appends into a shared buffer, and checks
 * the single finished result, the bytes kept and, for time-outs, the elapsed time.
 * deletingTheTransferStopsIt checks that the worker lets go of its sink once the transfer object
 * is deleted.
 */
#include "FtpServer.h"
#include "update/UpdateTransfer.h"
#include "update/UpdateTransport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// Every server is started with these credentials; wrongPassword only replaces the password in rows
// that expect LoginFailed.
const QString user = QStringLiteral("technician");
const QString password = QStringLiteral("Zq3nLp5rCd5hGt5y");
const QString wrongPassword = QStringLiteral("Aa3Yh4Nc5Di4Gu3U");

// smallSize is also used as an exact cap, so the "size announced" rows sit right on the boundary.
const qint64 smallSize = 5000;
// At the slow server's 32768 bytes per second, 4 MiB takes about 128 s, far longer than any wait
// in these tests.
const qint64 bigSize = 4 * 1024 * 1024;
// Handed to the "endless, limited" server as --limit, and used as the cap, or one below it, in the
// "size unknown" rows.
const qint64 endlessLimit = 4096;

// How the client speaks to the server.
enum Client
{
    Plain,
    RequireTls,    // ftp:// with AUTH TLS required
    Ftps,          // ftps://
    Untrusted,     // ftps:// without the test's certificate authority
    UrlCredentials // the password written into the address
};

// The bytes the sink holds at the end: exactly so many, some but not the whole file, or anything
// up to the cap (an endless stream).
constexpr qint64 partOfTheFile = -1;
// Negative, so neither can clash with a real byte count; upToTheCap skips every size check except
// the general one against the cap.
constexpr qint64 upToTheCap = -2;

// Gives a localhost port that nothing listens on, for the "server down" row; it returns 0 if even
// the probe cannot listen, which fetch then reports as a server that did not start.
int closedPort()
{
    // The probe binds an ephemeral port chosen by the system and closes it again, so the client's
    // connect is refused.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// One fixture shared by all rows, so the servers and the files in m_root live for the whole test
// run.
class TestUpdateTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetch_data();
    void fetch();
    void deletingTheTransferStopsIt();

private:
    // The server of a kind, started on first use; 0 for "down".
    int port(const QString& kind);
    // Fills every field the transfer reads; cap becomes maxBytes.
    TransferRequest request(const QString& kind, int client, const QString& file, qint64 cap);

    // Owns the temporary directory, which is removed with the fixture.
    QTemporaryDir m_dir;
    QString m_root;
    // Only a path: it is handed to the TLS servers with --cert and to clients as caFile, and
    // nothing here writes it.
    QString m_cert;
    // The exact bytes of the small file, kept to compare with a finished download.
    QByteArray m_small;
    // Keyed by kind, so rows with the same kind reuse one running server.
    std::map<QString, std::unique_ptr<FtpServer>> m_servers;
};

void TestUpdateTransport::initTestCase()
{
    // Needed so that QSignalSpy can store the TransferResult argument and fetch can read it back
    // with value<TransferResult>().
    qRegisterMetaType<TransferResult>();
    QVERIFY(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("root"));
    QVERIFY(QDir().mkpath(m_root));
    m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
    // Random content makes a shifted, truncated or padded download fail the byte comparison.
    m_small.resize(int(smallSize));
    for (char& c : m_small)
        c = char(QRandomGenerator::global()->bounded(256));
    QFile small(m_root + QStringLiteral("/small"));
    QVERIFY(small.open(QIODevice::WriteOnly));
    QCOMPARE(small.write(m_small), smallSize);
    small.close();
    QFile big(m_root + QStringLiteral("/big"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sets the big file's length without writing its content; only its size matters for the slow
    // and cancel cases.
    QVERIFY(big.resize(bigSize));
}

int TestUpdateTransport::port(const QString& kind)
{
    // "down" never starts a server: it only returns a port that refuses connections.
    if (kind == QLatin1String("down"))
        return closedPort();
    // Command-line options of the server script for each kind; options.at throws for a kind that
    // is not listed here.
    static const std::map<QString, QStringList> options = {
        {QStringLiteral("plain"), {}},
        {QStringLiteral("explicit"), {QStringLiteral("--tls"), QStringLiteral("explicit")}},
        {QStringLiteral("implicit"), {QStringLiteral("--tls"), QStringLiteral("implicit")}},
        {QStringLiteral("slow"), {QStringLiteral("--rate"), QStringLiteral("32768")}},
        {QStringLiteral("stall"),
         {QStringLiteral("--hostile"), QStringLiteral("stall"), QStringLiteral("--after"),
          QStringLiteral("1000")}},
        {QStringLiteral("stall, implicit"),
         {QStringLiteral("--tls"), QStringLiteral("implicit"), QStringLiteral("--hostile"),
          QStringLiteral("stall"), QStringLiteral("--after"), QStringLiteral("1000")}},
        {QStringLiteral("close"),
         {QStringLiteral("--hostile"), QStringLiteral("close"), QStringLiteral("--after"),
          QStringLiteral("1000")}},
        {QStringLiteral("endless"), {QStringLiteral("--hostile"), QStringLiteral("endless")}},
        {QStringLiteral("endless, limited"),
         {QStringLiteral("--hostile"), QStringLiteral("endless"), QStringLiteral("--limit"),
          QString::number(endlessLimit)}},
    };
    // operator[] adds an empty entry on first use, so the server starts only once per kind.
    auto& server = m_servers[kind];
    if (!server) {
        server = std::make_unique<FtpServer>();
        // The copy is taken so that the TLS kinds can have the certificate path added without
        // changing the static table.
        QStringList args = options.at(kind);
        if (args.contains(QStringLiteral("--tls")))
            args << QStringLiteral("--cert") << m_cert;
        // Returning 0 leaves the URL without a usable port, which fetch's first check reports.
        if (!server->start(QStringLiteral(FTP_SERVER_SCRIPT), m_root, user, password, args))
            return 0;
    }
    return server->port();
}

TransferRequest TestUpdateTransport::request(const QString& kind, int client, const QString& file,
                                             qint64 cap)
{
    TransferRequest request;
    request.url.setScheme(client == Ftps || client == Untrusted ? QStringLiteral("ftps")
                                                                : QStringLiteral("ftp"));
    request.url.setHost(QStringLiteral("127.0.0.1"));
    request.url.setPort(port(kind));
    request.url.setPath(QLatin1Char('/') + file);
    // The password goes into the address as well as into the user and password fields; the
    // matching row expects Failed.
    if (client == UrlCredentials) {
        request.url.setUserName(user);
        request.url.setPassword(password);
    }
    request.user = user;
    request.password = password;
    request.requireTls = client == RequireTls;
    // With no caFile the client cannot verify the server's certificate, so the Untrusted row
    // expects TlsFailed.
    if (client != Untrusted)
        request.caFile = m_cert;
    request.maxBytes = cap;
    // Generous defaults; fetch then replaces stallTimeoutMs with the row's stallMs.
    request.connectTimeoutMs = 10000;
    request.stallTimeoutMs = 10000;
    return request;
}

void TestUpdateTransport::fetch_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("client");
    QTest::addColumn<bool>("badPassword");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<int>("stallMs");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<TransferResult>("result");
    // "kept" is either an exact byte count or one of partOfTheFile and upToTheCap.
    QTest::addColumn<qint64>("kept");

    const QString small = QStringLiteral("small");
    const QString big = QStringLiteral("big");
    // 64 KiB, well above smallSize, so the cap stays out of the way except in the rows built to
    // test it.
    const qint64 cap = 64 * 1024;
    const int stall = 10000;
    // clang-format off
    QTest::newRow("plain")
        << QStringLiteral("plain") << int(Plain) << false << small << cap << stall << false
        << TransferResult::Done << smallSize;
    QTest::newRow("explicit TLS")
        << QStringLiteral("explicit") << int(RequireTls) << false << small << cap << stall << false
        << TransferResult::Done << smallSize;
    QTest::newRow("implicit TLS")
        << QStringLiteral("implicit") << int(Ftps) << false << small << cap << stall << false
        << TransferResult::Done << smallSize;
    QTest::newRow("TLS, certificate not trusted")
        << QStringLiteral("implicit") << int(Untrusted) << false << small << cap << stall << false
        << TransferResult::TlsFailed << qint64(0);
    // The password is never sent in the clear to a server that cannot do TLS.
    QTest::newRow("TLS required, server without TLS")
        << QStringLiteral("plain") << int(RequireTls) << false << small << cap << stall << false
        << TransferResult::TlsFailed << qint64(0);
    QTest::newRow("wrong password")
        << QStringLiteral("plain") << int(Plain) << true << small << cap << stall << false
        << TransferResult::LoginFailed << qint64(0);
    QTest::newRow("wrong password, TLS")
        << QStringLiteral("explicit") << int(RequireTls) << true << small << cap << stall << false
        << TransferResult::LoginFailed << qint64(0);
    QTest::newRow("missing file")
        << QStringLiteral("plain") << int(Plain) << false << QStringLiteral("missing") << cap << stall << false
        << TransferResult::NotFound << qint64(0);
    QTest::newRow("server down")
        << QStringLiteral("down") << int(Plain) << false << small << cap << stall << false
        << TransferResult::Unreachable << qint64(0);
    QTest::newRow("credentials in the address")
        << QStringLiteral("plain") << int(UrlCredentials) << false << small << cap << stall << false
        << TransferResult::Failed << qint64(0);
    // A 1500 ms stall time-out instead of 10 s keeps the row short; the time-out bound in fetch
    // becomes 1500 + 15000 = 16500 ms.
    QTest::newRow("stall")
        << QStringLiteral("stall") << int(Plain) << false << small << cap << 1500 << false
        << TransferResult::TimedOut << partOfTheFile;
    QTest::newRow("stall, implicit TLS")
        << QStringLiteral("stall, implicit") << int(Ftps) << false << small << cap << 1500 << false
        << TransferResult::TimedOut << partOfTheFile;
    // The server closes mid-file, so some bytes arrive but the result is Failed, not Done.
    QTest::newRow("early close")
        << QStringLiteral("close") << int(Plain) << false << small << cap << stall << false
        << TransferResult::Failed << partOfTheFile;
    // Announced larger than the cap: not even started.
    QTest::newRow("oversized, size announced")
        << QStringLiteral("plain") << int(Plain) << false << small << smallSize - 1 << stall << false
        << TransferResult::TooLarge << qint64(0);
    // Cap equal to the announced size: 5000 <= 5000, so the file is fetched in full.
    QTest::newRow("exactly the cap, size announced")
        << QStringLiteral("plain") << int(Plain) << false << small << smallSize << stall << false
        << TransferResult::Done << smallSize;
    // No size announced: cut where the cap is reached.
    QTest::newRow("endless")
        << QStringLiteral("endless") << int(Plain) << false << small << cap << stall << false
        << TransferResult::TooLarge << upToTheCap;
    // The limited stream ends just after endlessLimit bytes, so a cap of endlessLimit - 1 is
    // crossed by one byte and must give TooLarge.
    QTest::newRow("one byte beyond the cap, size unknown")
        << QStringLiteral("endless, limited") << int(Plain) << false << small << endlessLimit - 1 << stall
        << false << TransferResult::TooLarge << upToTheCap;
    QTest::newRow("exactly the cap, size unknown")
        << QStringLiteral("endless, limited") << int(Plain) << false << small << endlessLimit << stall << false
        << TransferResult::Done << endlessLimit;
    // The cap equals the file size, so only the cancel from the progress handler can end this
    // transfer early.
    QTest::newRow("cancel")
        << QStringLiteral("slow") << int(Plain) << false << big << bigSize << stall << true
        << TransferResult::Cancelled << partOfTheFile;
    // clang-format on
}

void TestUpdateTransport::fetch()
{
    QFETCH(QString, server);
    QFETCH(int, client);
    QFETCH(bool, badPassword);
    QFETCH(QString, file);
    QFETCH(qint64, cap);
    QFETCH(int, stallMs);
    QFETCH(bool, cancel);
    QFETCH(TransferResult, result);
    QFETCH(qint64, kept);

    TransferRequest request = this->request(server, client, file, cap);
    // port() yields 0 when the server script failed to start, and the message names the likely
    // missing Python package.
    QVERIFY2(request.url.port() > 0, "FTP server did not start (python3-pyftpdlib?)");
    // Set after request() because request() always fills in the correct password.
    if (badPassword)
        request.password = wrongPassword;
    request.stallTimeoutMs = stallMs;

    // Shared, and captured by value in the sink, so the buffer stays alive however long the worker
    // keeps the sink.
    auto bytes = std::make_shared<QByteArray>();
    UpdateTransfer transfer;
    QSignalSpy finished(&transfer, &UpdateTransfer::finished);
    if (cancel)
        connect(&transfer, &UpdateTransfer::progress, &transfer, [&transfer](qint64 received) {
            if (received > 0)
                transfer.cancel();
        });
    QElapsedTimer clock;
    clock.start();
    // The sink accepts every chunk by returning true.
    transfer.start(request, [bytes](const char* data, qint64 size) {
        bytes->append(data, int(size));
        return true;
    });
    // start must report a running transfer at once, before any event loop runs.
    QVERIFY(transfer.isRunning());
    // Up to 60 s for the one finished signal, then a check that it came exactly once.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<TransferResult>(), result);
    QVERIFY(!transfer.isRunning());
    // Never more than the cap reaches the sink.
    QVERIFY2(bytes->size() <= cap, qPrintable(QString::number(bytes->size())));
    if (kept == partOfTheFile) {
        QVERIFY(!bytes->isEmpty());
        // A partial download must be shorter than the whole file it came from.
        QVERIFY(bytes->size() < (file == QLatin1String("big") ? bigSize : smallSize));
    } else if (kept != upToTheCap) {
        QCOMPARE(bytes->size(), kept);
        // Only a complete small file from a normal server can be compared byte for byte, because
        // the endless servers do not send the file's content.
        if (result == TransferResult::Done && file == QLatin1String("small") &&
            !server.startsWith(QLatin1String("endless")))
            QCOMPARE(*bytes, m_small);
    }
    // A stalled server ends the transfer soon after the stall time-out, never much later.
    if (result == TransferResult::TimedOut)
        QVERIFY2(clock.elapsed() < stallMs + 15000, qPrintable(QString::number(clock.elapsed())));
}

// Deleting the UpdateTransfer while it is still receiving must make the worker end and drop its
// copy of the sink.
void TestUpdateTransport::deletingTheTransferStopsIt()
{
    const TransferRequest request =
        this->request(QStringLiteral("slow"), Plain, QStringLiteral("big"), bigSize);
    QVERIFY(request.url.port() > 0);
    // The sink lives with the worker until the fetch has ended.
    auto sinkAlive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = sinkAlive;
    auto* transfer = new UpdateTransfer;
    QSignalSpy progress(transfer, &UpdateTransfer::progress);
    transfer->start(request, [sinkAlive](const char*, qint64) { return true; });
    // From here on, only the sink held by the transfer keeps the int alive.
    sinkAlive.reset();
    // A progress signal proves that data is flowing before the delete.
    QVERIFY(progress.wait(30000));
    // While running, the worker still holds the sink.
    QVERIFY(!watch.expired());
    delete transfer;
    // The worker noticed and ended long before the 4 MB would have arrived at 32 KB/s.
    QTRY_VERIFY_WITH_TIMEOUT(watch.expired(), 20000);
}

QTEST_GUILESS_MAIN(TestUpdateTransport)
#include "tst_updatetransport.moc"
