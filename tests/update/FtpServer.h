#pragma once

#include <QProcess>
#include <QStringList>

// One pyftpdlib server on 127.0.0.1 (tests/update/ftpserver.py under Debian's python3), serving a
// folder to one user; the options of the script (TLS, throttling, hostile behaviour) pass through.
class FtpServer
{
public:
    FtpServer() = default;
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;
    ~FtpServer() { stop(); }

    bool start(const QString& script, const QString& root, const QString& user,
               const QString& password, const QStringList& options = {})
    {
        const QStringList args = QStringList{script, root, user, password} + options;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000))
                return false;
        }
        bool ok = false;
        m_port = m_process.readLine().trimmed().toInt(&ok);
        return ok && m_port > 0;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};
