// A list that shows its first rows draws its scroll bar's thumb at the top: the wizard's shift day
// grid and the door time zones of Access control, as the operator opens them.

#include "WiredProgram.h"

#include "core/forms/FrmMain.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "support/forms/WhenShown.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kSchedulingStep = 6; // counted from 1, the company

// Where the thumb is drawn, as the scroll bar's style places it.
QRect thumbRect(QScrollBar *bar)
{
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

// The view shows its first row at its top, and its scroll bar (shown: the rows do not all fit)
// draws the thumb in the top part of its groove.
void expectThumbAtTheTop(QAbstractItemView *view, const char *what)
{
    QApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    const QRect thumb = thumbRect(bar);
    std::printf(
        "%s: rows %d, top row %d, bar shown %d value %d of %d..%d (page %d, slider %d, inverted %d), thumb %d..%d of %d, "
        "viewport %dx%d\n",
        what, view->model() ? view->model()->rowCount() : -1, view->indexAt(QPoint(2, 2)).row(), bar->isVisible(),
        bar->value(), bar->minimum(), bar->maximum(), bar->pageStep(), bar->sliderPosition(), bar->invertedAppearance(),
        thumb.top(), thumb.bottom(), bar->height(), view->viewport()->width(), view->viewport()->height());
    EXPECT_EQ(view->indexAt(QPoint(2, 2)).row(), 0) << what;
    ASSERT_TRUE(bar->isVisible()) << what << ": all rows fit, no bar to judge";
    EXPECT_EQ(bar->value(), bar->minimum()) << what;
    EXPECT_LT(thumb.center().y(), bar->height() / 2) << what << ": the thumb is drawn at the bottom";
}

// Switches the language as the operator does, with the language box of the main window.
void switchLanguage(core::TFrmMain &window, const QString &language)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("C_Language"));
    ASSERT_TRUE(box);
    const int index = box->findData(language);
    ASSERT_GE(index, 0) << qPrintable(language);
    box->setCurrentIndex(index);
    emit box->activated(index);
    QApplication::processEvents();
}

TEST(ScrollBarEnds, DoorTimeZonesShowTheirFirstRowsWithTheThumbAtTheTop)
{
    apptest::WiredProgram program;
    ASSERT_TRUE(program.start());
    core::TFrmMain &window = program.window();
    window.command(QStringLiteral("S_AccessSet"))->trigger();
    auto *zones = window.findChild<QAbstractItemView *>(QStringLiteral("T_xm2"));
    ASSERT_TRUE(zones && zones->isVisible());
    expectThumbAtTheTop(zones, "door time zones");
    switchLanguage(window, QStringLiteral("Chinese"));
    expectThumbAtTheTop(zones, "door time zones after a language switch");
    zones->verticalScrollBar()->setValue(zones->verticalScrollBar()->maximum()); // the operator scrolled down
    window.command(QStringLiteral("S_ManagerUser"))->trigger();
    window.command(QStringLiteral("S_AccessSet"))->trigger();
    expectThumbAtTheTop(zones, "door time zones shown again");
}

TEST(ScrollBarEnds, TheWizardsShiftDaysShowTheirFirstRowsWithTheThumbAtTheTop)
{
    apptest::WiredProgram program({.firstRun = true});
    bool reached = false;
    testsupport::whenShown<personnel::TFrmGuid>([&](personnel::TFrmGuid *wizard) {
        wizard->setAnimated(false);
        for (const char *field : {"edt3", "edt6", "edt1", "edt9"})
            if (auto *edit = wizard->findChild<QLineEdit *>(QLatin1String(field)))
                edit->setText(QStringLiteral("A1"));
        // The bar moves and the first page grows into its panel on a timer after the show and each step.
        const auto settle = [wizard] {
            const auto *panel = wizard->findChild<QWidget *>(QStringLiteral("pnl2"));
            const auto *room = wizard->findChild<QWidget *>(QStringLiteral("pnl3"));
            const auto growing = [panel, room] { return panel && room && panel->height() < room->height(); };
            for (int wait = 0; wait < 500 && (wizard->moving() || growing()); ++wait)
                QTest::qWait(10);
        };
        settle();
        program.ui().cancelUnscripted();
        for (int guard = 0; guard < 10 && wizard->currentStep() < kSchedulingStep; ++guard) {
            const int step = wizard->currentStep();
            wizard->btn1Click();
            settle();
            if (wizard->currentStep() == step)
                break;
        }
        auto *tabs = wizard->findChild<QTabWidget *>(QStringLiteral("PageControl4"));
        std::printf("wizard at step %d, scheduling tabs %s\n", wizard->currentStep(), tabs ? "found" : "missing");
        if (wizard->currentStep() == kSchedulingStep && tabs) {
            tabs->setCurrentIndex(1);
            auto *days = wizard->findChild<QAbstractItemView *>(QStringLiteral("B_List"));
            reached = days && days->isVisible();
            if (reached) {
                expectThumbAtTheTop(days, "the wizard's shift days");
                days->verticalScrollBar()->setValue(days->verticalScrollBar()->maximum()); // the operator scrolled down
                tabs->setCurrentIndex(0);
                tabs->setCurrentIndex(1);
                expectThumbAtTheTop(days, "the wizard's shift days shown again");
            }
        }
        wizard->reject();
    });
    program.start(); // the wizard left: the program ends
    EXPECT_TRUE(reached) << "the wizard's scheduling step was not reached";
}

} // namespace
