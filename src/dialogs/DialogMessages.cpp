#include "DialogMessages.h"

namespace DialogMessages {

namespace {

Hook& currentHook()
{
    static Hook hook;
    return hook;
}

void show(QMessageBox::Icon icon, const QString& text, const QString& informative = QString())
{
    const QString title = QStringLiteral("Corvatex Audit");
    if (currentHook()) {
        currentHook()(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.setInformativeText(informative);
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

void critical(const QString& text, const QString& informative)
{
    show(QMessageBox::Critical, text, informative);
}

void information(const QString& text)
{
    show(QMessageBox::Information, text);
}

} // namespace DialogMessages
