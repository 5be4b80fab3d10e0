#include "UsersLogDialog.h"

#include "Settings.h"
#include "UsersLog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

UsersLogDialog::UsersLogDialog(QWidget* parent, int deviceIndex, const QString& deviceText,
                               UsersLogBuffer* usersLogBuffer, BridgeBackend& bridge)
    : WorkerDialog(parent), m_deviceText(deviceText), m_deviceIndex(deviceIndex),
      m_usersLogBuffer(usersLogBuffer)
{
    setObjectName(QStringLiteral("UsersLogDialog"));
    setClosesWhileRunning(true);

    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setValue(0);
    m_progressBar->setFormat(QStringLiteral("%p%"));
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_btnExit = new QPushButton(this);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_progressBar);
    layout->addLayout(buttons);

    resize(538, 430);
    setWindowTitle(tr("Users log"));
    m_btnExit->setText(tr("Exit"));
    connect(m_btnExit, &QPushButton::clicked, this, &UsersLogDialog::on_btnExit_clicked);

    const DisplaySettings settings = DisplaySettings::read();
    m_dateFormat = settings.dateFormat;
    m_hourFormat = settings.hourFormat;
    setUpTable();

    m_success = false;
    startWorker(new UsersLogWorker(bridge, m_deviceIndex, m_usersLogBuffer, &m_success,
                                   LinkWorker::linkReadMode()));
}

void UsersLogDialog::setUpTable()
{
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels(UsersLog::headers());
    for (int column = 0; column < 3; ++column)
        m_table->setColumnWidth(column, 150);
    m_table->horizontalHeader()->setStretchLastSection(true);
}

void UsersLogDialog::fillUsersLogTable()
{
    const QVector<UsersLog::Row> rows = UsersLog::decode(
        m_usersLogBuffer->data(), m_usersLogBuffer->size(), m_dateFormat, m_hourFormat);
    for (const UsersLog::Row& row : rows) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        m_table->setItem(r, 0, new QTableWidgetItem(row.user));
        m_table->setItem(r, 1, new QTableWidgetItem(row.installedBy));
        m_table->setItem(r, 2, new QTableWidgetItem(row.date));
    }
}

void UsersLogDialog::workerFinished()
{
    workerHasFinished([this] {
        if (m_success)
            fillUsersLogTable();
    });
}

void UsersLogDialog::on_btnExit_clicked()
{
    stopWorker();
    close();
}
