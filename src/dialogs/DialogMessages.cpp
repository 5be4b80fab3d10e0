#include "DialogMessages.h"

namespace DialogMessages {

namespace {

Hook& currentHook()
{
    static Hook hook;
    return hook;
}

void show(QMessageBox::Icon icon, const QString& text)
{
    const QString title = QStringLiteral("Corvatex Audit");
    if (currentHook()) {
        currentHook()(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.exec();
}

} // namespace

void setHook(Hook hook)
{
    currentHook() = std::move(hook);
}

void critical(const QString& text)
{
    show(QMessageBox::Critical, text);
}

void information(const QString& text)
{
    show(QMessageBox::Information, text);
}

} // namespace DialogMessages
