#include "terminals/forms/TerminalCommands.h"

#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTreeWidget>

namespace terminals {

void InstallTerminalCommands(core::TFrmMain &window, TerminalDrivers &drivers, TerminalJobRunner &runner)
{
    using Right = core::TFrmMain::Right;
    const auto batchCommand = [&](const char *name, int code) {
        window.setCommandHandler(QLatin1String(name), [&drivers, code] { drivers.RunBatchCommand(code); }, Right::Governed);
    };
    batchCommand("S_ReadNewRec", batch::ReadNewRecords);
    batchCommand("S_ReadRec", batch::ReadAllRecords);
    batchCommand("S_SyncTime", batch::SyncTime);
    batchCommand("S_Init", batch::InitMachine);
    batchCommand("S_DelRec", batch::ClearRecords);

    // The record query reads the user id as typed; a start after the end does nothing.
    window.E_Uid3->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), window.E_Uid3));
    window.setCommandHandler(
        QStringLiteral("S_ReadRecord"),
        [&window, &drivers] {
            const QDate from = window.E_From3->date();
            const QDate to = window.E_To3->date();
            if (from > to)
                return;
            BatchInputs inputs;
            inputs.query = RecordQuery{window.E_Uid3->text(), from, to};
            drivers.RunBatchCommand(batch::QueryRecords, inputs);
        },
        Right::Governed);

    QObject::connect(&runner, &TerminalJobRunner::busyChanged, &window, [&window](bool busy) {
        for (QWidget *w : std::initializer_list<QWidget *>{window.dxRibbon1, window.cxGrid2, window.cxListView1,
                                                            window.cxTreeView1, window.cxTreeView2})
            if (w)
                w->setEnabled(!busy);
    });
}

} // namespace terminals
