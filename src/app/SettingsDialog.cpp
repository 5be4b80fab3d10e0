/*
 * Builds the settings dialog in code, fills it from the stored display settings and default
 * business hours, and writes them back only when Ok is pressed. setupUi creates every widget and
 * calls retranslateUi for the texts, so both must run before the constructor loads any values. Ok
 * writes the three format choices through an IniSettings on the settings file and flushes them. It
 * then stores the business hours with writeDefaultBusinessHours and closes the dialog.
 */
#include "app/SettingsDialog.h"

#include "audit/AlarmTexts.h"
#include "audit/IniSettings.h"
#include "audit/Settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The two buttons share a parent, so Qt's auto-exclusive radio buttons leave exactly one of them
// checked. The out-parameters hand the buttons back to the caller.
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
    // Must come first, because the loaded values go into the widgets it creates.
    setupUi();

    m_settingsPath = settingsFilePath();
    // Value 0 checks the first button of each pair (dd/mm, 24 hours, Full), and any other value
    // checks the second.
    const DisplaySettings settings = DisplaySettings::read();
    (settings.dateFormat == 0 ? radioButtonEu : radioButtonUs)->setChecked(true);
    (settings.hourFormat == 0 ? radioButton24 : radioButton12)->setChecked(true);
    (settings.auditType == 0 ? radioButtonFull : radioButtonSimple)->setChecked(true);
    const BusinessHours hours = readDefaultBusinessHours();
    // Checking a checkable group box enables its children, and unchecking it disables them.
    hoursGroup->setChecked(hours.enabled);
    // Bit n of weekdays ticks day box n, and box 0 is Monday, so weekdays 0x1F ticks Monday to
    // Friday.
    for (int day = 0; day < 7; ++day)
        dayBoxes[std::size_t(day)]->setChecked((hours.weekdays >> day) & 1);
    // Minutes since midnight: startMinute 510 shows 08:30.
    hoursFrom->setTime(QTime(hours.startMinute / 60, hours.startMinute % 60));
    hoursTo->setTime(QTime(hours.endMinute / 60, hours.endMinute % 60));
}

void SettingsDialog::setupUi()
{
    setObjectName(QStringLiteral("SettingsDialog"));
    resize(260, 460);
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

    // Openings outside these hours stand out as alarms do; a lock may have its own.
    hoursGroup = new QGroupBox(this);
    hoursGroup->setObjectName(QStringLiteral("hoursGroup"));
    // Checkable, so unticking the title greys out the days and times inside.
    hoursGroup->setCheckable(true);
    auto* hoursLayout = new QVBoxLayout(hoursGroup);
    auto* days = new QGridLayout;
    const QLocale locale;
    // QLocale::dayName counts 1 as Monday, so box 0 is Monday and box 6 Sunday. The grid holds
    // four per row: boxes 0 to 3 on row 0, and 4 to 6 on row 1.
    for (int day = 0; day < 7; ++day) {
        auto* box = new QCheckBox(locale.dayName(day + 1, QLocale::ShortFormat), hoursGroup);
        box->setObjectName(QStringLiteral("dayBox%1").arg(day));
        dayBoxes[std::size_t(day)] = box;
        days->addWidget(box, day / 4, day % 4);
    }
    hoursLayout->addLayout(days);
    auto* times = new QFormLayout;
    hoursFrom = new QTimeEdit(hoursGroup);
    hoursFrom->setObjectName(QStringLiteral("hoursFrom"));
    hoursTo = new QTimeEdit(hoursGroup);
    hoursTo->setObjectName(QStringLiteral("hoursTo"));
    for (QTimeEdit* edit : {hoursFrom, hoursTo})
        edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // The labels start empty; retranslateUi finds them through labelForField and gives them their
    // text.
    times->addRow(new QLabel(hoursGroup), hoursFrom);
    times->addRow(new QLabel(hoursGroup), hoursTo);
    hoursLayout->addLayout(times);
    layout->addWidget(hoursGroup);

    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Default button, so Enter in the dialog presses Ok.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Called last, since it dereferences every widget created above.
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
    hoursGroup->setTitle(tr("Business hours"));
    // Found among the group's descendants, because no member keeps the form layout.
    if (auto* times = hoursGroup->findChild<QFormLayout*>()) {
        if (auto* from = qobject_cast<QLabel*>(times->labelForField(hoursFrom)))
            from->setText(tr("From:"));
        if (auto* to = qobject_cast<QLabel*>(times->labelForField(hoursTo)))
            to->setText(tr("To:"));
    }
    btnOk->setText(tr("Ok"));
    btnCancel->setText(tr("Cancel"));
}

void SettingsDialog::on_btnOk_clicked()
{
    // The path is read again at Ok time rather than reusing the one taken at construction.
    m_settingsPath = settingsFilePath();
    IniSettings settings(m_settingsPath);
    writeSetting(settings, Setting::dateFormat, radioButtonEu->isChecked() ? 0 : 1);
    writeSetting(settings, Setting::hourFormat, radioButton24->isChecked() ? 0 : 1);
    writeSetting(settings, Setting::auditType, radioButtonFull->isChecked() ? 0 : 1);
    // Flushes the three format values to disk before the business hours are written through their
    // own function.
    settings.sync();
    BusinessHours hours;
    hours.enabled = hoursGroup->isChecked();
    hours.weekdays = 0;
    // Packs the boxes back into bits, the reverse of the constructor: Monday and Tuesday ticked
    // give 0x03.
    for (int day = 0; day < 7; ++day) {
        if (dayBoxes[std::size_t(day)]->isChecked())
            hours.weekdays |= quint8(1 << day);
    }
    // 17:45 becomes 17 * 60 + 45 = 1065.
    hours.startMinute = hoursFrom->time().hour() * 60 + hoursFrom->time().minute();
    hours.endMinute = hoursTo->time().hour() * 60 + hoursTo->time().minute();
    writeDefaultBusinessHours(hours);
    // Accepted only after everything is written; Cancel only rejects and writes nothing.
    accept();
}

void SettingsDialog::on_btnCancel_clicked()
{
    reject();
}
