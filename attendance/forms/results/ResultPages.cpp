/*
 * Builds and runs the three attendance result pages: punch records, shifts, and leave. They work
 * over the CalcTables memory tables, with filters, cell colours, punch treatment, shift
 * correction, the person list, saving and reloading. A single ResultPages object, parented to the
 * frame widget and found again by its object name, owns the widgets and binds the save and select
 * commands. prepareResultCommands records, then disables, the result commands and output buttons
 * before a run or reload. Afterwards either finishCommands enables them and calls resultsReplaced
 * on the new tables, or ResultCommandStates::restore puts the recorded states back. Save and
 * reload are posted as jobs to the long-work window, and the ribbon stays disabled until their
 * callback runs.
 */
#include "attendance/forms/results/ResultPages.h"

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/CivilTime.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatRunRequest.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/results/AnalysisPageWidgets.h"
#include "attendance/results/PunchTreatment.h"
#include "attendance/results/ResultColours.h"
#include "attendance/results/ResultFilters.h"
#include "attendance/results/ResultReload.h"
#include "attendance/results/ResultSave.h"
#include "attendance/results/ShiftNormal.h"
#include "core/database/DataModule.h"
#include "core/dialogs/DateRangeCheck.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/people/PersonPicker.h"
#include "platform/memtable/MemTableModel.h"
#include "terminals/params/StatusDisplay.h"
#include "terminals/params/StatusList.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace attendance {

namespace {

// The export and print buttons of the four analysis pages.
const char *const kOutputButtons[] = {"Button19", "Button20", "Button29", "Button41",
                                      "Button44", "Button45", "Button48", "Button49"};

// The pages, their widgets and what they do. A child of the frame's widget.
class ResultPages : public QObject {
public:
    ResultPages(core::MainFrame &window, core::JobProgressWindow &jobs, CalcTables &tables,
                personnel::MainDeptTrees *deptTrees, GridLayouts *gridLayouts)
        : QObject(window.frameWidget()), m_window(window), m_jobs(jobs), m_tables(tables), m_deptTrees(deptTrees),
          m_gridLayouts(gridLayouts)
    {
        // of() finds this object again by this name among the frame widget's direct children.
        setObjectName(QStringLiteral("ResultPages"));
        buildRecordPage();
        buildSchedulePage();
        buildLeavePage();
        window.bindCommands({{cmd::S_SaveResult, [this] { saveResults(); }}, {cmd::S_Select, [this] { reload(); }}});
        // Saving starts disabled; finishCommands enables it once a run or reload has filled the
        // tables.
        window.command(cmd::S_SaveResult)->setEnabled(false);
        setOutputButtonsEnabled(false);
        // The department combo marks its chosen node in a property: every pick refills the people.
        personnel::onDeptNodeChosen(window.statisticsBar().department, this, [this] { fillPeople(); });
        // The first fill happens here, so the person combo is usable before any department is
        // picked.
        fillPeople();
        // The hook list can outlive this object; the QPointer makes a destroyed page object a
        // no-op instead of a dangling call.
        core::startupHooks().closeOperatorLists.push_back([pages = QPointer<ResultPages>(this)] {
            if (pages)
                pages->closeResults();
        });
        // The grids are made before the language is known: their headers follow each language.
        window.addLanguageStep([pages = QPointer<ResultPages>(this)] {
            if (pages)
                pages->translateGrids();
        });
    }

    static ResultPages *of(const core::MainFrame &window)
    {
        // Returns null when InstallResultPages has not run for this window, so each caller checks
        // before use.
        return window.frameWidget()->findChild<ResultPages *>(QStringLiteral("ResultPages"), Qt::FindDirectChildrenOnly);
    }

    void setOutputButtonsEnabled(bool enabled)
    {
        // Each button is looked up by name over the whole frame widget, and a name with no button
        // is simply skipped.
        for (const char *name : kOutputButtons)
            if (auto *button = m_window.frameWidget()->findChild<QPushButton *>(QString::fromLatin1(name)))
                button->setEnabled(enabled);
    }

    void translateGrids()
    {
        captionAnalysisGrid(m_records, 1);
        captionAnalysisGrid(m_shifts, 2);
        captionAnalysisGrid(m_leave, 3);
        // The status menu is renamed too, because its texts come from the language-dependent
        // StatusDisplayText.
        nameStatusItems();
        QComboBox *person = m_window.statisticsBar().person;
        if (person->count() > 0) // the "all" entry; the people keep their names
            person->setItemText(0, core::SelAll);
    }

