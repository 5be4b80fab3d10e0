#pragma once

#include <QDialog>

class QLineEdit;

// Asks how many events to download; "Ok" stores the number typed (0 when empty).
class SelectLockDialog : public QDialog
{
    Q_OBJECT

public:
    SelectLockDialog(QWidget* parent, int* count);

public slots:
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    QLineEdit* m_lineEdit = nullptr;
    int* m_count;
};
