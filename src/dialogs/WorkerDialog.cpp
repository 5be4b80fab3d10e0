/*
 * The base of the dialogs that run a LinkWorker. startWorker moves the worker to its own thread,
 * keeps only the thread and the stop flag, and queues the worker's signals into the slots here.
 * Every change of state goes through step(). Message boxes are counted in showBox, so a worker end
 * that arrives while a box is open waits in m_heldEnd until the last box is answered. closeEvent
 * and reject ask step() whether the window may go. The destructor stops the worker and waits for
 * its thread.
 */
#include "dialogs/WorkerDialog.h"

#include "audit/Settings.h"
#include "gui/MessageBox.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

WorkerDialog::WorkerDialog(QWidget* parent) : QDialog(parent) {}

// m_thread is a QPointer, so it is null once the thread has deleted itself. Only a thread that
// still exists is waited on.
WorkerDialog::~WorkerDialog()
{
    // The worker writes through pointers this dialog (or its owner) handed over; it must be done
    // before any of them can go away.
    if (m_thread) {
        stopWorker();
        // Blocking the GUI thread here works because finished() quits the thread through a direct
        // connection, not through this thread's event loop.
        m_thread->wait();
    }
}

void WorkerDialog::startWorker(LinkWorker* worker, bool showsInformation)
{
    // Neither the thread nor the worker has a parent. The deleteLater connections below free them.
    auto* thread = new QThread;
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, &LinkWorker::doWork);
    // Direct: the thread must be able to end even while this thread waits for it.
    connect(worker, &LinkWorker::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(worker, &LinkWorker::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The worker lives on the new thread, so this automatic connection is queued: finished()
    // reaches workerFinished through the dialog's event loop.
    connect(worker, &LinkWorker::finished, this, &WorkerDialog::workerFinished);
    connect(worker, &LinkWorker::updateProgress, this, &WorkerDialog::updateProgress);
    connect(worker, &LinkWorker::setProgress, this, &WorkerDialog::setProgress);
    connect(worker, &LinkWorker::SetText, this, &WorkerDialog::SetText);
    connect(worker, &LinkWorker::ErrorCritical, this, &WorkerDialog::ErrorCritical);
    if (showsInformation)
        connect(worker, &LinkWorker::ErrorInformation, this, &WorkerDialog::ErrorInformation);
    m_thread = thread;
    // The stop flag is kept rather than the worker, because the worker may delete itself at any
    // time after finished().
    m_stop = worker->stopFlag();
    // The state becomes Running before the thread starts, so finished() can never arrive while the
    // state is still Idle.
    step(Event::Start);
    thread->start(QThread::InheritPriority);
}

bool WorkerDialog::isWorkerRunning() const
{
    // EndHeld counts as not running. For example, the worker ends while a box is open: the state
    // becomes EndHeld and the window may close even though the held end has not run yet.
    return m_state == State::Running || m_state == State::Stopping || m_state == State::Abandoned;
}

WorkerDialog::State WorkerDialog::step(Event event)
{
    // An event that does not fit the current state leaves it unchanged. Examples are Cancel while
    // Stopping, or Finish while Idle or Ended.
    const State was = m_state;
    switch (event) {
    case Event::Start:
        if (was == State::Idle)
            m_state = State::Running;
        break;
    case Event::Cancel:
        if (was == State::Running)
            m_state = State::Stopping;
        break;
    case Event::Close:
        if (was == State::Running || was == State::Stopping)
            m_state = m_closesWhileRunning ? State::Abandoned : State::Stopping;
        break;
    case Event::Finish:
        if (was == State::Abandoned)
            m_state = State::Ended;
        else if (was == State::Running || was == State::Stopping)
            m_state = m_openBoxes > 0 ? State::EndHeld : State::Ended;
        break;
    case Event::BoxClosed:
        if (was == State::EndHeld && m_openBoxes == 0)
            m_state = State::Ended;
        break;
    }
    // Stopping is asked of the worker on the way in; a held end runs on the way out.
    if ((m_state == State::Stopping || m_state == State::Abandoned) && was != m_state)
        stopWorker();
    if (was == State::EndHeld && m_state == State::Ended && m_heldEnd) {
        // Moved out and cleared before the call, so a step made from inside end() cannot run it a
        // second time.
        const auto end = std::move(m_heldEnd);
        m_heldEnd = nullptr;
        end();
    }
    return m_state;
}

void WorkerDialog::stopWorker()
{
    // The flag is empty until startWorker has run, and then nothing is set.
    if (m_stop)
        m_stop->store(true);
}

void WorkerDialog::workerHasFinished(std::function<void()> whenDone)
{
    // Read before step(), because step turns Abandoned into Ended.
    const bool abandoned = m_state == State::Abandoned;
    const State now = step(Event::Finish);
    if (abandoned)
        return; // already closed; nothing of the run is shown any more
    if (now == State::EndHeld)
        m_heldEnd = std::move(whenDone);
    else
        whenDone();
}

void WorkerDialog::setBridgeForMessages(BridgeBackend& bridge, int deviceIndex,
                                        const QString& unableToOpenText)
{
    m_bridge = &bridge;
    m_bridgeIndex = deviceIndex;
    m_unableToOpenText = unableToOpenText;
}

void WorkerDialog::showBox(const std::function<void()>& box)
{
    // Once the run is abandoned, no box of it is shown and the count is left alone.
    if (m_state == State::Abandoned)
        return;
    ++m_openBoxes;
    // The box is modal and runs its own event loop, so finished() can arrive during this call. The
    // counter handles nested boxes: BoxClosed is sent only when the outermost one is answered.
    box();
    --m_openBoxes;
    if (m_openBoxes == 0)
        step(Event::BoxClosed);
}

void WorkerDialog::showCritical(const QString& message)
{
    QString informative;
    // The worker has given up its link by now: the bridge is free to ask.
    if (m_bridge && !m_unableToOpenText.isEmpty() && message == m_unableToOpenText)
        informative = openFailureDetail(m_bridge->portPath(m_bridgeIndex),
                                        m_bridge->openFailure(m_bridgeIndex));
    showBox([&] { MessageBox::critical(nullptr, message, informative); });
}

QString WorkerDialog::openFailureDetail(const QString& path, BridgeBackend::OpenFailure why)
{
    if (path.isEmpty())
        return QString();
    // The system's own words for a port that is not there or not this user's.
    switch (why) {
    case BridgeBackend::OpenFailure::NotFound:
        return path + QStringLiteral(": ") + tr("No such file or directory");
    case BridgeBackend::OpenFailure::AccessDenied:
        return path + QStringLiteral(": ") + tr("Permission denied");
    default:
        return path;
    }
}

void WorkerDialog::showInformation(const QString& message)
{
    // The detail is taken before the box is shown, outside the box's event loop.
    const QString detail = informationDetail();
    showBox([&] { MessageBox::information(nullptr, message, detail); });
}

bool WorkerDialog::askedToClose()
{
    if (!isWorkerRunning())
        return true;
    // For a progress dialog, Close moves the state to Stopping and the window stays. Only
    // Abandoned lets it go while the worker runs. Idle, EndHeld and Ended always let it close.
    return step(Event::Close) == State::Abandoned;
}

void WorkerDialog::reject()
{
    // Escape while the worker runs: stop it; a progress dialog then ends through workerFinished.
    if (askedToClose())
        QDialog::reject();
}

void WorkerDialog::closeEvent(QCloseEvent* event)
{
    if (askedToClose()) {
        QDialog::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open until the worker's end closes it.
    event->ignore();
}

void WorkerDialog::buildProgressWidgets(const QString& objectName)
{
    setObjectName(objectName);
    setWindowTitle(MessageBox::programTitle());
    resize(420, 160);

    m_labelText = new QLabel(this);
    m_labelText->setObjectName(QStringLiteral("labelWaitingDallas"));
    m_labelText->setAlignment(Qt::AlignCenter);
    m_labelText->setWordWrap(true);
    m_labelText->setText(tr("Waiting for Dallas key..."));

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->setMinimum(0);
    // A maximum of 0 shows a busy bar until setProgress(true) switches it to percent.
    m_progressBar->setMaximum(0);
    m_progressBar->setValue(0);

    m_labelError = new QLabel(this);
    m_labelError->setObjectName(QStringLiteral("labelError"));
    m_labelError->setFixedSize(40, 40);
    m_labelError->setPixmap(QPixmap(QStringLiteral(":/Resources/Delete.png")));
    m_labelError->setScaledContents(true);
    // Hidden until SetText reports an error; it then takes the bar's place.
    m_labelError->hide();

    m_buttonCancel = new QPushButton(this);
    m_buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    m_buttonCancel->setAutoDefault(false);
    m_buttonCancel->setText(tr("Cancel"));
    // 75 wide unless the language's word needs more ("Cancelar" was cut).
    const int frame = 2 * m_buttonCancel->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                               nullptr, m_buttonCancel);
    // Example: if the text measures 70 px and the style's frame is 2 px on each side, needed is 70
    // + 4 + 12 = 86, so the button is 86 by 25.
    const int needed =
        m_buttonCancel->fontMetrics().horizontalAdvance(m_buttonCancel->text()) + frame + 12;
    m_buttonCancel->setFixedSize(qMax(75, needed), 25);
    // Connected by hand: the dialogs over a worker connect no slots by name.
    connect(m_buttonCancel, &QPushButton::clicked, this, &WorkerDialog::on_buttonCancel_clicked);

    auto* barRow = new QHBoxLayout;
    barRow->addWidget(m_progressBar);
    barRow->addWidget(m_labelError, 0, Qt::AlignCenter);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_buttonCancel);
    buttonRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_labelText);
    layout->addLayout(barRow);
    layout->addLayout(buttonRow);
}

void WorkerDialog::updateProgress(int progress)
{
    m_progressBar->setValue(progress);
}

void WorkerDialog::setProgress(bool set)
{
    // true gives a 0..100 percent bar; false returns it to a busy indicator.
    m_progressBar->setMaximum(set ? 100 : 0);
}

void WorkerDialog::SetText(QString message, bool isError)
{
    // Only the progress dialogs have the text line and the error mark.
    if (!m_labelText)
        return;
    m_labelText->setText(message);
    // An error swaps the bar for the error mark. A later text without error swaps them back.
    m_progressBar->setVisible(!isError);
    m_labelError->setVisible(isError);
}

void WorkerDialog::ErrorCritical(QString message)
{
    showCritical(message);
}

void WorkerDialog::ErrorInformation(QString message)
{
    showInformation(message);
}

void WorkerDialog::on_buttonCancel_clicked()
{
    // A change to Stopping already raised the stop flag inside step(). When the state stays
    // Stopping, the flag was raised before. In every other state the flag is set here, which does
    // nothing before any worker has started.
    if (step(Event::Cancel) != State::Stopping)
        stopWorker(); // harmless when the worker has ended or stops already
}
