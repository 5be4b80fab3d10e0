#include "UpdateHooks.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

UpdateMessageHook& messageHook()
{
    static UpdateMessageHook hook;
    return hook;
}

UpdateQuitHook& quitHook()
{
    static UpdateQuitHook hook;
    return hook;
}

const QString programTitle = QStringLiteral("Corvatex Audit");

} // namespace

void setUpdateMessageHook(UpdateMessageHook hook)
{
    messageHook() = std::move(hook);
}

bool showUpdateMessage(UpdateMessageKind kind, QWidget* parent, const QString& text)
{
    if (messageHook())
        return messageHook()(kind, parent, text);
    switch (kind) {
    case UpdateMessageKind::Information:
        QMessageBox::information(parent, programTitle, text, QMessageBox::Ok);
        return true;
    case UpdateMessageKind::Critical:
        QMessageBox::critical(parent, programTitle, text, QMessageBox::Ok);
        return true;
    case UpdateMessageKind::Question:
        return QMessageBox::question(parent, programTitle, text,
                                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::No;
    case UpdateMessageKind::AboutQt:
        QMessageBox::aboutQt(parent, QString());
        return true;
    }
    return true;
}

void setUpdateQuitHook(UpdateQuitHook hook)
{
    quitHook() = std::move(hook);
}

void quitForUpdate()
{
    if (quitHook())
        quitHook()();
    else
        QCoreApplication::quit();
}
