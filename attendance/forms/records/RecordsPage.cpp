/*
 * Builds the records tab: a query bar (department, person, record kind, terminal, dates) that
 * fills a read-only record grid, ribbon items that hold the export options, and commands to export
 * the grid's query to a file or import a record file. Search stores a query in the grid model, and
 * export can only run once that query exists. Export and import both go through runJob, which
 * posts work to a single background runner on its own database connection and drives a progress
 * window through the runner's percent and line signals. The export options are loaded from and
 * saved to the attendance ini file, and the language step and startup hooks refresh the page's
 * lists and people after it is built.
 */
#include "attendance/forms/records/RecordsPage.h"

#include "attendance/engine/StatisticsRun.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/records/RecordExportFile.h"
#include "attendance/records/RecordGridModel.h"
#include "attendance/records/RecordImport.h"
#include "core/database/DataModule.h"
#include "core/dialogs/DateRangeCheck.h"
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/forms/FileChooser.h"
#include "core/forms/HeaderFit.h"
#include "core/forms/MainFrame.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobContext.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/people/PersonPicker.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <memory>
#include <utility>

using core::GetLangText;

namespace attendance {

namespace {

// Each of the four defaults is replaced by its language text under E_RecordFlag.Items0..3, so the
// combo index is the record kind sent with the query.
QStringList recordKindTexts()
{
    static const char *const defaults[] = {"全部", "考勤", "门禁", "考勤和门禁"};
    QStringList texts;
    for (int i = 0; i < int(std::size(defaults)); ++i)
        texts << GetLangText(QStringLiteral("FrmMain"), QStringLiteral("E_RecordFlag.Items%1").arg(i),
                             QString::fromUtf8(defaults[i]));
    return texts;
}

// The order matters: the export format index 0..2 chooses both this text and the save dialog
// filter in exportRecords.
QStringList exportFormatTexts()
{
    return {core::resourceText("ExportFormat0", "文本文件(*.txt)"), core::resourceText("ExportFormat1", "CSV 文件(*.csv)"),
            core::resourceText("ExportFormat2", "Excel 文件(*.xlsx)")};
}

// One text per export field, in the order of the field bits; fieldMask gives bit k to row k.
QStringList fieldItemTexts()
{
    static const char *const defaults[] = {"考勤号", "人员编号", "姓名", "日期/时间", "机器号", "机器名称",
                                           "状态", "状态名称", "部门", "职务", "工作码"};
    QStringList texts;
    for (int k = 0; k < kExportFieldCount; ++k)
        texts << GetLangText(QStringLiteral("FrmMain"), QStringLiteral("E_Field.Items%1").arg(k),
                             QString::fromUtf8(defaults[k]));
    return texts;
}

// The separators as shown: the characters themselves, the tab and the blank by name. The settings
// keep the item's index.
QStringList separatorItemTexts()
{
    // Only entries 5 and 6 are given language texts; the others keep the characters from
    // exportSeparatorItems.
    QStringList texts = exportSeparatorItems();
    texts[5] = GetLangText(QStringLiteral("FrmMain"), QStringLiteral("E_Space.Items5"), QStringLiteral("制表符"));
    texts[6] = GetLangText(QStringLiteral("FrmMain"), QStringLiteral("E_Space.Items6"), QStringLiteral("空格"));
    return texts;
}

// The E_Field list: one checkable item per field; its value is the mask of the checked ones.
int fieldMask(const QComboBox *combo)
{
    // With any other model the loop does not run and the mask is 0, which exportRecords treats as
    // no field chosen. Example: rows 0 and 2 checked gives 1 | 4 = 5.
    const auto *model = qobject_cast<const QStandardItemModel *>(combo->model());
    int mask = 0;
    for (int k = 0; model && k < model->rowCount(); ++k)
        if (model->item(k)->checkState() == Qt::Checked)
            mask |= 1 << k;
    return mask;
}

// Reverses fieldMask: mask 5 checks rows 0 and 2 and unchecks every other row, so a saved value is
// restored exactly.
void setFieldMask(QComboBox *combo, int mask)
{
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    for (int k = 0; model && k < model->rowCount(); ++k)
        model->item(k)->setCheckState(mask & (1 << k) ? Qt::Checked : Qt::Unchecked);
}

// Owned by the frame widget through its QObject parent, so it lives as long as the window without
// any other owner.
class RecordsPage : public QObject {
public:
    RecordsPage(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, RecordsSeams seams)
        : QObject(window.frameWidget()), m_window(window), m_deptTrees(deptTrees), m_seams(std::move(seams)),
          m_model(new RecordGridModel(this))
    {
        // The bar and export items are filled before loadExportSettings runs, because that call
        // chooses indexes in these lists.
        prepareBar();
        prepareExportItems();
        QTableView *grid = window.recordsGrid();
        grid->setModel(m_model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Rows are 6 pixels taller than the grid font.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        const int widths[] = {80, 80, 100, 120, 70, 100, 70, 80, 100, 100, 80, 80, 100, 100, 80};
        // Starting widths for the first 15 columns; keepColumnsFitToContents then sizes them to
        // their contents.
        for (int c = 0; c < int(std::size(widths)); ++c)
            grid->setColumnWidth(c, widths[c]);
        core::keepColumnsFitToContents(grid);
        core::startupHooks().loadExportSettings = [this] { loadExportSettings(); };
        // The QPointer lets the hook do nothing if the page has already been destroyed.
        core::startupHooks().closeOperatorLists.push_back([page = QPointer<RecordsPage>(this)] {
            if (page)
                page->closeList();
        });
        // The runner reports 0..100; this maps it onto the progress window's scale. Example: 50
        // percent of 200 steps sets position 100. The qint64 keeps the product from overflowing
        // for large row counts.
        connect(&m_jobs, &core::JobRunner::progressPercent, this, [this](int percent) {
            if (m_run)
                m_run->setPosition(int(qint64(percent) * m_runSteps / 100));
        });
        connect(&m_jobs, &core::JobRunner::progressLine, this, [this](const QString &line) {
            if (m_run)
                m_run->line(line);
        });
        loadExportSettings();
        window.bindCommands({{cmd::S_Search, [this] { search(); }},
                             {cmd::S_Export, [this] { exportRecords(); }},
                             {cmd::S_ImportRecord, [this] { importRecords(); }}});
        // Export and clear-invalid stay off until a search returns rows.
        window.command(cmd::S_Export)->setEnabled(false);
        window.command(cmd::S_ClearInvalid)->setEnabled(false);
        // The page is made before the language is known: its lists take each language's texts.
        window.addLanguageStep([page = QPointer<RecordsPage>(this)] {
            if (page) {
                page->translateItems();
                core::fitColumnsToContents(page->m_window.recordsGrid());
            }
        });
    }

private:
    // The texts of the record kinds, export formats, fields and separators, and the person list's
    // "all" entry, in the current language; choices stay.
    void translateItems()
    {
        // Each loop stops at the shorter of the text list and the combo, and only the texts
        // change, so current indexes and checked fields are kept.
        const core::RecordsBar bar = m_window.recordsBar();
        const QStringList kinds = recordKindTexts();
        for (int i = 0; i < kinds.size() && i < bar.recordFlag->count(); ++i)
            bar.recordFlag->setItemText(i, kinds.at(i));
        // Item 0 of the person list is always the "all" entry; search reads index 0 as no single
        // person.
        if (bar.person->count() > 0)
            bar.person->setItemText(0, core::SelAll);
        const core::RecordExportItems items = m_window.recordExportItems();
        const QStringList formats = exportFormatTexts();
        for (int i = 0; i < formats.size() && i < items.format->count(); ++i)
            items.format->setItemText(i, formats.at(i));
        const QStringList fields = fieldItemTexts();
        for (int i = 0; i < fields.size() && i < items.fields->count(); ++i)
            items.fields->setItemText(i, fields.at(i));
        const QStringList separators = separatorItemTexts();
        for (int i = 0; i < separators.size() && i < items.separator->count(); ++i)
            items.separator->setItemText(i, separators.at(i));
    }

    void prepareBar()
    {
        const core::RecordsBar bar = m_window.recordsBar();
        const QStringList kinds = recordKindTexts();
        // Inserted by index so each item's position equals the record kind value.
        for (int i = 0; i < kinds.size(); ++i)
            bar.recordFlag->insertItem(i, kinds.at(i));
        bar.recordFlag->setCurrentIndex(0);
        // The terminal filter accepts only up to 9 digits; an empty field is allowed.
        bar.terminalNumber->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), bar.terminalNumber));
        // The department combo marks its chosen node in a property: every pick refills the people.
        personnel::onDeptNodeChosen(bar.department, this, [this] { fillPeople(); });
        fillPeople();
    }

