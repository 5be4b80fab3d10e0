#include "app/SettingsDialog.h"

#include "audit/Settings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

QGroupBox* choiceGroup(QWidget* parent, const char* objectName, QRadioButton*& first,
                       const char* firstName, QRadioButton*& second, const char* secondName)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(QString::fromLatin1(objectName));
    auto* layout = new QVBoxLayout(group);
    first = new QRadioButton(group);
    first->setObjectName(QString::fromLatin1(firstName));
    second = new QRadioButton(group);
    second->setObjectName(QString::fromLatin1(secondName));
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent)
{
    setupUi();

    m_settingsPath = settingsFilePath();
    const DisplaySettings settings = DisplaySettings::read();
    (settings.dateFormat == 0 ? radioButtonEu : radioButtonUs)->setChecked(true);
    (settings.hourFormat == 0 ? radioButton24 : radioButton12)->setChecked(true);
    (settings.auditType == 0 ? radioButtonFull : radioButtonSimple)->setChecked(true);
}

void SettingsDialog::setupUi()
{
    setObjectName(QStringLiteral("SettingsDialog"));
    resize(230, 295);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    groupBox = choiceGroup(this, "groupBox", radioButtonEu, "radioButtonEu", radioButtonUs,
                           "radioButtonUs");
    groupBox_2 = choiceGroup(this, "groupBox_2", radioButton24, "radioButton24", radioButton12,
                             "radioButton12");
    groupBox_3 = choiceGroup(this, "groupBox_3", radioButtonFull, "radioButtonFull",
                             radioButtonSimple, "radioButtonSimple");
    layout->addWidget(groupBox);
    layout->addWidget(groupBox_2);
    layout->addWidget(groupBox_3);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    retranslateUi();
    connect(btnOk, &QPushButton::clicked, this, &SettingsDialog::on_btnOk_clicked);
    connect(btnCancel, &QPushButton::clicked, this, &SettingsDialog::on_btnCancel_clicked);
}

void SettingsDialog::retranslateUi()
{
    setWindowTitle(tr("Settings"));
    groupBox->setTitle(tr("Date format"));
    // Translated so that a language may spell or reorder the letters of the pattern.
    radioButtonEu->setText(tr("dd/mm/yyyy"));
    radioButtonUs->setText(tr("mm/dd/yyyy"));
    groupBox_2->setTitle(tr("Hour format"));
    radioButton24->setText(tr("24 hours"));
    radioButton12->setText(tr("12 hours"));
    groupBox_3->setTitle(tr("Audit type"));
    radioButtonFull->setText(tr("Full audit"));
    radioButtonSimple->setText(tr("Simple audit"));
    btnOk->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
}

void SettingsDialog::on_btnOk_clicked()
{
    m_settingsPath = settingsFilePath();
    QSettings settings(m_settingsPath, QSettings::IniFormat);
    writeSetting(settings, Setting::dateFormat, radioButtonEu->isChecked() ? 0 : 1);
    writeSetting(settings, Setting::hourFormat, radioButton24->isChecked() ? 0 : 1);
    writeSetting(settings, Setting::auditType, radioButtonFull->isChecked() ? 0 : 1);
    settings.sync();
    accept();
}

void SettingsDialog::on_btnCancel_clicked()
{
    reject();
}
