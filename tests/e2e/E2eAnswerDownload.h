#pragma once

// Drives the window's Download as a technician does, for the window's end-to-end tests.

#include "dialogs/DownloadAuditDialog.h"
#include "dialogs/SelectLockDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>

// Answers the number-of-events dialog with `count`, then runs `whileRunning` on the download
// dialog every 10 ms until the download ends.
inline void answerDownload(QObject* owner, int count,
                           std::function<void(DownloadAuditDialog*)> whileRunning = {})
{
    auto* timer = new QTimer(owner);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, count, whileRunning, answered] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* download = qobject_cast<DownloadAuditDialog*>(modal);
        if (download && whileRunning) {
            whileRunning(download);
            return;
        }
        // One count per download; the next command's dialogs are not ours.
        if (*answered && !download) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        if (auto* select = qobject_cast<SelectLockDialog*>(modal)) {
            select->findChild<QLineEdit*>(QStringLiteral("lineEdit"))
                ->setText(QString::number(count));
            *answered = true;
            select->on_pushButtonOk_clicked();
        }
    });
    timer->start(10);
}