    // After a lock or re-login: the results of the operator before are gone, with the commands
    // that print, export or save them, until the next run or reload; the people are the new one's.
    void closeResults()
    {
        // A run or reload still going fills tables of its own; begun under the logon before, it drops
        // them at its end.
        m_tables.define();
        // Passing false keeps the monthly reports off. The recorded states are dropped, so nothing
        // brings back the commands of the previous operator.
        prepareResultCommands(m_window, false);
        // Clears the colour cache and the kept shifts and reapplies both filters over the emptied
        // tables.
        resultsReplaced();
        fillPeople();
    }

    // A leave grid shown again reads the leave-class colours again: they may have been changed on
    // the settings page or at another workstation meanwhile.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the shift and leave grids have this filter installed. Clearing the cache makes
        // leaveColour fetch each class colour again on the next paint.
        if (event->type() == QEvent::Show && (watched == m_shifts || watched == m_leave))
            m_leaveColours.clear();
        // The event is passed on unchanged, so the grids still show normally.
        return QObject::eventFilter(watched, event);
    }

    void resultsReplaced()
    {
        m_leaveColours.clear();
        m_keptShifts.clear();
        // The filters run after m_keptShifts is cleared, so shifts kept visible by an earlier
        // correction drop out if they no longer match.
        applyRecordFilter();
        applyScheduleFilter();
        updateShiftNormalButton();
    }

private:
    // --- building

    void buildRecordPage()
    {
        auto *page = new QWidget;
        m_records = makeAnalysisGrid(1, &m_tables.MemRecord2);
        m_records->setColumnHidden(10, true); // the verify-mode code
        styleRecordGrid();
        QVBoxLayout *panel = pageWithGrid(page, m_records);
        QGroupBox *filters = sideGroup(panel, "cxGroupBox1", "过滤记录");
        m_checkIn = filterBox(filters, "CheckBox8", "上班记录");
        m_checkOut = filterBox(filters, "CheckBox9", "下班记录");
        m_otherStatus = filterBox(filters, "CheckBox10", "其他状态记录");
        m_normal = filterBox(filters, "CheckBox11", "正常记录");
        m_abnormal = filterBox(filters, "CheckBox12", "异常记录");
        // Each box is paired with its RecordBox, so a click tells keepOneChecked which box
        // changed.
        const std::pair<QCheckBox *, RecordBox> boxes[] = {{m_checkIn, RecordBox::CheckIn},
                                                           {m_checkOut, RecordBox::CheckOut},
                                                           {m_otherStatus, RecordBox::OtherStatus},
                                                           {m_normal, RecordBox::Normal},
                                                           {m_abnormal, RecordBox::Abnormal}};
        for (const auto &[box, which] : boxes)
            connect(box, &QCheckBox::clicked, this, [this, which = which] { recordBoxClicked(which); });

        QGroupBox *fix = sideGroup(panel, "cxGroupBox2", "修正记录");
        // The menu is parented to the records grid. Its texts are refreshed each time it opens,
        // because status names can change between openings.
        m_statusMenu = statusMenu(m_records);
        connect(m_statusMenu, &QMenu::aboutToShow, this, [this] { nameStatusItems(); });
        nameStatusItems();
        for (QAction *item : m_statusMenu->actions())
            connect(item, &QAction::triggered, this, [this, item] { setPlan(item->data().toInt()); });
        connect(sideButton(fix, "Button13", "修改考勤状态为"), &QPushButton::clicked, this, [this] {
            // The menu opens only over a selection; setPlan still asks for confirmation with the
            // count.
            if (!selectedLsh().empty())
                m_statusMenu->popup(QCursor::pos());
        });
        // Delete and cancel use the fixed plan codes instead of a status number; Button16 carries
        // out whatever plans the selected rows hold.
        connect(sideButton(fix, "Button14", "删除选择的记录"), &QPushButton::clicked, this, [this] { setPlan(kPlanDelete); });
        connect(sideButton(fix, "Button15", "取消本记录的处理"), &QPushButton::clicked, this, [this] { setPlan(kPlanNone); });
        connect(sideButton(fix, "Button16", "执行处理方法"), &QPushButton::clicked, this, [this] { executePlans(); });

        // Layout index 0 is records, 1 shifts, 2 leave. The export and preview buttons here are in
        // kOutputButtons, so they are switched on and off with the results.
        outputGroup(panel, "cxGroupBox3", {"Button17", "Button18", "Button19", "Button20"}, 0, m_records);
        panel->addStretch(1);
        m_window.registerPage({core::PageSlot::Results, 0, page, {}, {}});
    }

