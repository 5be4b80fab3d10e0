#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The date format, hour format and audit type ("DateFormat", "HourFormat", "AuditType").
// Reads them when built and stores all three on Ok only.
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
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
