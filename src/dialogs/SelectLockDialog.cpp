/*
 * Asks how many events to download and, when the caller passes an onlyNew pointer, whether only
 * new events should be fetched. Both values start from the settings and are written back to the
 * settings on Ok, and through the caller's pointers. Without an onlyNew pointer the check box is
 * hidden, and its state is neither returned nor stored.
 */
#include "dialogs/SelectLockDialog.h"

#include "audit/Settings.h"
#include "gui/MessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

SelectLockDialog::SelectLockDialog(QWidget* parent, int* count, bool* onlyNew)
    : QDialog(parent), m_count(count), m_onlyNewResult(onlyNew)
{
    setObjectName(QStringLiteral("SelectLockDialog"));
    setWindowTitle(MessageBox::programTitle());

    auto* label = new QLabel(tr("Number of events to download:"), this);
    label->setObjectName(QStringLiteral("label"));
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // The length limit and the four-digit validator keep the count to at most four digits, so it
    // lies in 0..9999.
    m_lineEdit->setMaxLength(4);
    m_lineEdit->setMaximumWidth(50);
    m_lineEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{4}")), m_lineEdit));
    // The count asked for last time, 500 at first.
    m_lineEdit->setText(QString::number(readSetting(Setting::eventCount)));
    m_lineEdit->setCursorPosition(3);
    // Typing a count replaces the proposed one.
    m_lineEdit->selectAll();
    m_lineEdit->setFocus();
    auto* hint = new QLabel(tr("(0 = all)"), this);
    hint->setObjectName(QStringLiteral("label_2"));

    m_onlyNew = new QCheckBox(tr("Only new events (from the archive)"), this);
    m_onlyNew->setObjectName(QStringLiteral("checkBoxOnlyNew"));
    // The setting is stored as 1 or 0 in on_pushButtonOk_clicked and read back here as any
    // non-zero value.
    m_onlyNew->setChecked(readSetting(Setting::onlyNewEvents) != 0);
    m_onlyNew->setVisible(onlyNew != nullptr);

    auto* ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName(QStringLiteral("pushButtonOk"));
    // Enter presses Ok. Cancel is never picked as the default button.
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    cancel->setAutoDefault(false);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(label);
    countRow->addWidget(m_lineEdit);
    countRow->addWidget(hint);
    countRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(countRow);
    layout->addWidget(m_onlyNew);
    layout->addLayout(buttonRow);

    // Wires on_pushButtonOk_clicked and on_pushButtonCancel_clicked to the buttons named
    // pushButtonOk and pushButtonCancel, so those object names must not change.
    QMetaObject::connectSlotsByName(this);
}

void SelectLockDialog::on_pushButtonOk_clicked()
{
    // Empty or not a number reads as 0, which downloads everything.
    const int value = m_lineEdit->text().toInt();
    if (m_count)
        *m_count = value;
    // The count is remembered even when the caller passed no pointer for it.
    writeSetting(Setting::eventCount, value);
    if (m_onlyNewResult) {
        *m_onlyNewResult = m_onlyNew->isChecked();
        writeSetting(Setting::onlyNewEvents, *m_onlyNewResult ? 1 : 0);
    }
    // accept() makes exec() return Accepted, which callers can use to tell Ok from Cancel.
    accept();
    close();
}

void SelectLockDialog::on_pushButtonCancel_clicked()
{
    reject();
    close();
}
