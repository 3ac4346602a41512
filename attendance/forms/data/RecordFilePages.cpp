/*
 * Builds two maintenance pages. The text-export page writes punch records to a chosen text file,
 * either the records not exported before or those after a date. It runs the export on a worker
 * with its own database connection while a progress window and a gauge follow shared counters, and
 * it disables the ribbon and the page for the run and enables them again before the result is
 * shown. The cleanup page deletes data before a cutoff date in four reported steps, after a cutoff
 * check and a confirmation, then logs the cutoff. Both pages take DataPagesSeams for the export
 * file chooser and for today's date.
 */
#include "attendance/exceptions/DataCleanup.h"
#include "attendance/exceptions/RecordTextExport.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/data/DataPageParts.h"
#include "attendance/forms/data/RecordFilePages.h"
#include "core/forms/FileChooser.h"
#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/database/OffThread.h"
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/forms/MainFrame.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/SectionTexts.h"
#include "core/logs/OpLog.h"
#include "platform/Clock.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <atomic>

namespace attendance {

namespace {

using namespace datapage;

class TextExportPage : public QWidget {
public:
    TextExportPage(core::MainFrame &window, DataPagesSeams seams) : m_window(window), m_seams(std::move(seams))
    {
        setObjectName(QStringLiteral("TextExportPage"));
        auto *box = core::named<QGroupBox>("DataGroupBox34", this);
        box->setTitle(caption("DataGroupBox34", "导出条件"));
        RB5 = core::named<QRadioButton>("RB5", box);
        RB5->setText(caption("RB5", "未导出过的记录"));
        RB6 = core::named<QRadioButton>("RB6", box);
        RB6->setText(caption("RB6", "从"));
        auto *group = new QButtonGroup(this);
        group->addButton(RB5);
        group->addButton(RB6);
        // Unexported records is the default mode.
        RB5->setChecked(true);
        E_Date = datePicker("E_Date", box);
        Button10 = core::named<QPushButton>("Button10", this);
        Button10->setText(caption("Button10", "导出"));
        Gauge1 = core::named<QProgressBar>("Gauge1", this);
        Label118 = core::named<QLabel>("Label118", this);
        auto *boxLayout = new QGridLayout(box);
        boxLayout->addWidget(RB5, 0, 0, 1, 3);
        boxLayout->addWidget(RB6, 1, 0);
        boxLayout->addWidget(E_Date, 1, 1);
        boxLayout->addWidget(fieldLabel("DataLabel117", "之后的记录", E_Date, box), 1, 2);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(Button10);
        layout->addWidget(Gauge1);
        layout->addWidget(Label118);
        layout->addStretch();
        // Changing the date selects the "from" mode.
        connect(E_Date, &QDateEdit::dateChanged, this, [this] { RB6->setChecked(true); });
        connect(Button10, &QPushButton::clicked, this, [this] { Button10Click(); });
    }

private:
    void Button10Click()
    {
        if (!connected())
            return;
        // An empty path, such as from a cancelled choice, ends here.
        const QString path = core::askExportPath(this, m_seams.chooseExportFile,
                                           core::resourceText("Savedialog1.Filter1", "文本文件 (*.txt)|*.txt"), QStringLiteral(".txt"));
        if (path.isEmpty())
            return;
        // The flag chooses unexported records; the date matters only in the other mode.
        const TextExportSelection selection{RB5->isChecked(), E_Date->date()};
        // Atomics because the worker writes them while the progress callback reads them.
        std::atomic<int> written = 0, total = 0;
        TextExportOutcome outcome;
        // A copy: the worker opens its own connection from it while this thread keeps serving events.
        const core::DbConnectionInfo info = core::DM->connectionInfo(); // NOLINT(performance-unnecessary-copy-initialization)
        // The ribbon and the page rest while the worker writes; Stop in the progress window ends it
        // before anything is marked.
        m_window.setRibbonEnabled(false);
        setEnabled(false);
        const QString title = core::resourceText("ExportRecord", "导出考勤记录");
        // The progress window counts in percent, hence 100.
        core::ProgressRun run(100);
        run.caption(title);
        run.step(title);
        core::runOffThread(
            QStringLiteral("text-export"),
            [&] {
                // The worker opens its own connection; if it fails to open, its error text goes
                // into outcome and the worker returns.
                core::ThreadDatabase db(info);
                if (!db.isOpen()) {
                    outcome.error = db.error();
                    return;
                }
                // The first callback stores n records written out of all; the second asks the
                // export to stop once core::OpRunning is false.
                outcome = ExportRecordText(db.database(), selection, path,
                                           {[&](int n, int all) {
                                                written = n;
                                                total = all;
                                            },
                                            [] { return !core::OpRunning.load(); }});
            },
            [&] {
                showCount(written, total);
                // Percent for the progress window: 250 of 1000 gives 25; with no total yet it
                // stays at 0.
                run.setPosition(total > 0 ? written * 100 / total : 0);
                run.stopRequested();
            });
        // Final counts and a full bar once the worker is done, whatever the result.
        showCount(written, total);
        run.setPosition(100);
        run.finish();
        // Enabled again before any message box, in the reverse order of disabling.
        setEnabled(true);
        m_window.setRibbonEnabled(true);
        switch (outcome.result) {
        case TextExportOutcome::Result::Written:
            // The record query's export starts again from the next query that finds punches.
            if (m_window.hasCommand(cmd::S_Export))
                m_window.command(cmd::S_Export)->setEnabled(false);
            core::ShowInfoBox(core::MsgCaption1, core::FormatLangText(core::resourceText("OutFile", "记录已成功导出到“ %s ”"), {path}), 1);
            return;
        case TextExportOutcome::Result::NoRecord:
            // NoRecord is shown at level 0, success and stop at level 1, and errors at level 2.
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("NoRecord", "没有找到适合的考勤记录"), 0);
            return;
        case TextExportOutcome::Result::Stopped:
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("CommProcess3", "导出考勤记录被终止！"), 1);
            return;
        default:
            core::ShowInfoBox(core::MsgCaption1,
                              core::FormatLangText(core::resourceText("ExportRecordError", "导出考勤记录失败：%s"), {outcome.error}), 2);
            return;
        }
    }

