/*
 * Holds the installed operator interface and the shared answer flags, and routes the two message
 * boxes through it, falling back to a warning in the log when none is installed.
 */
#include "core/dialogs/OperatorUi.h"

#include <QtGlobal>

namespace core {

namespace {
OperatorUi *g_ui = nullptr;
}

int SureResult = 2;
int SureChecked = 2;
int SureBoxState = 2;
std::atomic<bool> OpRunning{false};

void setOperatorUi(OperatorUi *ui)
{
    g_ui = ui;
}

OperatorUi *operatorUi()
{
    return g_ui;
}

void ShowInfoBox(const QString &caption, const QString &message, int icon)
{
    if (!g_ui) {
        qWarning("information box without a user interface: %s", qUtf8Printable(message));
        return;
    }
    g_ui->infoBox(caption, message, icon);
}

int AskSure(const QString &caption, const QString &message, bool showCheckBox, const QString &checkCaption)
{
    // Reset first, so a missing interface or a Cancel leaves both at 2; without an interface
    // SureBoxState keeps its last value.
    SureResult = 2;
    SureChecked = 2;
    if (!g_ui) {
        qWarning("confirmation without a user interface, taken as Cancel: %s", qUtf8Printable(message));
        return SureResult;
    }
    SureRequest request;
    request.caption = caption;
    request.message = message;
    request.showCheckBox = showCheckBox;
    request.checkCaption = checkCaption;
    request.checkedAtStart = checkCaption.isEmpty();
    const SureAnswer answer = g_ui->sureBox(request);
    if (answer.ok) {
        SureResult = 1;
        if (showCheckBox && answer.checkedAtClose)
            SureChecked = 1;
    }
    SureBoxState = answer.checkedAtClose ? 1 : 2;
    return SureResult;
}

} // namespace core