    void buildSchedulePage()
    {
        auto *page = new QWidget;
        m_shifts = makeAnalysisGrid(2, &m_tables.MemUClass);
        // The shift grid is watched for Show because its Memo column is coloured by leave class.
        m_shifts->installEventFilter(this);
        styleScheduleGrid();
        QVBoxLayout *panel = pageWithGrid(page, m_shifts);
        QGroupBox *filters = sideGroup(panel, "cxGroupBox4", "过滤记录");
        static const std::pair<const char *, const char *> boxes[] = {
            {"CheckBox13", "正常记录"}, {"CheckBox14", "迟到记录"},   {"CheckBox15", "早退记录"},
            {"CheckBox16", "加班记录"}, {"CheckBox17", "旷工记录"},   {"CheckBox18", "请假记录"},
            {"CheckBox19", "未签到记录"}, {"CheckBox20", "未签退记录"}};
        // The box order is the order applyScheduleFilter hands to scheduleFilter, so the entries
        // in boxes must stay in step with ScheduleFilterBoxes.
        for (std::size_t i = 0; i < m_scheduleBoxes.size(); ++i) {
            m_scheduleBoxes[i] = filterBox(filters, boxes[i].first, boxes[i].second);
            connect(m_scheduleBoxes[i], &QCheckBox::clicked, this, [this] {
                // A filter click drops the kept rows, so corrected shifts that no longer match the
                // boxes disappear.
                m_keptShifts.clear();
                applyScheduleFilter();
            });
        }
        QGroupBox *fix = sideGroup(panel, "cxGroupBox5", "修正记录");
        m_shiftNormal = sideButton(fix, "Button21", "修改为正常考勤");
        // Starts disabled; updateShiftNormalButton turns it on only for a single selected row that
        // canSetShiftNormal accepts.
        m_shiftNormal->setEnabled(false);
        connect(m_shiftNormal, &QPushButton::clicked, this, [this] { makeShiftNormal(); });
        connect(m_shifts->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { updateShiftNormalButton(); });
        connect(m_shifts->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this] { updateShiftNormalButton(); });
        // The button state is re-evaluated after each model reset too, since new results or a
        // refilter change which row is selected.
        connect(m_shifts->model(), &QAbstractItemModel::modelReset, this, [this] { updateShiftNormalButton(); });

