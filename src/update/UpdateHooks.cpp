/*
 * Sends every update-related message box through the program's message-box wrapper and keeps two
 * replaceable hooks, one for quitting and one for installing, each held in a function-local static
 * that falls back to the built-in behaviour while it is empty. installVerifiedUpdate uses the
 * install hook when one is set, otherwise installOnThisSystem. On Windows that starts the
 * downloaded installer detached in its own folder. Elsewhere it tries pkexec with apt-get, and
 * when that cannot start it shows the equivalent sudo command and reports Manual.
 */
#include "update/UpdateHooks.h"

#include "gui/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// A function-local static is built on first use, so a hook can be set before any other static of
// the program exists.
UpdateQuitHook& quitHook()
{
    static UpdateQuitHook hook;
    return hook;
}

UpdateInstallHook& installHook()
{
    static UpdateInstallHook hook;
    return hook;
}

#if !defined(Q_OS_WIN)
// Quotes a path for a shell command line the user copies.
QString shellQuoted(const QString& path)
{
    // A path made only of these characters needs no quoting; for example /tmp/x/pkg.deb comes back
    // unchanged.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+~-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    // Each single quote closes the quoted span, adds an escaped quote and reopens it, so a'b
    // becomes 'a'\''b'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
#endif

UpdateInstallResult installOnThisSystem(QWidget* parent, const QString& verifiedPath)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(parent)
    const QString folder = QFileInfo(verifiedPath).absolutePath();
    return QProcess::startDetached(verifiedPath, QStringList(), folder)
               ? UpdateInstallResult::Started
               : UpdateInstallResult::Failed;
#else
    // pkexec starts the command in root's home folder, so the package goes by its full path.
    const QStringList arguments{QStringLiteral("/usr/bin/apt-get"), QStringLiteral("install"),
                                QStringLiteral("-y"), verifiedPath};
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    // startDetached only tells that the process launched, not that the install succeeded; a
    // missing pkexec or a failed launch falls through to the manual instructions.
    if (!pkexec.isEmpty() && QProcess::startDetached(pkexec, arguments))
        return UpdateInstallResult::Started;
    const QString command = QStringLiteral("sudo apt-get install -y ") + shellQuoted(verifiedPath);
    showUpdateMessage(
        UpdateMessageKind::Information, parent,
        QCoreApplication::translate(
            "UpdateDialog", "The update was downloaded and verified:\n%1\n\nInstall it with:\n%2")
            .arg(verifiedPath, command));
    return UpdateInstallResult::Manual;
#endif
}

} // namespace

bool showUpdateMessage(UpdateMessageKind kind, QWidget* parent, const QString& text)
{
    switch (kind) {
    case UpdateMessageKind::Information:
        MessageBox::information(parent, text);
        return true;
    case UpdateMessageKind::Critical:
        MessageBox::critical(parent, text);
        return true;
    case UpdateMessageKind::Question:
        // Any answer other than No counts as yes.
        return MessageBox::question(parent, text) != QMessageBox::No;
    case UpdateMessageKind::AboutQt:
        MessageBox::aboutQt(parent);
        return true;
    }
    // Reached only for a value outside the enumerators.
    return true;
}

void setUpdateQuitHook(UpdateQuitHook hook)
{
    quitHook() = std::move(hook);
}

void quitForUpdate()
{
    // An empty std::function tests false, so setting an empty hook restores the default quit.
    if (quitHook())
        quitHook()();
    else
        QCoreApplication::quit();
}

void setUpdateInstallHook(UpdateInstallHook hook)
{
    installHook() = std::move(hook);
}

UpdateInstallResult installVerifiedUpdate(QWidget* parent, const QString& verifiedPath)
{
    if (installHook())
        return installHook()(parent, verifiedPath);
    return installOnThisSystem(parent, verifiedPath);
}
