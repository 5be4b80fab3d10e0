/*
 * Routes every program message box through one show() function. That function either displays a
 * modal QMessageBox or, while test hooks are armed, records the box and returns a scripted answer.
 * The hooks are function-local statics: a queue of answers, a fallback automatic answer, an action
 * to run while a box is "open", and three lists appended in step, so index i of each describes the
 * same box. clearHooks resets all of them together.
 */
#include "gui/MessageBox.h"

#include <QList>

namespace {
QList<QMessageBox::StandardButton>& nextAnswers()
{
    static QList<QMessageBox::StandardButton> answers;
    return answers;
}

std::function<void()>& whileShown()
{
    static std::function<void()> action;
    return action;
}

QMessageBox::StandardButton& autoAnswer()
{
    static QMessageBox::StandardButton answer = QMessageBox::NoButton;
    return answer;
}

QStringList& answered()
{
    static QStringList boxes;
    return boxes;
}

QStringList& answeredInformative()
{
    static QStringList lines;
    return lines;
}

QList<QMessageBox::StandardButton>& answeredDefaultButtons()
{
    static QList<QMessageBox::StandardButton> buttons;
    return buttons;
}

// Any other icon, including NoIcon, is recorded as "information".
QString kindName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStringLiteral("critical");
    case QMessageBox::Warning:
        return QStringLiteral("warning");
    case QMessageBox::Question:
        return QStringLiteral("question");
    default:
        return QStringLiteral("information");
    }
}
} // namespace

QString MessageBox::programTitle()
{
    return QStringLiteral("Corvatex Audit");
}

QMessageBox::StandardButton MessageBox::critical(QWidget* parent, const QString& text,
                                                 const QString& informative,
                                                 QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Critical, text, informative, buttons);
}

QMessageBox::StandardButton MessageBox::information(QWidget* parent, const QString& text,
                                                    const QString& informative,
                                                    QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Information, text, informative, buttons);
}

QMessageBox::StandardButton MessageBox::warning(QWidget* parent, const QString& text,
                                                const QString& informative,
                                                QMessageBox::StandardButtons buttons)
{
    return show(parent, QMessageBox::Warning, text, informative, buttons);
}

QMessageBox::StandardButton MessageBox::question(QWidget* parent, const QString& text,
                                                 const QString& informative,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return show(parent, QMessageBox::Question, text, informative, buttons, defaultButton);
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    nextAnswers().append(button);
}

void MessageBox::setWhileShown(std::function<void()> action)
{
    whileShown() = std::move(action);
}

void MessageBox::setAutoAnswer(QMessageBox::StandardButton button)
{
    autoAnswer() = button;
}

QStringList MessageBox::answeredBoxes()
{
    return answered();
}

QStringList MessageBox::answeredDetails()
{
    return answeredInformative();
}

QList<QMessageBox::StandardButton> MessageBox::answeredDefaults()
{
    return answeredDefaultButtons();
}

void MessageBox::clearHooks()
{
    nextAnswers().clear();
    autoAnswer() = QMessageBox::NoButton;
    whileShown() = nullptr;
    answered().clear();
    answeredInformative().clear();
    answeredDefaultButtons().clear();
}

void MessageBox::aboutQt(QWidget* parent)
{
    // Recorded like other boxes, with an empty detail and no default button. It also uses up one
    // queued answer, so later answers stay aligned with later boxes.
    if (hooked()) {
        answered().append(QStringLiteral("aboutQt: "));
        answeredInformative().append(QString());
        answeredDefaultButtons().append(QMessageBox::NoButton);
        if (!nextAnswers().isEmpty())
            nextAnswers().removeFirst();
        return;
    }
    QMessageBox::aboutQt(parent, QString());
}

bool MessageBox::hooked()
{
    // Either a queued answer or a non-NoButton automatic answer arms the hooks.
    return !nextAnswers().isEmpty() || autoAnswer() != QMessageBox::NoButton;
}

QMessageBox::StandardButton MessageBox::show(QWidget* parent, QMessageBox::Icon icon,
                                             const QString& text, const QString& informative,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    if (hooked()) {
        // All three records are appended before the action runs, so the action can already see
        // this box.
        answered().append(kindName(icon) + QStringLiteral(": ") + text);
        answeredInformative().append(informative);
        answeredDefaultButtons().append(defaultButton);
        if (whileShown())
            whileShown()();
        // Queued answers are used first; once the queue is empty, the automatic answer applies.
        return nextAnswers().isEmpty() ? autoAnswer() : nextAnswers().takeFirst();
    }
    QMessageBox box(icon, programTitle(), text, buttons, parent);
    box.setInformativeText(informative);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // exec() returns the clicked standard button as an int, which is cast back.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
