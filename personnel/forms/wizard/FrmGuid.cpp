/*
 * Runs the setup wizard's frame: a progress bar over seven step pictures and names, a stacked page
 * area and Back/Next buttons. Pages come from the factory on their first visit and are cached in
 * m_made; every visit rebinds them to the shared m_result and calls PrepareStep. A move between
 * steps goes through AnimateSteps, which disables the buttons, starts the StepBar and either lets
 * the 1-ms timer tick it or finishes it at once. Reaching a step calls AnimateSteps(0) to restore
 * the buttons and colours, and running past the last step accepts the dialog.
 */
#include "personnel/forms/wizard/FrmGuid.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/NamedWidgets.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsNotSaved.h"
#include "personnel/forms/wizard/FrmGuideMode.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace personnel {

namespace {

using core::named;

// The 6-pixel bar spans 62 to 68, and a 26-pixel picture starting at 52 spans 52 to 78, so the bar
// crosses each picture's centre at 65.
constexpr int kBarTop = 62;
constexpr int kPictureTop = 52;
constexpr int kPictureSize = 26;
constexpr int kLabelWidth = 70;
constexpr QRgb kAheadColour = 0xD4D4D4; // labels of steps still ahead
constexpr QRgb kDoneColour = 0x7C90A8;  // labels of steps done and of the current one

// The two looks of a step picture: ahead (img8) and done or current (img9).
QPixmap stepPicture(bool done)
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(done ? QColor(kDoneColour) : QColor(kAheadColour), 3));
    painter.setBrush(done ? QColor(0x4A90E2) : QColor(Qt::white));
    // The 2-pixel inset keeps the outer half of the 3-pixel pen inside the 26-pixel pixmap.
    painter.drawEllipse(QRectF(2, 2, kPictureSize - 4, kPictureSize - 4));
    return pixmap;
}

