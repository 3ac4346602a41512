#include "core/forms/FrmProcess.h"

#include "core/dialogs/OperatorUi.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextOption>

namespace core {

TFrmProcess *FrmProcess = nullptr;

TFrmProcess::TFrmProcess(QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmProcess"), QStringLiteral("操作进度"), QSize(519, 353), false)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);

    Label1 = new QLabel(QStringLiteral("当前进度..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 40);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(16, 62, 320, 20);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    S_Stop = new QPushButton(QStringLiteral("停止(&S)"), this);
    S_Stop->setObjectName(QStringLiteral("S_Stop"));
    S_Stop->setGeometry(350, 59, 75, 25);
    S_Exit = new QPushButton(QStringLiteral("关闭(&C)"), this);
    S_Exit->setObjectName(QStringLiteral("S_Exit"));
    S_Exit->setGeometry(432, 59, 75, 25);
    S_Exit->setEnabled(false);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Every line shows whole in the window: a refusal's mend sits at its end, and Chinese text and
    // paths have no spaces to break at.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setGeometry(16, 94, 519 - 32, 353 - 94 - 12);

    connect(S_Stop, &QPushButton::clicked, this, &TFrmProcess::S_StopClick);
    connect(S_Exit, &QPushButton::clicked, this, &TFrmProcess::S_ExitClick);
}

void TFrmProcess::beginOperation(int steps)
{
    Memo1->clear();
    Gauge1->setRange(0, std::max(steps, 1));
    Gauge1->setValue(0);
    S_Stop->setEnabled(true);
    S_Exit->setEnabled(false);
    show();
    raise();
}

void TFrmProcess::endOperation()
{
    S_Stop->setEnabled(false);
    S_Exit->setEnabled(true);
}

void TFrmProcess::S_StopClick()
{
    OpRunning = false;
    emit stopPressed();
}

void TFrmProcess::S_ExitClick()
{
    FormClose();
    hide();
}

void TFrmProcess::FormClose()
{
    S_Stop->setEnabled(true);
    S_Exit->setEnabled(false);
    Memo1->clear();
}

void TFrmProcess::closeEvent(QCloseEvent *event)
{
    // A close from the window manager counts only once the operation offers Close.
    if (!S_Exit->isEnabled()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmProcess::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TCaptionDialog::keyPressEvent(event);
}

void TFrmProcess::reject()
{
    // Only Close ends the window; Escape and the window manager's close do not.
}

} // namespace core
