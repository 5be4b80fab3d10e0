#include "workers/LinkWorker.h"

#include "audit/Settings.h"

LinkWorker::LinkWorker(BridgeBackend& bridge, UsbLink::ReadMode readMode, bool* success)
    : m_bridge(&bridge), m_readMode(readMode), m_success(success)
{
}

void LinkWorker::stopWork()
{
    m_stop->store(true);
}

void LinkWorker::doWork()
{
    if (m_success)
        *m_success = false;
    UsbLink link(m_bridge, m_readMode);
    LinkHandle handle = 0;
    const Outcome outcome = run(link, handle);
    link.closeLink(handle);
    if (outcome.kind == Outcome::Succeeded) {
        if (m_success)
            *m_success = true;
        const QString done = doneText();
        if (!done.isEmpty())
            emit ErrorInformation(done, true);
    } else if (outcome.kind == Outcome::Failed) {
        // A bridge that fails under way was pulled out (or its port broke): not a device that
        // stopped answering, which is what the operation alone would conclude.
        emit ErrorCritical(link.bridgeFailed() ? disconnectedText() : outcome.message);
    }
    emit finished();
}

QString LinkWorker::disconnectedText()
{
    return tr("The USB interface was disconnected. Check the cable.");
}

UsbLink::ReadMode LinkWorker::linkReadMode()
{
    return readSetting(Setting::linkWaitFullWindow) == 1 ? UsbLink::ReadMode::WaitFullWindow
                                                         : UsbLink::ReadMode::ReturnOnArrival;
}