QLabel *picture(const char *name, QWidget *parent, const QPixmap &pixmap)
{
    auto *label = named<QLabel>(name, parent);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

TFrmGuid::TFrmGuid(PageFactory pages, QWidget *parent)
    : TCaptionDialog(parent, QStringLiteral("FrmGuid"), QStringLiteral("软件向导"), QSize(777, 555), true),
      m_pages(std::move(pages))
{
    img7 = named<QLabel>("img7", this);
    // img7 is the full grey track. lbl1 is the blue fill, which starts zero wide and is widened by
    // showBar to the StepBar's current width.
    img7->setGeometry(34, kBarTop, StepBar::kTrackWidth, 6);
    img7->setStyleSheet(QStringLiteral("background-color: #D4D4D4"));
    lbl1 = named<QLabel>("lbl1", this);
    lbl1->setGeometry(StepBar::kBarLeft, kBarTop, 0, 6);
    lbl1->setStyleSheet(QStringLiteral("background-color: #4A90E2"));
    for (QLabel *shape : {img7, lbl1})
        shape->setProperty("Tag", 1); // drawn shapes, no texts

    static const char *const pictureNames[] = {"img11", "img12", "img13", "img14", "img15", "img16", "img17"};
    static const char *const labelNames[] = {"lbl3", "lbl4", "lbl5", "lbl6", "lbl7", "lbl8", "lbl9"};
    static const char *const labelTexts[] = {"公司", "数据库", "部门", "员工", "考勤", "排班", "设备"};
    for (int i = 0; i < StepBar::kSteps; ++i) {
        const int left = StepBar::kPictureLefts[size_t(i)];
        // Every picture starts in its "ahead" look; AnimateSteps(0) later repaints them from the
        // bar's state.
        m_pictures[size_t(i)] = picture(pictureNames[i], this, stepPicture(false));
        m_pictures[size_t(i)]->setGeometry(left, kPictureTop, kPictureSize, kPictureSize);
        m_labels[size_t(i)] = named<QLabel>(labelNames[i], this);
        m_labels[size_t(i)]->setText(QString::fromUtf8(labelTexts[i]));
        m_labels[size_t(i)]->setAlignment(Qt::AlignHCenter);
        // A 70-pixel label is centred under its picture: left + 13 - 35 puts it 22 pixels left of
        // the picture, 4 pixels below it.
        m_labels[size_t(i)]->setGeometry(left + kPictureSize / 2 - kLabelWidth / 2, kPictureTop + kPictureSize + 4, kLabelWidth, 20);
    }

    pnl3 = named<QWidget>("pnl3", this);
    pnl3->setGeometry(38, 110, 700, 400);
    pnl2 = named<QStackedWidget>("pnl2", pnl3);
    pnl2->setGeometry(0, 0, 700, 400);

    btn3 = named<QPushButton>("btn3", this);
    btn3->setText(QStringLiteral("上一步"));
    btn3->setGeometry(540, 518, 90, 28);
    btn1 = named<QPushButton>("btn1", this);
    btn1->setText(QStringLiteral("下一步"));
    btn1->setGeometry(645, 518, 90, 28);
    connect(btn1, &QPushButton::clicked, this, &TFrmGuid::btn1Click);
    connect(btn3, &QPushButton::clicked, this, &TFrmGuid::btn3Click);

    tmr1 = new QTimer(this);
    // Each timeout advances the bar one tick, so the move's length in ticks sets how long it runs.
    tmr1->setInterval(1);
    connect(tmr1, &QTimer::timeout, this, &TFrmGuid::tmr1Timer);
}

TFrmGuid::~TFrmGuid() = default;

TFrmGuideMode *TFrmGuid::currentPage() const
{
    return qobject_cast<TFrmGuideMode *>(pnl2->currentWidget());
}

void TFrmGuid::FormShow()
{
    // m_started makes the reset and the opening move happen only on the first showing.
    if (m_started) {
        showStepCaptions(); // a change of language while open: the texts are in, the steps stay
        return;
    }
    m_started = true;
    m_panelStep = 0;
    for (QLabel *p : m_pictures)
        p->setPixmap(stepPicture(false));
    ShowStep(1);
    showStepCaptions();
    AnimateSteps(2); // the bar runs from its start to the first picture
}

void TFrmGuid::showStepCaptions()
{
    // On the last step the button ends the wizard.
    btn1->setText(m_bar.currentStep() == StepBar::kSteps ? core::GetLangText("FrmGuid", "btnFinish.Caption", "完成")
                                                         : core::GetLangText("FrmGuid", "btn1.Caption", "下一步"));
    // Each step's name as wide as its text (the current one is bold), centred under its picture.
    for (int i = 0; i < StepBar::kSteps; ++i) {
        QLabel *label = m_labels[size_t(i)];
        // The label is at least 70 wide and grows to its text, so bold or translated names are not
        // clipped. A 90-wide label is placed 45 pixels left of its picture's centre.
        const int width = std::max(kLabelWidth, label->sizeHint().width());
        const int centre = StepBar::kPictureLefts[size_t(i)] + kPictureSize / 2;
        label->setGeometry(centre - width / 2, label->y(), width, std::max(label->height(), label->sizeHint().height()));
    }
}

void TFrmGuid::ShowStep(int step)
{
    // Any step outside 2 to 7 shows page 1. For example, ShowStep(8) after Next on step 7 shows
    // the company page.
    const int page = step >= 2 && step <= StepBar::kSteps ? step : 1;
    if (m_beforeStep)
        m_beforeStep(page);
    TFrmGuideMode *shown = nullptr;
    // A page already made is reused. If the factory returns null, nothing changes and the current
    // page stays unbound and unprepared.
    if (auto it = m_made.find(page); it != m_made.end()) {
        shown = it->second;
    } else if (m_pages) {
        shown = m_pages(page, pnl2);
        if (shown) {
            pnl2->addWidget(shown);
            m_made[page] = shown;
        }
    }
    if (!shown)
        return;
    pnl2->setCurrentWidget(shown);
    // Binding clears the shared result before PrepareStep, so flags and messages left by the
    // previous page never reach this one.
    shown->BindStepResult(m_result);
    shown->PrepareStep();
}

void TFrmGuid::AnimateSteps(int speed)
{
    if (speed != 0) {
        // When animated, the page area collapses to 0 high and grows by m_panelStep each tick.
        // With a 400-high panel and 30 ticks that is 13 pixels a tick. The final AnimateSteps(0)
        // restores the full height, so the 10 pixels lost to the division still appear.
        pnl2->resize(pnl2->width(), m_animated ? 0 : pnl3->height());
        m_panelStep = pnl3->height() / m_bar.ticksToNext(speed);
        btn1->setEnabled(false);
        btn3->setEnabled(false);
    } else {
        btn1->setEnabled(true);
        // Back stays off on the first step.
        btn3->setEnabled(m_bar.currentStep() != 1);
        pnl2->resize(pnl2->width(), pnl3->height());
    }
    for (int i = 1; i <= StepBar::kSteps; ++i) {
        QLabel *label = m_labels[size_t(i - 1)];
        if (speed == 0) {
            QPalette palette = label->palette();
            // Steps after the current one are grey; the current and earlier ones take the done
            // colour, and only the current one is bold.
            palette.setColor(QPalette::WindowText, QColor(i > m_bar.currentStep() ? kAheadColour : kDoneColour));
            label->setPalette(palette);
            QFont font = label->font();
            font.setBold(i == m_bar.currentStep());
            label->setFont(font);
            m_pictures[size_t(i - 1)]->setPixmap(stepPicture(m_bar.stepDone(i)));
        } else if (speed < 0 && i == m_bar.currentStep()) {
            m_pictures[size_t(i - 1)]->setPixmap(stepPicture(false)); // the step being left
        }
    }
    m_bar.start(speed);
    if (speed == 0) {
        showStepCaptions();
        return;
    }
    if (m_animated) {
        tmr1->start();
        return;
    }
    // No animation: the move ends now, as its last tick would end it.
    const StepBar::Tick end = m_bar.finish();
    showBar();
    if (end == StepBar::Tick::Reached)
        AnimateSteps(0);
    else if (end == StepBar::Tick::Finished)
        accept();
}

void TFrmGuid::showBar()
{
    lbl1->resize(m_bar.barWidth(), lbl1->height());
}

void TFrmGuid::tmr1Timer()
{
    const StepBar::Tick tick = m_bar.tick();
    showBar();
    if (tick == StepBar::Tick::Moving) {
        // The growth is clamped so the page area never exceeds its panel.
        pnl2->resize(pnl2->width(), std::min(pnl3->height(), pnl2->height() + m_panelStep));
        return;
    }
    // The timer stops before AnimateSteps(0) or accept, so no tick runs after the move has ended.
    tmr1->stop();
    if (tick == StepBar::Tick::Reached)
        AnimateSteps(0);
    else if (tick == StepBar::Tick::Finished)
        accept(); // past the last step: the wizard is done
}

void TFrmGuid::btn1Click()
{
    TFrmGuideMode *page = currentPage();
    // Clicks during a move are ignored, and the page may veto leaving before ApplyStep stores
    // anything.
    if (!page || m_bar.moving() || !page->LeaveStep())
        return;
    page->ApplyStep();
    // HasData is checked before CanNext: a page that reports existing data ends the wizard with
    // reject, whatever CanNext says.
    if (m_result.HasData) {
        core::ShowInfoBox(core::infoCaption(), core::GetLangText("Message", "Msg220", "检测到数据库有数据,向导退出"),
                          1);
        reject();
        return;
    }
    // An empty message means the page has already explained the refusal itself.
    if (!m_result.CanNext) {
        if (!m_result.Message.isEmpty()) // else the page has said why in a box of its own
            core::ShowInfoBox(core::infoCaption(), m_result.Message, 1);
        return;
    }
    ShowStep(m_bar.currentStep() + 1); // after step 7 the company page again, while the bar runs out
    AnimateSteps(5);
}

void TFrmGuid::btn3Click()
{
    // Back does nothing on step 1 or during a move. ApplyStep never runs on Back, so the page's
    // input is not stored.
    if (m_bar.currentStep() <= 1 || m_bar.moving())
        return;
    if (TFrmGuideMode *page = currentPage(); page && !page->LeaveStep())
        return;
    ShowStep(m_bar.currentStep() - 1);
    AnimateSteps(-5);
}

void TFrmGuid::done(int result)
{
    // accept, reject and closing all end here. The current page can veto by returning without
    // calling the base, which keeps the dialog open. m_closed makes the stamp write run only once.
    if (!m_closed) {
        if (TFrmGuideMode *page = currentPage(); page && !page->LeaveStep())
            return; // the wizard stays open on the page
        m_closed = true;
        tmr1->stop();
        const auto attIni = core::openAttIni();
        // Not stored, the wizard comes again at the next start.
        if (!core::CoreSettings::FirstTime.write(
                *attIni, platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
            core::SaySettingsNotSaved(attIni->path());
        // The wizard counts as completed only when it closes on step 7 or later, such as after the
        // bar has run past the last step.
        m_completed = m_bar.currentStep() >= StepBar::kSteps;
    }
    TCaptionDialog::done(result);
}

} // namespace personnel
