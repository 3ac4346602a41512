/*
 * Implements the operator interface with the program's own dialogs: modal information and
 * confirmation boxes, and one progress window. The progress window is created with this object and
 * published through the global FrmProcess. Each box and the event pump first check that they run
 * on the application's thread; otherwise they log a warning and do nothing. A refused confirmation
 * returns a default SureAnswer. The progress calls pass straight to the window's widgets. Stop
 * presses reach the handler last given to setProgressStopHandler.
 */
#include "core/forms/FormsOperatorUi.h"

#include "core/forms/FrmInfo.h"
#include "core/forms/FrmProcess.h"
#include "core/forms/FrmSure.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QThread>

namespace core {

namespace {

bool onUiThread(const char *what)
{
    if (QThread::currentThread() == qApp->thread())
        return true;
    qWarning("%s refused: not on the user-interface thread", what);
    return false;
}

} // namespace

FormsOperatorUi::FormsOperatorUi(QWidget *owner) : m_owner(owner)
{
    m_process = new TFrmProcess(owner);
    FrmProcess = m_process;
    // The lambda reads m_stopHandler when Stop is pressed, so a handler set later still takes
    // effect; with none set, Stop does nothing. Using m_process as the connection's context ends
    // the connection with the window.
    QObject::connect(m_process, &TFrmProcess::stopPressed, m_process, [this] {
        if (m_stopHandler)
            m_stopHandler();
    });
}

FormsOperatorUi::~FormsOperatorUi()
{
    // The global is cleared only while it still points at this object's window, so another window
    // published later is left alone.
    if (FrmProcess == m_process)
        FrmProcess = nullptr;
    delete m_process;
}

QWidget *FormsOperatorUi::boxOwner() const
{
    // A box is parented to the active window so that it stacks over it. Without an active window
    // it falls back to m_owner, which as a QPointer may be null.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return m_owner;
}

void FormsOperatorUi::infoBox(const QString &caption, const QString &message, int icon)
{
    if (!onUiThread("information box"))
        return;
    // On the heap: the owner may go away while the box runs its own event loop.
    QPointer<TFrmInfo> box = new TFrmInfo(boxOwner());
    box->setMessage(caption, message, icon);
    box->exec();
    delete box;
}

SureAnswer FormsOperatorUi::sureBox(const SureRequest &request)
{
    if (!onUiThread("confirmation box"))
        return {};
    QPointer<TFrmSure> box = new TFrmSure(boxOwner());
    box->setRequest(request);
    box->exec();
    // The box may be deleted while exec runs its event loop; the QPointer then reads null and the
    // default answer is returned.
    if (!box)
        return {};
    const SureAnswer answer = box->answer();
    delete box;
    return answer;
}

void FormsOperatorUi::progressBegin(int steps)
{
    m_process->beginOperation(steps);
}

void FormsOperatorUi::progressCaption(const QString &caption)
{
    m_process->setWindowTitle(caption);
    SkinDialogCaption(m_process, m_process->L_Caption, m_process->I_Caption);
}

void FormsOperatorUi::progressStep(const QString &text)
{
    m_process->Label1->setText(text);
    m_process->Label1->adjustSize();
}

void FormsOperatorUi::progressLine(const QString &line)
{
    m_process->Memo1->appendPlainText(line);
}

void FormsOperatorUi::progressPosition(int position)
{
    // Qt ignores values outside the range, so positions past the maximum are clamped and the bar
    // shows full instead.
    m_process->Gauge1->setValue(std::min(position, m_process->Gauge1->maximum()));
}

void FormsOperatorUi::progressRange(int steps)
{
    // A zero or negative step count becomes 1, because a 0..0 range makes QProgressBar show a busy
    // indicator instead of a position.
    m_process->Gauge1->setRange(0, std::max(steps, 1));
}

void FormsOperatorUi::progressEnd()
{
    m_process->endOperation();
}

void FormsOperatorUi::setProgressStopHandler(std::function<void()> handler)
{
    m_stopHandler = std::move(handler);
}

void FormsOperatorUi::pumpEvents()
{
    // A progress loop on this thread (ProgressRun) sees Stop and repaints only through this pump.
    if (onUiThread("event pump"))
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace core
