#include "core/forms/FrmMain.h"

namespace core {

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Palvenora Roririzu"));
    resize(1028, 742);
    setMinimumSize(1000, 742);
}

} // namespace core
