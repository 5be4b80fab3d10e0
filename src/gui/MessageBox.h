#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// Every message box of the program goes through here, so that tests can answer a box instead
// of blocking on it. Boxes are modal; the title is the program title unless told otherwise. The
// text is the message itself; the informative line under it says why or what to do.
class MessageBox
{
public:
    static QString programTitle();

    static QMessageBox::StandardButton
    critical(QWidget* parent, const QString& text, const QString& informative = QString(),
             QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton
    information(QWidget* parent, const QString& text, const QString& informative = QString(),
                QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    static QMessageBox::StandardButton
    warning(QWidget* parent, const QString& text, const QString& informative = QString(),
            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // Yes and No unless told otherwise; Enter answers defaultButton (the toolkit's choice when
    // NoButton).
    static QMessageBox::StandardButton
    question(QWidget* parent, const QString& text, const QString& informative = QString(),
             QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The toolkit's About-Qt box; recorded as "aboutQt: " by the hooks.
    static void aboutQt(QWidget* parent);

    // Test hooks. The next box shown is not displayed: it returns this answer and is recorded.
    // Answers queue up, one per box. With an automatic answer set (not NoButton), every box
    // without a queued answer returns it.
    static void setNextAnswer(QMessageBox::StandardButton button);
    static void setAutoAnswer(QMessageBox::StandardButton button);
    // Runs while each box answered through the hooks is open (recorded, not yet answered), so
    // that a test can see what happens behind a box.
    static void setWhileShown(std::function<void()> action);
    // Boxes answered through the hooks, oldest first, as "critical: text" etc.
    static QStringList answeredBoxes();
    // The informative lines of those boxes, in the same order (empty where a box had none).
    static QStringList answeredDetails();
    // Their default buttons, in the same order (NoButton: the toolkit's choice).
    static QList<QMessageBox::StandardButton> answeredDefaults();
    static void clearHooks();

private:
    static bool hooked();
    static QMessageBox::StandardButton
    show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& informative,
         QMessageBox::StandardButtons buttons,
         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
};
