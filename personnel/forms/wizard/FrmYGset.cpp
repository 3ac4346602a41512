/*
 * Builds the employees step of the setup wizard: four hint labels, a button that copies the blank
 * template of the wizard's language out of ACMode, a button that reads a chosen sheet, and a label
 * for the import result. The read runs as a job on a runner made at the first import and kept for
 * the step's life. Its completion callback hands the rows to importRows, which stores them through
 * the wizard's database connection. Next is gated by stepResult().CanNext: btn1Click clears it
 * before a file is chosen, and only the callback paths or importRows set it again.
 */
#include "personnel/forms/wizard/FrmYGset.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/FileChooser.h"
#include "core/forms/NamedWidgets.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleSheetRead.h"
#include "personnel/wizard/WizardDatabase.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace personnel {

namespace {

using core::named;

// Makes a named, word-wrapped label from UTF-8 text; the parent is passed so the label is owned by
// the step.
QLabel *hint(const char *name, const char *text, QWidget *parent)
{
    auto *label = named<QLabel>(name, parent);
    label->setText(QString::fromUtf8(text));
    label->setWordWrap(true);
    return label;
}

} // namespace

TFrmYGset::TFrmYGset(QWidget *parent, QString language) : TFrmGuideMode(parent, "FrmYGset"), m_language(std::move(language))
{
    setWindowTitle(QStringLiteral("_员工"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint("lbl1", "1、请点击下面的第一个按钮获取标准的员工信息模版", this));
    layout->addWidget(hint("lbl2", "2、请在标准的员工信息模版中填写员工信息", this));
    layout->addWidget(hint("lbl3", "3、点击下面第二个按钮，选择填写好员工信息的文档上传的软件", this));
    layout->addWidget(hint("lbl4", "4、如暂不填写员工信息，可直接点击“下一步”跳过该向导，进入软件后可手动添加", this));
    img2 = named<QPushButton>("img2", this);
    img2->setText(QStringLiteral("1.获取标准员工模板"));
    img1 = named<QPushButton>("img1", this);
    img1->setText(QStringLiteral("2.上传已填员工信息"));
    layout->addWidget(img2);
    layout->addWidget(img1);
    lbl12 = named<QLabel>("lbl12", this);
    lbl12->setProperty("Tag", 1); // the import's own result, not a caption
    lbl12->setWordWrap(true);
    lbl12->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lbl12, 1);
    connect(img2, &QPushButton::clicked, this, &TFrmYGset::img2Click);
    connect(img1, &QPushButton::clicked, this, &TFrmYGset::btn1Click);
}

TFrmYGset::~TFrmYGset() = default;

// False before the first import, because the runner is only created then.
bool TFrmYGset::isReading() const
{
    return m_reader && m_reader->isBusy();
}

void TFrmYGset::PrepareStep()
{
    // Next is allowed on arrival, so the step can be passed without importing anything.
    stepResult().CanNext = true;
}

