// The screen audit reaches what an operator reaches: a fault planted on a real sub-tab that is not
// its page's first is found, in each language and after a switch at run time. Each case opens only
// the page's command; the plants are the test's own, on the wired program's real pages.

#include "AuditFindings.h"
#include "ScreenAudit.h"
#include "WiredProgram.h"

#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "support/forms/ComboValues.h"
#include "support/forms/ScreenWalker.h"
#include "support/forms/openers/ScreenOpeners.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace testsupport::screen;
using apptest::languageName;

const QString kMain = QStringLiteral("TFrmMain");

template <typename T> T *child(core::TFrmMain &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Runs a plant each time a page is shown (or only the first time), after the page's own work.
class OnShow : public QObject {
public:
    OnShow(QWidget *page, std::function<void()> plant, bool once)
        : QObject(page), m_plant(std::move(plant)), m_once(once)
    {
        page->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(0, this, m_plant);
            if (m_once)
                watched->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<void()> m_plant;
    bool m_once;
};

using Plant = std::function<void(core::TFrmMain &, Finding &expected)>;

struct PlantedReach {
    const char *name;
    Language language;
    bool afterSwitch;
    const char *command; // shows the page
    Plant atStart = {};
    Plant afterTheSwitch = {};
};

void PrintTo(const PlantedReach &c, std::ostream *out)
{
    *out << c.name;
}

// System > Attendance parameters, its second tab (overtime): a caption in the other language.
Plant overtimeCaption(const char *text)
{
    return [text](core::TFrmMain &window, Finding &expected) {
        auto *box = child<QCheckBox>(window, "C_Deduct");
        box->setText(QString::fromUtf8(text));
        expected = {kMain, QStringLiteral("C_Deduct"), box->text(), 'a'};
    };
}

// System > Scheduling > Shifts, the second tab: a day name of the design left in a day row.
void dayInChinese(core::TFrmMain &window, Finding &expected)
{
    auto *days = child<QTableWidget>(window, "B_List");
    new OnShow(
        child<QWidget>(window, "TabSheet28"), [days] { days->item(0, 0)->setText(QStringLiteral("第一天")); }, false);
    expected = {kMain, QStringLiteral("B_List"), QStringLiteral("第一天"), 'a'};
}

// The shifts tab with a label that takes the language of its first show: shown before the switch,
// it keeps the first language.
Plant firstShowText(const char *keptText)
{
    return [keptText](core::TFrmMain &window, Finding &expected) {
        QWidget *tab = child<QWidget>(window, "TabSheet28");
        auto *label = new QLabel(tab);
        label->setObjectName(QStringLiteral("PlantedLabel"));
        qobject_cast<QBoxLayout *>(tab->layout())->addWidget(label);
        // A page that sets a text on its first show and not at a switch.
        new OnShow(
            tab,
            [label] {
                label->setText(
                    core::GetLangText(QStringLiteral("Resource"), QStringLiteral("Date"), QStringLiteral("日期")));
            },
            true);
        expected = {kMain, QStringLiteral("PlantedLabel"), QString::fromUtf8(keptText), 'a'};
    };
}

// The shifts tab's cycle unit moved by the switch.
void unitMoved(core::TFrmMain &window, Finding &expected)
{
    auto *units = child<QComboBox>(window, "B_dw");
    const QString was = comboValue(units);
    units->setCurrentIndex((units->currentIndex() + 1) % units->count());
    expected = {kMain, QStringLiteral("B_dw"), was + QStringLiteral(" -> ") + comboValue(units), 'v'};
}

class ScreenAuditReach : public ::testing::TestWithParam<PlantedReach> {};

TEST_P(ScreenAuditReach, FindsThePlantedFault)
{
    const PlantedReach &c = GetParam();
    const Language started = c.afterSwitch ? apptest::otherLanguage(c.language) : c.language;
    apptest::WiredProgram program({.language = languageName(started)});
    ASSERT_TRUE(program.start());
    core::TFrmMain &window = program.window();
    Finding expected;
    if (c.atStart)
        c.atStart(window, expected);

    const QString command = QLatin1String(c.command);
    const ScreenOpener opener{command, [command](ScreenVisit &visit) {
                                  QAction *action = visit.window().command(command);
                                  visit.open(command, [&visit, action] { clickCommand(visit.window(), action); });
                              }};
    std::function<void()> switched;
    if (c.afterTheSwitch)
        switched = [&] { c.afterTheSwitch(window, expected); };
    apptest::ScreenAuditor auditor(program, c.language);
    apptest::runScreenAudit(
        program, {.language = c.language, .openers = {opener}, .afterSwitch = c.afterSwitch, .switched = switched},
        auditor);

    ASSERT_FALSE(expected.form.isEmpty()) << "nothing planted";
    QStringList found;
    for (const Finding &finding : auditor.findings())
        found << findingLine(finding);
    EXPECT_EQ(auditor.findings().count(expected), 1U)
        << "not found: " << qPrintable(findingLine(expected)) << "\nfound:\n"
        << qPrintable(found.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(
    Program, ScreenAuditReach,
    ::testing::Values(PlantedReach{"ChineseOnALaterTabInEnglish", Language::English, false, "S_AttPara",
                                   overtimeCaption("上班加班扣除休息时间")},
                      PlantedReach{"EnglishOnALaterTabInChinese", Language::Chinese, false, "S_AttPara",
                                   overtimeCaption("Deduct rest time")},
                      PlantedReach{"ChineseOnALaterTabAfterASwitch",
                                   Language::English,
                                   true,
                                   "S_AttPara",
                                   {},
                                   overtimeCaption("上班加班扣除休息时间")},
                      PlantedReach{"ChineseCellOnTheShiftsTab", Language::English, false, "S_ClassSet", dayInChinese},
                      PlantedReach{"FirstLanguageKeptOnTheShiftsTabAfterASwitchToEnglish", Language::English, true,
                                   "S_ClassSet", firstShowText("日期")},
                      PlantedReach{"FirstLanguageKeptOnTheShiftsTabAfterASwitchToChinese", Language::Chinese, true,
                                   "S_ClassSet", firstShowText("Date")},
                      PlantedReach{
                          "UnitMovedOnTheShiftsTabBySwitch", Language::English, true, "S_ClassSet", {}, unitMoved}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
