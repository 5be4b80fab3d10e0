#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// Asks how many events to download; "Ok" stores the number typed (0 when empty) and, when
// onlyNew is given, whether the archive may supply the events it has (remembered in the settings).
class SelectLockDialog : public QDialog
{
    Q_OBJECT

public:
    SelectLockDialog(QWidget* parent, int* count, bool* onlyNew = nullptr);

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    QLineEdit* m_lineEdit = nullptr;
    QCheckBox* m_onlyNew = nullptr;
    int* m_count;
    bool* m_onlyNewResult;
};
