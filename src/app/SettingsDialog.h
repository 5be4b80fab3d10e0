#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QGroupBox;
class QTimeEdit;
class QPushButton;
class QRadioButton;

// The date format, hour format and audit type ("DateFormat", "HourFormat", "AuditType"), and
// the default business hours (openings outside them stand out). Reads them when built and
// stores them all on Ok only.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget* parent = nullptr);

public slots:
    void on_btnOk_clicked();
    void on_btnCancel_clicked();

private:
    void setupUi();
    void retranslateUi();

    QString m_settingsPath;
    QGroupBox* groupBox = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QRadioButton* radioButtonEu = nullptr;
    QRadioButton* radioButtonUs = nullptr;
    QRadioButton* radioButton24 = nullptr;
    QRadioButton* radioButton12 = nullptr;
    QRadioButton* radioButtonFull = nullptr;
    QRadioButton* radioButtonSimple = nullptr;
    QGroupBox* hoursGroup = nullptr;
    std::array<QCheckBox*, 7> dayBoxes{};
    QTimeEdit* hoursFrom = nullptr;
    QTimeEdit* hoursTo = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