    void showCount(int written, int total)
    {
        // A zero total would make the range 0..0, which QProgressBar draws as busy; max(total, 1)
        // keeps a plain bar. The label shows written/total, e.g. 250/1000.
        Gauge1->setRange(0, std::max(total, 1));
        Gauge1->setValue(written);
        Label118->setText(QStringLiteral("%1/%2").arg(written).arg(total));
    }

    core::MainFrame &m_window;
    DataPagesSeams m_seams;
    QRadioButton *RB5, *RB6;
    QDateEdit *E_Date;
    QPushButton *Button10;
    QProgressBar *Gauge1;
    QLabel *Label118;
};

class CleanupPage : public QWidget {
public:
    explicit CleanupPage(DataPagesSeams seams) : m_seams(std::move(seams))
    {
        setObjectName(QStringLiteral("CleanupPage"));
        auto *box = core::named<QGroupBox>("DataGroupBox35", this);
        box->setTitle(caption("DataGroupBox35", "清除条件"));
        EDate4 = datePicker("EDate4", box);
        // The cutoff defaults to yesterday, counted from the seam's today or the clock's.
        EDate4->setDate(today().addDays(-1));
        S_Clean = core::named<QPushButton>("S_Clean", this);
        S_Clean->setText(caption("S_Clean", "清除"));
        Label119 = core::named<QLabel>("Label119", this);
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->addWidget(fieldLabel("DataLabel120", "选择要清除数据的截止日期：", EDate4, box));
        boxLayout->addWidget(EDate4);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(box);
        layout->addWidget(S_Clean);
        layout->addWidget(Label119);
        layout->addStretch();
        connect(S_Clean, &QPushButton::clicked, this, [this] { S_CleanClick(); });
    }

private:
    // When the seam is set, its today is used instead of the clock.
    QDate today() const { return m_seams.today ? m_seams.today() : platform::Clock::now().date(); }

    void S_CleanClick()
    {
        if (!connected())
            return;
        // CleanupCutoffAllowed decides from today and the cutoff; a refused cutoff only shows the
        // hint.
        if (!CleanupCutoffAllowed(today(), EDate4->date())) {
            core::ShowInfoBox(core::MsgCaption1, core::resourceText("ClearData", "只能清除一个月以前的数据，请重新选择截止日期！"), 1);
            return;
        }
        if (core::AskSure(core::MsgCaption2,
                          core::resourceText("ClearHint", "清除过期数据将删除指定日期以前的考勤记录，排班信息以及管理员操作日志，\r\n确定要清除吗？"))
            != 1)
            return;
        static const char *const steps[][2] = {{"ClearRecProcess1", "正在清除过期的考勤记录……"},
                                               {"ClearRecProcess2", "正在清除过期的考勤记录修改日志……"},
                                               {"ClearRecProcess3", "正在清除过期的员工排班记录……"},
                                               {"ClearRecProcess4", "正在清除过期的管理员操作日志……"}};
        // CleanUpBefore reports steps 1 to 4, each mapped to steps[step - 1]; the label is
        // repainted at once because the cleanup runs inside this call.
        const QString error = CleanUpBefore(database(), EDate4->date(), [this](int step) {
            Label119->setText(core::resourceText(steps[step - 1][0], steps[step - 1][1]));
            Label119->repaint();
        });
        // On failure the step text is cleared and no log entry is written.
        if (!error.isEmpty()) {
            Label119->clear();
            core::ShowInfoBox(core::MsgCaption1, core::FormatLangText(core::resourceText("ClearDataError", "清除过期数据失败：%s"), {error}), 2);
            return;
        }
        Label119->setText(core::resourceText("ClearRecProcess5", "清除过期数据完成！"));
        // The cutoff goes into the operation log formatted as yyyy-MM-dd.
        const QString day = EDate4->date().toString(QStringLiteral("yyyy-MM-dd"));
        core::AddOpLog(core::FormatLangText(core::resourceText("WriteOPLog12", "清除 “ %s ” 之前的数据"), {day}));
    }

    DataPagesSeams m_seams;
    QDateEdit *EDate4;
    QPushButton *S_Clean;
    QLabel *Label119;
};

} // namespace

QWidget *makeTextExportPage(core::MainFrame &window, const DataPagesSeams &seams)
{
    // The seams are copied into the page.
    return new TextExportPage(window, seams);
}

QWidget *makeCleanupPage(const DataPagesSeams &seams)
{
    return new CleanupPage(seams);
}

} // namespace attendance
