#include "app/WindowArchive.h"

#include "archive/Archive.h"
#include "audit/AuditStore.h"
#include "audit/TranslationFiles.h"
#include "gui/MessageBox.h"
#include "history/ArchiveWait.h"
#include "history/ArchiveWindow.h"
#include "history/UserNamesTab.h"

#include <QCoreApplication>

#include <memory>

QString WindowArchive::location()
{
    if (m_location.isEmpty())
        m_location = Archive::defaultLocation();
    return m_location;
}

QString WindowArchive::lookupLocation(bool onlyNew)
{
    return onlyNew && !m_unusable ? location() : QString();
}

void WindowArchive::add(QWidget* window, const AuditStore& shown, int source, const QString& label,
                        bool wholeLog, LockDetails* details)
{
    if (m_unusable)
        return;
    // A copy of its own: the window may show another audit before the work ends.
    auto copy = std::make_shared<const AuditStore>(shown);
    auto read = std::make_shared<LockDetails>();
    const bool wanted = details != nullptr;
    const auto kind = Archive::SourceKind(source);
    auto import = [copy, label, kind, wholeLog, read, wanted](Archive& archive) {
        if (!archive.isReadOnly()) {
            const Archive::ImportResult result = archive.importAudit(*copy, label, kind, wholeLog);
            // A key image the archive cannot decode is shown as it is, and not archived.
            if (!result.ok && !result.auditNotValid)
                return false;
        }
        const QString serial = copy->lockInfo.serialNumber;
        if (!wanted || serial.isEmpty())
            return true;
        return archive.hasLock(serial, read->known) &&
               (!read->known ||
                (archive.userNames(serial, read->names) && archive.lockHours(serial, read->hours)));
    };
    // Said in the window's words.
    const ArchiveOutcome outcome = ArchiveWait::run(
        window, location(),
        trMain(QT_TRANSLATE_NOOP("MainWindow", "Adding the audit to the archive...")), import);
    // Whatever happens here, the audit on show stays as it is, unsaved if it was.
    if (outcome.succeeded && details)
        *details = *read;
    if (outcome.succeeded || outcome.cancelled)
        return;
    if (!outcome.opened && !outcome.busy()) {
        // The text names the place without any password; said once, the window works on
        // without the archive.
        m_unusable = true;
        MessageBox::critical(window, outcome.errorString);
        return;
    }
    MessageBox::warning(
        window, trMain(QT_TRANSLATE_NOOP("MainWindow", "The audit was not added to the archive.")),
        outcome.errorString);
}

bool WindowArchive::editNames(QWidget* window, const QString& serial, LockDetails& details)
{
    UserNamesDialog dialog(location(), window);
    if (!dialog.tab()->setLock(serial))
        return false;
    bool saved = false;
    QObject::connect(dialog.tab(), &UserNamesTab::saved, [&saved] { saved = true; });
    dialog.exec();
    if (!saved)
        return false;
    details.known = true;
    details.names = dialog.tab()->names();
    details.hours = dialog.tab()->hours();
    return true;
}

void WindowArchive::browse(QWidget* window, const QString& serial)
{
    // An archive that could not be opened earlier may be reachable now: try again, and say why
    // when it still is not.
    if (m_unusable) {
        m_unusable = false;
        m_location.clear();
    }
    ArchiveWindow archiveWindow(location(), serial, window);
    const ArchiveOutcome outcome = archiveWindow.loadArchive();
    if (!outcome.opened && !outcome.cancelled && !outcome.busy())
        m_unusable = true;
    if (outcome.succeeded)
        archiveWindow.exec();
}
