#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

// Lets audit files (.caud) be dropped onto a window: other drops are refused while dragged.
// The file is handed on after the drop has ended, so that the questions it raises (an unsaved
// audit) do not hold up the program the file came from.
class FileDrop : public QObject
{
    Q_OBJECT

public:
    // Watches target (which accepts drops from now on); owned by it.
    explicit FileDrop(QWidget* target);

    // The audit file a drag carries, or "" when it carries anything else.
    static QString auditFile(const QMimeData* data);

signals:
    void fileDropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
