#pragma once

#include "core/forms/CaptionDialog.h"
#include "personnel/wizard/StepBar.h"
#include "personnel/wizard/StepResult.h"

#include <array>
#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace personnel {

class TFrmGuideMode;

// The setup wizard's frame: a step bar over seven pictures, the page area and Back/Next. Steps:
// 1 company, 2 database, 3 departments, 4 employees, 5 rules, 6 scheduling, 7 terminals. Closing
// writes [System] firstTime into Att.ini; closed before step 7 the wizard was left (completed() false) and
// the program ends.
class TFrmGuid : public core::TCaptionDialog {
    Q_OBJECT
public:
    // Makes the page of a step (1-7) once, when it is first shown.
    using PageFactory = std::function<TFrmGuideMode *(int step, QWidget *parent)>;

    explicit TFrmGuid(PageFactory pages, QWidget *parent = nullptr);
    ~TFrmGuid() override;

    void SetLanguage(const QString &language) { m_language = language; }
    const QString &language() const { return m_language; }
    // Runs before a step's page is shown (the departments step first upgrades the chosen database).
    void setBeforeStep(std::function<void(int step)> hook) { m_beforeStep = std::move(hook); }
    // Off: every move of the bar ends at once (tests; the 1-ms timer is no clock to wait on).
    void setAnimated(bool animated) { m_animated = animated; }

    int currentStep() const { return m_bar.currentStep(); }
    bool moving() const { return m_bar.moving(); }
    bool completed() const { return m_completed; }
    TStepResult &stepResult() { return m_result; }
    TFrmGuideMode *currentPage() const;

    void btn1Click(); // Next
    void btn3Click(); // Back

    void done(int result) override;

protected:
    void FormShow() override;

private:
    void ShowStep(int step);
    void AnimateSteps(int speed);
    void tmr1Timer();
    void showBar();
    void showStepCaptions(); // Next or Finish, and the steps' names at their width

    PageFactory m_pages;
    std::function<void(int)> m_beforeStep;
    QString m_language;
    TStepResult m_result;
    StepBar m_bar;
    std::map<int, TFrmGuideMode *> m_made;
    bool m_animated = true;
    bool m_started = false;
    bool m_completed = false;
    bool m_closed = false;
    int m_panelStep = 0;

    QLabel *img7, *lbl1;
    std::array<QLabel *, StepBar::kSteps> m_pictures{};
    std::array<QLabel *, StepBar::kSteps> m_labels{};
    QWidget *pnl3;
    QStackedWidget *pnl2;
    QPushButton *btn1, *btn3;
    QTimer *tmr1;
};

} // namespace personnel