        outputGroup(panel, "cxGroupBox6", {"Button23", "Button24", "Button29", "Button41"}, 1, m_shifts);
        panel->addStretch(1);
        m_window.registerPage({core::PageSlot::Results, 1, page, {}, {}});
    }

    void buildLeavePage()
    {
        auto *page = new QWidget;
        m_leave = makeAnalysisGrid(3, &m_tables.MemAbnor);
        m_leave->installEventFilter(this);
        styleLeaveGrid();
        QVBoxLayout *panel = pageWithGrid(page, m_leave);
        outputGroup(panel, "cxGroupBox7", {"Button42", "Button43", "Button44", "Button45"}, 2, m_leave);
        panel->addStretch(1);
        m_window.registerPage({core::PageSlot::Results, 2, page, {}, {}});
    }

    // The group "管理记录": the column buttons (handed with `grid`, the layout's `gridIndex`, to the grid
    // layouts), export and preview.
    void outputGroup(QVBoxLayout *panel, const char *name, std::array<const char *, 4> buttons, int gridIndex,
                     QTableView *grid)
    {
        // The column chooser and show-all buttons are wired only when a GridLayouts exists. Export
        // and preview trigger the frame's own commands, so those commands' enabled states and
        // checks apply.
        QGroupBox *group = sideGroup(panel, name, "管理记录");
        QPushButton *chooser = sideButton(group, buttons[0], "数据列");
        QPushButton *showAll = sideButton(group, buttons[1], "显示全部数据列");
        if (m_gridLayouts)
            m_gridLayouts->addGrid(gridIndex, grid, chooser, showAll);
        connect(sideButton(group, buttons[2], "导出数据"), &QPushButton::clicked, this,
                [this] { m_window.command(cmd::S_ExportData)->trigger(); });
        connect(sideButton(group, buttons[3], "打印预览"), &QPushButton::clicked, this,
                [this] { m_window.command(cmd::R_CurrentReport)->trigger(); });
    }

    // --- colours

    static platform::MemTableModel *modelOf(QTableView *grid)
    {
        // Valid only for grids from makeAnalysisGrid, whose model is a MemTableModel.
        return static_cast<platform::MemTableModel *>(grid->model());
    }

    void styleRecordGrid()
    {
        const auto &table = m_tables.MemRecord2;
        const int plan = table.fieldIndex(QStringLiteral("Disposeplan"));
        const int error = table.fieldIndex(QStringLiteral("Errorshow"));
        // Status names show in the current language; the rows keep the stored ones.
        const int status = table.fieldIndex(QStringLiteral("Utypename"));
        // Changes only what is displayed: plan and status cells show translated names, while
        // filters, saving and the style below read the stored values.
        modelOf(m_records)->setDisplayText([plan, status](int field, const QVariant &value) {
            return field == plan || field == status ? QVariant(terminals::StatusDisplayText(value.toString())) : value;
        });
        // The table is captured by reference, so each call reads the current row. Only non-empty
        // plan and error cells get colours; every other cell returns an empty value and keeps the
        // default look.
        modelOf(m_records)->setCellStyle([&table, plan, error](int row, int field, int role) -> QVariant {
            const QString text = table.value(row, field).toString();
            if (text.isEmpty() || (field != plan && field != error))
                return {};
            if (role == Qt::ForegroundRole)
                return QColor(Qt::black);
            // Plan cells are grey whatever plan they hold.
            if (field == plan)
                return QColor(192, 192, 192);
            // The texts of the language shown now: rows of an earlier run keep theirs.
            const auto brush =
                errorShowColour(text, currentErrorTexts(), QApplication::palette().color(QPalette::ToolTipBase));
            return brush ? QVariant(*brush) : QVariant();
        });
    }

    void styleScheduleGrid()
    {
        const auto &table = m_tables.MemUClass;
        auto field = [&](const char *name) { return table.fieldIndex(QString::fromLatin1(name)); };
        // Four schedule time columns are painted yellow, the two A-prefixed time fields aqua, and
        // Memo by leave class.
        const QSet<int> yellow{field("Timename"), field("Ontime2"), field("Offtime2"), field("ShiftTime")};
        const QSet<int> aqua{field("Aontime2"), field("AOfftime2")};
        const int memo = field("Memo");
        modelOf(m_shifts)->setCellStyle([this, yellow, aqua, memo](int row, int f, int role) -> QVariant {
            if (!yellow.contains(f) && !aqua.contains(f) && f != memo)
                return {};
            if (role == Qt::ForegroundRole)
                return QColor(Qt::black);
            if (yellow.contains(f))
                return QColor(255, 255, 0);
            if (aqua.contains(f))
                return QColor(0, 255, 255);
            // A Memo cell takes the colour of the leave class named in its text, through the
            // shared cache.
            return leaveColour(m_tables.MemUClass.value(row, f).toString());
        });
    }

    void styleLeaveGrid()
    {
        const int abnorshow = m_tables.MemAbnor.fieldIndex(QStringLiteral("Abnorshow"));
        // Only the Abnorshow column is styled; its colour comes from the leave class it names,
        // like Memo on the shift grid.
        modelOf(m_leave)->setCellStyle([this, abnorshow](int row, int f, int role) -> QVariant {
            if (f != abnorshow)
                return {};
            if (role == Qt::ForegroundRole)
                return QColor(Qt::black);
            return leaveColour(m_tables.MemAbnor.value(row, f).toString());
        });
    }

    QColor leaveColour(const QString &name)
    {
        // Looks the name up through m_leaveColours on the main connection; the cache is emptied
        // when a grid is shown again and when results are replaced.
        return m_leaveColours.colour(core::DM->ADOConnection1(), name);
    }

    // --- filters

    RecordFilterBoxes recordBoxes() const
    {
        // The five boxes in the fixed order RecordFilterBoxes expects.
        return {m_checkIn->isChecked(), m_checkOut->isChecked(), m_otherStatus->isChecked(), m_normal->isChecked(),
                m_abnormal->isChecked()};
    }

    void recordBoxClicked(RecordBox which)
    {
        // All five boxes are rewritten from keepOneChecked's result before filtering, so the boxes
        // shown may differ from what the user just clicked.
        const RecordFilterBoxes b = keepOneChecked(recordBoxes(), which);
        m_checkIn->setChecked(b.checkIn);
        m_checkOut->setChecked(b.checkOut);
        m_otherStatus->setChecked(b.otherStatus);
        m_normal->setChecked(b.normal);
        m_abnormal->setChecked(b.abnormal);
        applyRecordFilter();
    }

    void applyRecordFilter()
    {
        auto &table = m_tables.MemRecord2;
        // Only the first current error text is given to recordFilter. When it returns no
        // predicate, the table's filter is cleared and every row shows.
        if (auto predicate = recordFilter(recordBoxes(), currentErrorTexts()[0]))
            table.setFilter(QStringLiteral("RecordFilter"), std::move(*predicate));
        else
            table.clearFilter();
    }

    void applyScheduleFilter()
    {
        ScheduleFilterBoxes boxes;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            boxes[i] = m_scheduleBoxes[i]->isChecked();
        auto &table = m_tables.MemUClass;
        // The kept shifts are copied into the predicate, so rows corrected since the last box
        // click stay visible even if they no longer match.
        if (auto predicate = scheduleFilter(boxes))
            table.setFilter(QStringLiteral("ScheduleFilter"),
                            [predicate = std::move(*predicate), kept = m_keptShifts](const TMemUClassRow &r) {
                                return predicate(r) || kept.contains(r.Lsh);
                            });
        else
            table.clearFilter();
    }

    // --- treatment of punches

    void nameStatusItems()
    {
        // An item whose status text is just its own number is hidden; for example, status 7 with
        // the text "7" has no name of its own.
        for (QAction *item : m_statusMenu->actions()) {
            const int k = item->data().toInt();
            const QString name = terminals::StatusList[std::size_t(k)].StatusText;
            item->setVisible(name != QString::number(k));
            item->setText(terminals::StatusDisplayText(name));
        }
    }

    std::vector<qint64> selectedLsh() const
    {
        std::vector<qint64> lsh;
        const auto &table = m_tables.MemRecord2;
        // Rows at or past the table's row count are skipped. The selection is turned into Lsh
        // numbers so it can be found again by reselect.
        for (const QModelIndex &index : m_records->selectionModel()->selectedRows())
            if (index.row() < table.rowCount())
                lsh.push_back(table.row(index.row()).Lsh);
        return lsh;
    }

    bool confirmSelection(std::size_t count)
    {
        // With no selection it returns false without asking anything.
        if (count == 0)
            return false;
        const QString question = core::FormatLangText(
            core::resourceText("Information9", "你选择了 %d 条记录，\r\n确定要继续吗？"), {int(count)});
        // Only the answer 1 from AskSure counts as yes.
        return core::AskSure(core::confirmCaption(), question) == 1;
    }

    void setPlan(int code)
    {
        const auto lsh = selectedLsh();
        if (!confirmSelection(lsh.size()))
            return;
        setDisposePlan(m_tables.MemRecord2, lsh, code, TreatmentTexts::current());
        reselect(lsh); // the plan is written, the selection stays for carrying it out
    }

    void reselect(const std::vector<qint64> &lsh)
    {
        const auto &table = m_tables.MemRecord2;
        QItemSelection selection;
        // Rows are matched by Lsh rather than by their old row numbers.
        for (int row = 0; row < table.rowCount(); ++row)
            if (std::find(lsh.begin(), lsh.end(), table.row(row).Lsh) != lsh.end())
                selection.select(m_records->model()->index(row, 0), m_records->model()->index(row, 0));
        m_records->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    void executePlans()
    {
        const auto lsh = selectedLsh();
        if (!confirmSelection(lsh.size()))
            return;
        // The wait cursor covers only the database work and is restored before any message box
        // appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TreatmentOutcome outcome =
            executeDisposePlans(core::DM->ADOConnection1(), m_tables.MemRecord2, lsh, TreatmentTexts::current());
        QApplication::restoreOverrideCursor();
        // The selection is cleared after carrying out the plans, unlike setPlan, which keeps it.
        m_records->clearSelection();
        // An error message takes precedence over a count of records that could not be found.
        if (!outcome.error.isEmpty())
            core::ShowInfoBox(core::infoCaption(),
                              core::FormatLangText(core::resourceText("TreatPunchFailed", "处理考勤记录时出错：%s"), {outcome.error}), 2);
        else if (outcome.notFound > 0)
            core::ShowInfoBox(core::infoCaption(),
                              core::FormatLangText(core::resourceText("TreatPunchNotFound", "有 %d 条记录在原始记录中找不到，未处理。"),
                                                   {outcome.notFound}),
                              1);
    }

    // --- making a shift normal

    std::optional<int> singleShiftRow() const
    {
        const auto rows = m_shifts->selectionModel()->selectedRows();
        // Exactly one selected row that lies inside the table, or nothing.
        if (rows.size() != 1 || rows.front().row() >= m_tables.MemUClass.rowCount())
            return std::nullopt;
        return rows.front().row();
    }

    void updateShiftNormalButton()
    {
        const auto row = singleShiftRow();
        m_shiftNormal->setEnabled(row && canSetShiftNormal(m_tables.MemUClass.row(*row)));
    }

    void makeShiftNormal()
    {
        updateShiftNormalButton(); // a second click on a row made normal does nothing
        const auto row = singleShiftRow();
        if (!row || !m_shiftNormal->isEnabled())
            return;
        if (core::AskSure(core::confirmCaption(),
                          core::GetLangText(QStringLiteral("Message"), QStringLiteral("Information6"), QStringLiteral("Sure?")))
            != 1)
            return;
        std::vector<HolidayRow> holidays;
        // A day text that cannot be parsed leaves the holiday list empty.
        if (const auto day = parseDayText(m_tables.MemUClass.row(*row).UDate)) {
            try {
                SqlAttendanceRepository repository(core::DM->ADOConnection1());
                // Reads holidays from 366 days before the shift's day up to that day; a database
                // failure is swallowed below.
                holidays = repository.holidays(*day - 366, *day);
            } catch (const std::exception &) {
                // Without the holidays the day counts by the weekly rest days alone.
            }
        }
        // Lsh is read before SetShiftNormal so the row can be found again after refiltering moves
        // it.
        const qint64 lsh = m_tables.MemUClass.row(*row).Lsh;
        SetShiftNormal(m_tables.MemUClass, *row, m_tables.MemStat, ShiftNormalParams::current(std::move(holidays)));
        // The row stays in the grid, selected, until the filters are applied again.
        m_keptShifts.insert(lsh);
        // Refilters only when a filter is on; since lsh is now in the kept set, the corrected row
        // stays visible whether or not it still matches.
        if (m_tables.MemUClass.filtered())
            applyScheduleFilter();
        // Selecting the row again drives the selection handlers, which re-evaluate the button.
        for (int at = 0; at < m_tables.MemUClass.rowCount(); ++at)
            if (m_tables.MemUClass.row(at).Lsh == lsh)
                m_shifts->selectRow(at);
        updateShiftNormalButton();
    }

    // --- the person list

    void fillPeople()
    {
        QComboBox *person = m_window.statisticsBar().person;
        const DeptSelection selection = statisticsDeptSelection(m_deptTrees, m_window);
        person->clear();
        // Without a data module only the "all" entry is offered; otherwise the people come from
        // the chosen departments, limited to the login user's department list.
        person->addItems(core::DM ? personnel::PersonPickerItems(core::DM->ADOConnection1(),
                                                                 departmentIds(selection, core::LoginUser.DeptList))
                                  : QStringList{core::SelAll});
        // Index 0 is the "all" entry that translateGrids renames.
        person->setCurrentIndex(0);
    }

    // --- saving

    void saveResults()
    {
        // Ignored without a message while there is no data module, a job is running, or another
        // operation is in progress.
        if (!core::DM || m_jobs.runner().isBusy() || core::OpRunning)
            return;
        if (core::AskSure(core::confirmCaption(), core::resourceText("AskSaveResult", "确定要保存当前的考勤统计结果吗？")) != 1)
            return;
        if (!core::DM->connected()) {
            core::ShowInfoBox(core::infoCaption(), dbFailureText(core::DM->lastError()), 2);
            return;
        }
        // The review filters stay off after a save: every row is saved and shown.
        m_tables.MemRecord2.clearFilter();
        m_tables.MemUClass.clearFilter();
        m_tables.MemAbnor.clearFilter();
        // The full, unfiltered row sets of the three tables go to the job together.
        SavedResults rows{m_tables.MemRecord2.allRows().toVector(), m_tables.MemUClass.allRows().toVector(),
                          m_tables.MemAbnor.allRows().toVector()};
        const core::StatisticsBar bar = m_window.statisticsBar();
        const QDate from = bar.from->date(), to = bar.to->date();
        SaveTexts texts = SaveTexts::load();
        // The log line is built now from the bar's dates, so changing the dates while the save
        // runs does not alter it.
        const QString logLine = saveLogLine(texts.opLog, from, to);
        // The callback re-enables the ribbon in every case. Only a completed save is logged and
        // only a failed one is reported; any other outcome is silent.
        auto job = std::make_unique<ResultSaveJob>(std::move(rows), std::move(texts), [this, logLine](const SaveReport &r) {
            m_window.setRibbonEnabled(true);
            if (r.outcome == SaveOutcome::Completed)
                core::AddOpLog(logLine);
            else if (r.outcome == SaveOutcome::Failed)
                core::ShowInfoBox(core::infoCaption(),
                                  core::FormatLangText(core::resourceText("SaveResultFailed", "保存考勤统计结果失败：%s"), {r.error}), 2);
        });
        m_window.setRibbonEnabled(false);
        // If the job is refused, the ribbon is re-enabled right here.
        if (!m_jobs.post(core::resourceText("SaveResult", "保存考勤统计结果"), std::move(job), core::DM->connectionInfo()))
            m_window.setRibbonEnabled(true);
    }

    // --- reloading saved results

    void reload()
    {
        if (!core::DM || m_jobs.runner().isBusy() || core::OpRunning)
            return;
        const core::StatisticsBar bar = m_window.statisticsBar();
        StatRunRequest request;
        request.from = bar.from->date();
        request.to = bar.to->date();
        request.personId = chosenPersonId(bar.person->currentIndex(), bar.person->currentText());
        request.departmentIds = departmentIds(statisticsDeptSelection(m_deptTrees, m_window), core::LoginUser.DeptList);
        // An out-of-order range, or one that validRange rejects, ends the reload before anything
        // changes.
        if (!core::DateRangeInOrder(request.from, request.to) || !request.validRange())
            return;
        if (core::AskSure(core::confirmCaption(), core::resourceText("AskSearchResult", "确定要查询考勤统计结果吗？")) != 1)
            return;
        if (!core::DM->connected()) {
            core::ShowInfoBox(core::infoCaption(), dbFailureText(core::DM->lastError()), 2);
            return;
        }
        // The records page is shown before the job starts.
        m_window.showPage(core::PageSlot::Results, 0);
        // As before a run: a range of more than 30 days fills no month datasets.
        const ResultCommandStates before =
            prepareResultCommands(m_window, !isLongRange(dayFromDate(request.from), dayFromDate(request.to)));
        // The snapshot is taken at the moment of posting, before any setting can change while the
        // job runs.
        StatRunSnapshot snapshot = StatRunSnapshot::take();
        auto job = std::make_unique<ResultReloadJob>(
            request, std::move(snapshot),
            [this, before, logon = core::MainState.Logons](const ReloadResult &result, ResultTableSet &tables) {
                // Rows read for the operator logged on before "Log on again" are nobody's to see.
                if (core::MainState.Logons != logon)
                    m_window.setRibbonEnabled(true);
                else
                    reloadEnded(result, tables, before);
            });
        m_window.setRibbonEnabled(false);
        // A refused post re-enables the ribbon and puts back the command states that
        // prepareResultCommands recorded.
        if (!m_jobs.post(core::resourceText("SearchResult", "考勤结果查询"), std::move(job), core::DM->connectionInfo())) {
            m_window.setRibbonEnabled(true);
            before.restore();
        }
    }

    void reloadEnded(const ReloadResult &result, ResultTableSet &tables, const ResultCommandStates &before)
    {
        // result.columns marks that tables were built. They are handed into m_tables, the
        // statistics columns are shown, grid layout 1 is loaded, and finishCommands enables the
        // commands and calls resultsReplaced.
        if (result.columns) {
            tables.handOver(ResultTables::of(m_tables));
            showStatisticsColumns(m_window);
            if (m_gridLayouts)
                m_gridLayouts->load(1);
            finishCommands(m_window);
        } else {
            before.restore(); // nobody chosen, or a failure before the tables: the old results stay usable
        }
        m_window.setRibbonEnabled(true);
        // Only one message is shown: no people first, then a failure, then any reload notes.
        if (result.outcome == StatisticsRun::Outcome::NoPeople)
            core::ShowInfoBox(core::infoCaption(), core::resourceText("NoUser", "选择的部门没有员工"), 1);
        else if (result.outcome == StatisticsRun::Outcome::Failed)
            core::ShowInfoBox(core::infoCaption(), result.failure, 2);
        else if (const QString notes = reloadNotesText(result.notes); !notes.isEmpty())
            core::ShowInfoBox(core::infoCaption(), notes, 1);
    }

    core::MainFrame &m_window;
    core::JobProgressWindow &m_jobs;
    CalcTables &m_tables;
    // May be null; it is passed as is to statisticsDeptSelection.
    personnel::MainDeptTrees *m_deptTrees;
    // May be null; each use checks it first.
    GridLayouts *m_gridLayouts;
    QTableView *m_records = nullptr, *m_shifts = nullptr, *m_leave = nullptr;
    QCheckBox *m_checkIn = nullptr, *m_checkOut = nullptr, *m_otherStatus = nullptr, *m_normal = nullptr,
              *m_abnormal = nullptr;
    // Filled in the order of the schedule box table in buildSchedulePage.
    std::array<QCheckBox *, 8> m_scheduleBoxes{};
    QSet<qint64> m_keptShifts; // shifts made normal: shown whatever the filter, until it is applied again
    QMenu *m_statusMenu = nullptr;
    QPushButton *m_shiftNormal = nullptr;
    // A cache of leave-class colours, emptied on Show of a watched grid and on resultsReplaced.
    LeaveClassColours m_leaveColours;
};

} // namespace