    void prepareExportItems()
    {
        const core::RecordExportItems items = m_window.recordExportItems();
        items.format->clear();
        items.format->addItems(exportFormatTexts());
        // The checkable items need a QStandardItemModel, which fieldMask and setFieldMask cast
        // back to; the combo owns it.
        auto *fields = new QStandardItemModel(items.fields);
        for (const QString &text : fieldItemTexts()) {
            auto *item = new QStandardItem(text);
            item->setCheckable(true);
            fields->appendRow(item);
        }
        items.fields->setModel(fields);
        items.dateFormat->setEditable(true);
        items.dateFormat->clear();
        items.dateFormat->addItems({QStringLiteral("yyyy-mm-dd hh:mm:ss"), QStringLiteral("yyyy-m-d hh:mm:ss"),
                                    QStringLiteral("yy-mm-dd hh:mm:ss"), QStringLiteral("yyyymmddhhmmss")});
        // The ribbon gives its combos one width; the formats are longer and are shown whole.
        items.dateFormat->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The width never drops below what the ribbon gave, and grows to the longest format.
        items.dateFormat->setFixedWidth(std::max(items.dateFormat->width(), items.dateFormat->sizeHint().width()));
        items.separator->clear();
        items.separator->addItems(separatorItemTexts());
        // Up to two digits, so the user-id length is 0..99 or empty; the separator length takes at
        // most one digit.
        items.userIdLength->setMaxLength(2);
        items.userIdLength->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), items.userIdLength));
        items.separatorLength->setMaxLength(1);
        items.separatorLength->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]?")), items.separatorLength));
    }

    void loadExportSettings()
    {
        // Called both here and from the startup hook, so the page picks up settings loaded after
        // it was built.
        const ExportSettings s = LoadExportSettings(m_window.attIni());
        const core::RecordExportItems items = m_window.recordExportItems();
        items.format->setCurrentIndex(s.formatIndex);
        setFieldMask(items.fields, s.fieldsValue);
        items.dateFormat->setCurrentText(s.dateTimeFormat);
        items.userIdLength->setText(s.userIdLength);
        items.separator->setCurrentIndex(s.separatorIndex);
        items.separatorLength->setText(s.separatorLength);
    }

    ExportSettings exportSettings() const
    {
        const core::RecordExportItems items = m_window.recordExportItems();
        ExportSettings s;
        // currentIndex is -1 when nothing is chosen; clamping to 0 stores the first format or
        // separator instead.
        s.formatIndex = std::max(0, items.format->currentIndex());
        s.fieldsValue = fieldMask(items.fields);
        s.dateTimeFormat = items.dateFormat->currentText();
        s.userIdLength = items.userIdLength->text();
        s.separatorIndex = std::max(0, items.separator->currentIndex());
        s.separatorLength = items.separatorLength->text();
        return s;
    }

    QList<int> departmentList() const
    {
        // The chosen department node is narrowed to the operator's own department list.
        return departmentIds(comboDeptSelection(m_deptTrees.records(), m_window.recordsBar().department),
                             core::LoginUser.DeptList);
    }

    void fillPeople()
    {
        QComboBox *person = m_window.recordsBar().person;
        person->clear();
        // Without a database module, the list holds only the "all" entry.
        person->addItems(core::DM ? personnel::PersonPickerItems(core::DM->ADOConnection1(), departmentList())
                                  : QStringList{core::SelAll});
        // Index 0 selects all people in the chosen departments.
        person->setCurrentIndex(0);
    }

    // After a lock or re-login: no records of the operator before, the people of the new one.
    void closeList()
    {
        // Clearing the grid also removes its query, so export is refused until the next search.
        m_model->clear();
        m_window.command(cmd::S_Export)->setEnabled(false);
        m_window.command(cmd::S_ClearInvalid)->setEnabled(false);
        fillPeople();
    }

    void search()
    {
        if (!core::DM)
            return;
        const core::RecordsBar bar = m_window.recordsBar();
        RecordQueryRequest request;
        // A chosen person takes the place of the department filter; with "all", every department
        // in departmentList is queried.
        if (bar.person->currentIndex() > 0)
            request.personId = personnel::personIdOfItem(bar.person->currentText());
        else
            request.deptIds = departmentList();
        request.recordKind = bar.recordFlag->currentIndex();
        request.terminalNumber = bar.terminalNumber->text();
        request.from = bar.from->date();
        request.to = bar.to->date();
        // DateRangeInOrder is given the two dates; when it returns false, no query is built and
        // the grid and commands stay as they were.
        if (!core::DateRangeInOrder(request.from, request.to))
            return; // the records shown stay
        const auto query = buildRecordQuery(request);
        // When buildRecordQuery returns nothing, the grid is emptied, which leaves both commands
        // disabled below.
        if (query)
            m_model->setQuery(core::DM->ADOConnection1(), *query);
        else
            m_model->clear();
        const bool rows = m_model->rowCount() > 0;
        m_window.command(cmd::S_Export)->setEnabled(rows);
        // Clearing invalid records is offered only when rows came back for the invalid record
        // kind.
        m_window.command(cmd::S_ClearInvalid)->setEnabled(rows && request.recordKind == RecordKindInvalid);
    }

    // Ribbon, terminal list and device-group tree off while a record file is written or read.
    void setBusy(bool busy)
    {
        m_window.setRibbonEnabled(!busy);
        const core::TerminalListPanel panel = m_window.terminalListPanel();
        // Either panel widget may be missing, and each is checked on its own.
        if (panel.terminals)
            panel.terminals->setEnabled(!busy);
        if (panel.deviceGroups)
            panel.deviceGroups->setEnabled(!busy);
    }

    // Runs `work` on the page's runner over the job's own connection while the progress window
    // shows it (a position of `steps`); `done` gets the connection's error, empty when it opened,
    // on this thread. Stop in the window clears OpRunning, which the work reads between rows.
    void runJob(const QString &title, int steps, std::function<void(core::JobContext &, QSqlDatabase)> work,
                std::function<void(const QString &)> done)
    {
        setBusy(true);
        // m_run is set before the job is posted, because the progress signal handlers and
        // finishRun use it.
        m_run = std::make_unique<core::ProgressRun>(steps);
        m_runSteps = steps;
        m_run->caption(title);
        m_run->step(title);
        m_run->line(core::ProgressMemoLine(title, QStringLiteral("...")));
        // The worker records the connection error here; done reads it only after the job has
        // ended, so the two threads never touch it at once.
        auto error = std::make_shared<QString>(); // written on the worker, read once it has ended
        m_jobs.post(core::callJob(
                        [error, work = std::move(work)](core::JobContext &context) {
                            QSqlDatabase db = context.database();
                            // With no valid connection the work never runs, and done gets the
                            // stored database error.
                            if (!db.isValid()) {
                                *error = context.databaseError();
                                return;
                            }
                            work(context, db);
                        },
                        [this, error, done = std::move(done)](const core::JobEnd &end) {
                            // The runner's own error wins over the connection error. done runs
                            // before m_run is reset, so its finishRun call still has a window to
                            // write to.
                            done(end.error.isEmpty() ? *error : end.error);
                            m_run.reset();
                            setBusy(false);
                        }),
                    core::DM->connectionInfo());
    }

    // The result line and step, the bar full, and the window's Close offered.
    void finishRun(const QString &result, int position)
    {
        // Must be called from a done callback, while m_run is still set.
        m_run->setPosition(position);
        m_run->line(core::ProgressMemoLine(QString(), result));
        m_run->step(result);
        m_run->finish();
    }

    // True when the runner was asked to stop, or when the progress window's Stop has cleared
    // OpRunning.
    static bool stopped(const core::JobContext &context) { return context.stopRequested() || !core::OpRunning.load(); }

    void exportRecords()
    {
        const ExportSettings settings = exportSettings();
        // Checked first, so the operator gets the message even before any search or when no
        // database is open.
        if (settings.fieldsValue == 0) {
            core::ShowInfoBox(core::MsgCaption1,
                              GetLangText(QStringLiteral("Message"), QStringLiteral("Msg82"), QStringLiteral("请选择导出的字段！")), 1);
            m_window.recordExportItems().fields->setFocus();
            return;
        }
        // Export needs a searched query, a database module, and an idle runner; otherwise it
        // silently does nothing.
        if (!m_model->query() || !core::DM || m_jobs.isBusy())
            return;
        static const char *const filters[][2] = {{"Savedialog1.Filter1", "文本文件 (*.txt)|*.txt"},
                                                 {"Savedialog1.Filter2", "CSV文件 (*.csv)|*.csv"},
                                                 {"Savedialog1.Filter3", "Excel文件 (*.xlsx)|*.xlsx"}};
        // Keeps the index inside the three filters. Example: a stored index of 5 becomes 2, the
        // xlsx filter.
        const int format = std::clamp(settings.formatIndex, 0, 2);
        const QString path = core::askExportPath(m_window.frameWidget(), m_seams.chooseExportFile,
                                           core::resourceText(filters[format][0], filters[format][1]),
                                           exportExtension(format));
        if (path.isEmpty())
            return;

        // The row count is the progress scale. The query, settings and field texts are copied now,
        // so the worker reads no widgets.
        const int rows = m_model->rowCount();
        auto outcome = std::make_shared<ExportOutcome>();
        const RecordQuery query = *m_model->query();
        const QStringList items = fieldItemTexts();
        runJob(
            core::resourceText("ExportRecord", "导出考勤记录"), rows,
            [outcome, query, settings, items, path, rows](core::JobContext &context, QSqlDatabase db) {
                *outcome = ExportRecordsToFile(
                    db, query, settings, items, path,
                    {[&context, rows](int n) { context.progressPercent(rows > 0 ? int(qint64(n) * 100 / rows) : 0); },
                     [&context] { return stopped(context); }});
            },
            [this, outcome, settings, path, rows](const QString &error) {
                if (!error.isEmpty())
                    outcome->error = error;
                QString result;
                // The result is chosen in order: error first, then stop, then success with the
                // path.
                if (!outcome->error.isEmpty())
                    result = core::FormatLangText(core::resourceText("ExportRecordError", "导出考勤记录失败：%s"),
                                                  {outcome->error});
                else if (outcome->stopped)
                    result = core::resourceText("CommProcess3", "导出考勤记录被终止！");
                else
                    result = core::FormatLangText(core::resourceText("OutFile", "记录已成功导出到“ %s ”"), {path});
                finishRun(result, rows);
                // The settings are saved after every export, whether it failed, was stopped or
                // succeeded.
                if (!SaveExportSettings(m_window.attIni(), settings))
                    core::ShowInfoBox(core::MsgCaption1, core::SettingsNotSavedText(m_window.attIni().path()), 2);
                m_window.recordsGrid()->setEnabled(true);
            });
    }

    void importRecords()
    {
        if (!core::DM || m_jobs.isBusy())
            return;
        core::FileChoice choice;
        choice.parent = m_window.frameWidget();
        choice.filter = core::resourceText("Opendialog1.Filter1", "文本文档 (*.txt)|*.txt");
        const QString path = core::ChooseFile(choice);
        if (path.isEmpty())
            return;

        auto outcome = std::make_shared<ImportOutcome>();
        // The language texts are read here on the GUI thread and handed to the worker by value.
        const ImportTexts texts = currentImportTexts();
        // Refused lines reach the window's log as the job's progress lines.
        runJob(
            core::resourceText("ImportRecord", "导入考勤记录"), 100,
            [outcome, path, texts](core::JobContext &context, QSqlDatabase db) {
                *outcome = ImportRecordFile(db, path, texts,
                                            {[&context](const QString &line) { context.progressLine(line); },
                                             [&context](int n) { context.progressPercent(n % 100); },
                                             [&context] { return stopped(context); }});
            },
            [outcome, path, this](const QString &error) {
                if (!error.isEmpty())
                    outcome->error = error;
                QString result;
                if (!outcome->error.isEmpty()) {
                    result = core::FormatLangText(core::resourceText("ImportRecordError", "导入考勤记录失败：%s"),
                                                  {outcome->error});
                } else if (outcome->stopped) {
                    result = core::resourceText("CommProcess3", "导入考勤记录被终止");
                } else {
                    result = core::FormatLangText(
                        core::resourceText("ImportRecordProcess2", "考勤记录总数：%d ；导入成功：%d"),
                        {outcome->ImportTotal, outcome->ImportedCount});
                    // Only a completed import is written to the operation log.
                    core::AddOpLog(
                        core::FormatLangText(core::resourceText("WriteOpLog9", "由文件“ %s ”导入考勤记录"), {path}));
                }
                finishRun(result, 100);
            });
    }

    core::MainFrame &m_window;
    personnel::MainDeptTrees &m_deptTrees;
    RecordsSeams m_seams;
    RecordGridModel *m_model;
    std::unique_ptr<core::ProgressRun> m_run; // the progress window while a record file is written or read
    int m_runSteps = 0;
    // Declared last so it is destroyed first.
    core::JobRunner m_jobs{QStringLiteral("records-file")}; // last: its job ends before the page's members go
};

} // namespace

void InstallRecordsPage(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, RecordsSeams seams)
{
    new RecordsPage(window, deptTrees, std::move(seams));
}

} // namespace attendance
