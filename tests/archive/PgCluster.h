/*
 * Sets up a disposable PostgreSQL server for tests, with all of its files in one temporary folder
 * that the class owns. start() writes a password file, runs initdb with password authentication,
 * puts the password into PGPASSWORD and then calls startServer(). createDatabase() and url() can
 * be used only after the server is running, because both reach it through the socket in that
 * folder. Every server tool goes through runAsOwner(), which switches to "nobody" when the process
 * runs as root. The destructor stops a running server with a fast shutdown.
 */
#pragma once

// A throwaway PostgreSQL cluster for the archive tests: Debian's server binaries, a data folder
// in a temporary folder, a Unix socket there and no TCP port. Run as "nobody" when the tests run
// as root, since the server refuses to run as root.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

class PgCluster
{
public:
    static QString binDir()
    {
        // An environment override wins; otherwise the version folders are sorted by name and
        // walked backwards, so of "15" and "16" the first tried is "16".
        const QByteArray env = qgetenv("CORVATEX_PG_BIN");
        if (!env.isEmpty())
            return QString::fromLocal8Bit(env);
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        const QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (auto it = found.crbegin(); it != found.crend(); ++it) {
            const QString dir = versions.filePath(*it + QStringLiteral("/bin"));
            if (QFile::exists(dir + QStringLiteral("/pg_ctl")))
                return dir;
        }
        return QString();
    }

    // True only when all three tools that start() and startServer() call are present.
    static bool available()
    {
        const QString dir = binDir();
        return !dir.isEmpty() && QFile::exists(dir + QStringLiteral("/initdb")) &&
               QFile::exists(dir + QStringLiteral("/pg_ctl")) &&
               QFile::exists(dir + QStringLiteral("/postgres"));
    }

    ~PgCluster() { stop(false); }

    bool start(QString& error)
    {
        // QTemporaryDir may have failed to create its folder, and every later path lies inside it.
        if (!m_dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        // The server runs as "nobody" under runuser, so it needs to own the folder to create its
        // data and its socket there.
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (!nobody || chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid,
                                 nobody->pw_gid) != 0) {
                error = QStringLiteral("cannot hand the folder to nobody");
                return false;
            }
        }
        // Password authentication, as on a company's server; clients find the password in
        // PGPASSWORD unless a test takes it away.
        const QString passwordFile = m_dir.filePath(QStringLiteral("pwfile"));
        {
            QFile file(passwordFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(password().toUtf8() + '\n') < 0) {
                error = QStringLiteral("cannot write the password file");
                return false;
            }
        }
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (chown(QFile::encodeName(passwordFile).constData(), nobody->pw_uid,
                      nobody->pw_gid) != 0) {
                error = QStringLiteral("cannot hand the password file to nobody");
                return false;
            }
        }
        // The cluster's superuser is user(), and scram-sha-256 requires a password on every
        // connection; --no-sync skips flushing files to disk, which does not matter for throwaway
        // data.
        if (!runAsOwner(QStringLiteral("initdb"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), user(),
                         QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                         QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("-E"),
                         QStringLiteral("UTF8"), QStringLiteral("--no-sync")},
                        error))
            return false;
        // Set in this process, so createdb and any client connection made by the tests pick the
        // password up from the environment.
        qputenv("PGPASSWORD", password().toUtf8());
        return startServer(error);
    }

    bool startServer(QString& error)
    {
        // -w waits until the server accepts connections, for at most 60 seconds; an empty
        // listen_addresses opens no TCP port, leaving only the socket in socketDir().
        m_running = runAsOwner(
            QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"),
             m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-t"),
             QStringLiteral("60"), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses='' -c unix_socket_directories=%1 -c fsync=off")
                 .arg(socketDir()),
             QStringLiteral("start")},
            error);
        return m_running;
    }

    // immediate: as if the server went away (no clean shutdown of its sessions).
    bool stop(bool immediate)
    {
        // A second stop, or the destructor after a failed start, does nothing and reports success.
        if (!m_running)
            return true;
        QString error;
        // If pg_ctl fails, m_running stays true, so the destructor will try again.
        m_running = !runAsOwner(QStringLiteral("pg_ctl"),
                                {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"),
                                 immediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                                 QStringLiteral("-w"), QStringLiteral("stop")},
                                error);
        return !m_running;
    }

    bool createDatabase(const QString& name, QString& error)
    {
        QProcess process;
        // Runs as the calling user rather than through runAsOwner() and authenticates with
        // PGPASSWORD; the error holds only stderr.
        process.start(binDir() + QStringLiteral("/createdb"),
                      {QStringLiteral("-h"), socketDir(), QStringLiteral("-U"), user(), name});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            error = QString::fromLocal8Bit(process.readAllStandardError());
            return false;
        }
        return true;
    }

    QString url(const QString& database, const QString& password = QString()) const
    {
        const QString credentials =
            password.isEmpty() ? user() : user() + QLatin1Char(':') + password;
        return QStringLiteral("postgresql://%1@localhost/%2?host=%3")
            .arg(credentials, database, socketDir());
    }

    QString socketDir() const { return m_dir.path(); }
    static QString password() { return QStringLiteral("throwaway-cluster-pw"); }
    QString log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("log")));
        // Empty when the log cannot be opened, for example before the server has ever started.
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    static QString user() { return QStringLiteral("corvatex"); }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool runAsOwner(const QString& tool, const QStringList& arguments, QString& error)
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        // Merged channels put both stdout and stderr into the error text.
        process.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = binDir() + QLatin1Char('/') + tool;
        if (geteuid() == 0)
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                      QStringLiteral("--"), program} +
                              arguments);
        else
            process.start(program, arguments);
        // A timeout after 120 seconds, a crash or a nonzero exit code all count as failure.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            error = tool + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    // Under /tmp, not TMPDIR: "nobody" must reach the folder, and a private TMPDIR may be
    // closed to it. The short path also keeps the socket's name within its limit.
    QTemporaryDir m_dir{QStringLiteral("/tmp/corvatex-pg-XXXXXX")};
    // True after a successful pg_ctl start and until a successful stop.
    bool m_running = false;
};