void InstallResultPages(core::MainFrame &window, core::JobProgressWindow &jobs, CalcTables &tables,
                        personnel::MainDeptTrees *deptTrees, GridLayouts *gridLayouts)
{
    // The object is owned by the frame widget through its QObject parent; the pointer is not kept.
    new ResultPages(window, jobs, tables, deptTrees, gridLayouts);
}

void ResultCommandStates::restore() const
{
    // Each entry sets one action or button back to its recorded state; entries whose object has
    // since been destroyed are skipped through their QPointer.
    for (const auto &restoreOne : m_restore)
        restoreOne();
}

// States are recorded before anything is disabled, so restore() brings back exactly what was
// enabled before this call.
ResultCommandStates prepareResultCommands(core::MainFrame &window, bool monthDatasets)
{
    ResultCommandStates states;
    auto keep = [&](QAction *action) {
        states.m_restore.push_back([action = QPointer<QAction>(action), enabled = action->isEnabled()] {
            if (action)
                action->setEnabled(enabled);
        });
    };
    for (const QString &name : {cmd::S_Report, cmd::S_ExportData, cmd::S_SaveResult})
        keep(window.command(name));
    // The three report commands are recorded only where the frame has them.
    for (const char *name : {"R_DayReport", "R_DayReport2", "R_HourReport"})
        if (window.hasCommand(QString::fromLatin1(name)))
            keep(window.command(QString::fromLatin1(name)));
    for (const char *name : kOutputButtons)
        if (auto *button = window.frameWidget()->findChild<QPushButton *>(QString::fromLatin1(name)))
            states.m_restore.push_back([button = QPointer<QPushButton>(button), enabled = button->isEnabled()] {
                if (button)
                    button->setEnabled(enabled);
            });

    // Monthly reports are set after their states were recorded. For example, a 45-day reload
    // passes false and they go off, while restore brings back whatever state they had before.
    setMonthlyReportsEnabled(window, monthDatasets);
    for (const QString &name : {cmd::S_Report, cmd::S_ExportData, cmd::S_SaveResult})
        window.command(name)->setEnabled(false);
    // Output buttons are disabled only through the page object; without it they keep their state.
    if (ResultPages *pages = ResultPages::of(window))
        pages->setOutputButtonsEnabled(false);
    return states;
}

void setMonthlyReportsEnabled(core::MainFrame &window, bool enabled)
{
    // Commands the frame lacks are skipped.
    for (const char *name : {"R_DayReport", "R_DayReport2", "R_HourReport"})
        if (window.hasCommand(QString::fromLatin1(name)))
            window.command(QString::fromLatin1(name))->setEnabled(enabled);
}

void finishCommands(core::MainFrame &window)
{
    // The monthly reports are left as prepareResultCommands set them; only save, export, report
    // and the output buttons are enabled here.
    for (const QString &name : {cmd::S_Report, cmd::S_ExportData, cmd::S_SaveResult})
        window.command(name)->setEnabled(true);
    if (ResultPages *pages = ResultPages::of(window)) {
        pages->setOutputButtonsEnabled(true);
        // Reapplies filters and resets caches now that the tables hold the new results.
        pages->resultsReplaced();
    }
}

} // namespace attendance
