#pragma once

#include "link/BridgeBackend.h"
#include "link/UsbLink.h"
#include "workers/LinkWorker.h"
#include "workers/StopFlag.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QThread;

// What the four operation dialogs share: the worker's thread and stop flag, message boxes that
// hold back the end of the operation until they are answered, and safe closing. A dialog never
// goes away while its worker may still write into the buffers or flags it was handed.
//
// Its life is one state, changed only by step():
//
//   Idle --Start--> Running --Cancel--> Stopping --Finish--> Ended
//                   Running --Close---> Stopping             (a progress dialog: waits for it)
//                   Running --Close---> Abandoned --Finish--> Ended  (closes at once: the rest
//                                                                     of the run is not shown)
//   Running/Stopping --Finish while a message box is open--> EndHeld --BoxClosed--> Ended
class WorkerDialog : public QDialog
{
    Q_OBJECT

public:
    enum class State
    {
        Idle,      // no worker yet
        Running,   // the worker runs
        Stopping,  // asked to stop; the dialog waits for the worker's end
        Abandoned, // closed while the worker runs; nothing of the run is shown any more
        EndHeld,   // the worker ended while a message box was open: the end waits for the box
        Ended      // the worker's end has been dealt with
    };
    enum class Event
    {
        Start,
        Cancel,   // the Cancel button
        Close,    // Escape or the window's close button
        Finish,   // the worker's finished() has arrived
        BoxClosed // the last open message box was answered
    };
    Q_ENUM(State)
    Q_ENUM(Event)

    ~WorkerDialog() override;

    State state() const { return m_state; }
    // True from the start of the worker until its finished() has reached the dialog.
    bool isWorkerRunning() const;

    void reject() override;

public slots:
    // The worker's end, once it has reached this dialog.
    virtual void workerFinished() = 0;
    // The worker's progress, texts and messages as the dialog shows them.
    virtual void updateProgress(int progress);
    virtual void setProgress(bool set);
    void SetText(QString message, bool isError);
    void ErrorCritical(QString message);
    void ErrorInformation(QString message);
    void on_buttonCancel_clicked();

protected:
    explicit WorkerDialog(QWidget* parent);

    // Takes over the worker and runs it on a thread of its own, wired to the slots above. With
    // showsInformation false the worker's final "Done" is not shown. Connections the dialog
    // needs before these (e.g. direct ones that must come first) are made before the call.
    void startWorker(LinkWorker* worker, bool showsInformation = true);
    // What the worker's stopWork() does, without touching the worker object: it may already
    // have deleted itself on its thread.
    void stopWorker();

    // Called first by workerFinished(); runs whenDone now, or once an open message box has been
    // answered, so that the box stays in front of the dialog that reported it.
    void workerHasFinished(std::function<void()> whenDone);

    void showCritical(const QString& message);
    // The bridge this dialog's worker opens: "Unable to open USB interface" then names its
    // device and why the system refuses it.
    void setBridgeForMessages(BridgeBackend& bridge, int deviceIndex,
                              const QString& unableToOpenText);
    void showInformation(const QString& message);
    // A line under the worker's final information ("Done"): what the run achieved.
    virtual QString informationDetail() const { return QString(); }

    // Closing while the worker runs: a progress dialog stops the worker and stays until its
    // finished() arrives; a dialog that closes at once stops it and drops its later messages.
    void setClosesWhileRunning(bool closes) { m_closesWhileRunning = closes; }

    void closeEvent(QCloseEvent* event) override;

    // The progress dialog of the download and the key dialogs: the program title, its size, and
    // labelWaitingDallas, progressBar, labelError and buttonCancel laid out in it. A dialog
    // without them sets m_progressBar to its own bar.
    void buildProgressWidgets(const QString& objectName);

    QLabel* m_labelText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_labelError = nullptr;
    QPushButton* m_buttonCancel = nullptr;

private:
    // The one transition function: the state after event, with what the change entails (the
    // worker asked to stop, a held end run).
    State step(Event event);
    // False when the dialog may not close now (a progress dialog waits for its worker).
    bool askedToClose();
    // The line under "Unable to open USB interface": the port's path, with the reason where the
    // port is missing or refused; nothing without a path.
    static QString openFailureDetail(const QString& path, BridgeBackend::OpenFailure why);
    // Shows a box unless the run is abandoned; a held end runs once the last box is answered.
    void showBox(const std::function<void()>& box);

    QPointer<QThread> m_thread;
    StopFlag m_stop;
    State m_state = State::Idle;
    bool m_closesWhileRunning = false;
    int m_openBoxes = 0;
    std::function<void()> m_heldEnd;
    BridgeBackend* m_bridge = nullptr;
    int m_bridgeIndex = -1;
    QString m_unableToOpenText;
};