void TFrmYGset::img2Click()
{
    core::FileChoice choice;
    choice.parent = this;
    choice.filter = QStringLiteral("*.xlsx|*.xlsx");
    choice.save = true;
    choice.title = img2->text();
    QString target = core::ChooseFile(choice);
    if (target.isEmpty())
        return;
    // A name typed without the extension gets it, e.g. "staff" becomes "staff.xlsx"; "staff.XLSX"
    // is kept as typed because the check ignores case.
    if (!target.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        target += QLatin1String(".xlsx");
    const QString source = platform::appFile(QStringLiteral("ACMode/") + m_language + QStringLiteral(".xlsx"));
    // QFile::copy never replaces a file: saving over an existing one fails.
    if (QFile::copy(source, target)) {
        m_savedTemplate = target;
        core::ShowInfoBox(core::infoCaption(),
                          core::FormatLangText(core::messageText("Msg240", "成功保存到%s"), {target}), 1);
    } else {
        core::ShowInfoBox(core::infoCaption(), core::messageText("Msg241", "保存失败"), 1);
    }
}

void TFrmYGset::btn1Click()
{
    // From here Next is refused with Msg235 as its message; cancelling the file dialog below gives
    // Next back.
    stepResult().CanNext = false;
    stepResult().Message = core::messageText("Msg235", "正在导入员工数据");
    core::FileChoice choice;
    choice.parent = this;
    choice.filter = core::GetLangText("Resource", "Opendialog1.Filter3", "Excel 文件 (*.xlsx *.xls)|*.xlsx;*.xls");
    const QString path = core::ChooseFile(choice);
    if (path.isEmpty()) {
        stepResult().CanNext = true;
        return;
    }
    // The runner and its progress window are made once and reused by later imports. The window is
    // built over the runner, so the runner comes first; being declared later, the window is also
    // destroyed first.
    if (!m_reader) {
        m_reader = std::make_unique<core::JobRunner>(QStringLiteral("wizard-reader"));
        m_readerWindow = std::make_unique<core::JobProgressWindow>(*m_reader);
    }
    PeopleSheetTexts texts = PeopleSheetTexts::current();
    texts.title = core::messageText("Msg235", "正在导入员工数据");
    const QString caption = texts.title;
    // The callback has three outcomes: rows to import; a failed read, whose cause is shown while
    // Next stays refused; or a stopped read, which only gives Next back.
    auto read = std::make_unique<PeopleSheetReadJob>(path, peopleSheetLimits(0), std::move(texts), [this](PeopleSheetRead &sheet) {
        // Re-enabled before any outcome, so another sheet can be tried after a failure or a stop.
        img1->setEnabled(true);
        if (sheet.rows)
            importRows(*sheet.rows);
        else if (!sheet.stopped)
            core::ShowInfoBox(core::infoCaption(), sheet.cause, 2); // Next stays refused with Msg235
        else
            stepResult().CanNext = true;
    });
    // Disabled while the read runs so a second import cannot be posted; if the window refuses the
    // job, it is enabled again at once.
    img1->setEnabled(false);
    if (!m_readerWindow->post(caption, std::move(read)))
        img1->setEnabled(true);
}

void TFrmYGset::importRows(const platform::spreadsheet::SheetRows &rows)
{
    PeopleImportOptions options;
    options.newPeopleOnly = true;
    const QString importing = core::messageText("Msg243", "%d行员工正在导入;");
    // Progress callback: after 10 rows read the label shows 12, i.e. rowsRead + 2. repaint draws
    // it immediately, because the import runs on this thread. Returning true lets the import
    // continue.
    const PeopleImportResult result = importPeopleSheet(WizardDatabase(), rows, options, [this, &importing](int rowsRead) {
        lbl12->setText(core::FormatLangText(importing, {rowsRead + 2}));
        lbl12->repaint();
        return true;
    });
    // The summary counts are followed by one line per listed problem (sheet row, userid, cause),
    // then one line for the problems that were not listed one by one.
    QString text = core::FormatLangText(core::messageText("Msg242", "导入结果:%d个员工成功导入,%d个员工信息有误!"),
                                        {result.imported, result.problemCount()});
    const QString rowText = core::GetLangText("Resource", "ImportUserRowError", "第 %d 行（%s）未导入：%s");
    for (const ImportRowProblem &p : result.problems)
        text += QLatin1Char('\n') + core::FormatLangText(rowText, {p.sheetRow, p.userid, p.cause});
    if (result.unlistedProblems > 0)
        text += QLatin1Char('\n')
            + core::FormatLangText(
                    core::GetLangText("Resource", "ImportMoreProblems", "另有 %d 行未导入（未逐一列出）"),
                    {result.unlistedProblems});
    lbl12->setText(text);
    // Next is allowed whatever the result, while the errors stay readable in the label.
    stepResult().CanNext = true;
}

} // namespace personnel
