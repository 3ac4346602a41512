/*
 * Checks NameFields, which links each input field in a widget tree to its caption. A caption
 * becomes the field's buddy, and further fields that share one caption get its text, without a
 * trailing colon or ampersand, as their accessible name. The fixture window places captions
 * through form, grid and box layouts and by absolute position, and it is checked both hidden and
 * shown, so pairing through layouts alone and through on-screen geometry are both exercised.
 * Repeated calls stand for a language change: a buddy stays put, names NameFields gave follow the
 * caption's new text, and names set elsewhere are kept.
 */
#include "core/forms/FieldNames.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace core;

namespace {

// One window holding a field in each way a caption is placed, and fields with no caption.
struct Window {
    // Owns every widget. Those created without a parent are reparented when their layout is
    // installed on a panel.
    QWidget window;
    // A form layout pairs caption and field.
    QWidget *formPanel = new QWidget(&window);
    QLabel *formLabel = new QLabel(QStringLiteral("Name:"));
    QLineEdit *formField = new QLineEdit;
    // A grid: the caption in the cell to the left, across an empty cell.
    QWidget *gridPanel = new QWidget(&window);
    QLabel *gridLabel = new QLabel(QStringLiteral("Port"));
    QSpinBox *gridField = new QSpinBox;
    // A row of a box layout: caption, then field.
    QWidget *rowPanel = new QWidget(&window);
    QLabel *rowLabel = new QLabel(QStringLiteral("Kind"));
    QComboBox *rowField = new QComboBox;
    // Placed by position: a caption on the line to the left, a nearer one further left is not
    // on the line; a stacked caption above; a caption far away is nobody's.
    QWidget *placed = new QWidget(&window);
    QLabel *aboveLine = new QLabel(QStringLiteral("Other"), placed);
    QLabel *leftLabel = new QLabel(QStringLiteral("Address"), placed);
    QLineEdit *leftField = new QLineEdit(placed);
    QLabel *aboveLabel = new QLabel(QStringLiteral("Date"), placed);
    QDateEdit *aboveField = new QDateEdit(placed);
    QLabel *farLabel = new QLabel(QStringLiteral("Far away"), placed);
    QLineEdit *farField = new QLineEdit(placed);
    // Already named: kept as they are.
    QLineEdit *ownName = new QLineEdit(placed);
    QLabel *picture = new QLabel(placed);
    QLineEdit *besidePicture = new QLineEdit(placed);

    Window()
    {
        auto *form = new QFormLayout(formPanel);
        form->addRow(formLabel, formField);
        auto *grid = new QGridLayout(gridPanel);
        grid->addWidget(gridLabel, 0, 0);
        grid->addWidget(gridField, 0, 2);
        // Puts a widget in column 1 on the next row, so column 1 exists and the cell between
        // caption and field in row 0 is empty rather than absent.
        grid->addWidget(new QLabel(QStringLiteral("Below")), 1, 1);
        auto *row = new QHBoxLayout(rowPanel);
        row->addWidget(rowLabel);
        // The spacing keeps a gap between caption and field, and they must still pair as one row.
        row->addSpacing(10);
        row->addWidget(rowField);
        auto *column = new QVBoxLayout(&window);
        for (QWidget *panel : {formPanel, gridPanel, rowPanel, placed})
            column->addWidget(panel);
        // Large enough for the fixed geometries below, which lie up to x 520 and y 199.
        placed->setMinimumSize(600, 200);
        // Ends 10 pixels above leftField and overlaps it horizontally, yet must not caption it.
        // leftLabel, at y 30 to 47, lies within the field's line at y 27 to 49.
        aboveLine->setGeometry(100, 0, 60, 17);
        leftLabel->setGeometry(10, 30, 60, 17);
        leftField->setGeometry(80, 27, 120, 22);
        // One pixel above aboveField at the same x: a caption stacked over its field.
        aboveLabel->setGeometry(250, 10, 60, 17);
        aboveField->setGeometry(250, 28, 100, 22);
        farLabel->setGeometry(10, 100, 60, 17);
        // Ends 330 pixels to the right of farLabel's edge at x 70, on the same line, which is too
        // far to pair.
        farField->setGeometry(400, 100, 120, 22);
        ownName->setGeometry(80, 150, 120, 22);
        // Named before NameFields runs, so the test can check that an existing name is left alone.
        ownName->setAccessibleName(QStringLiteral("Own"));
        // A label holding only a pixmap, 4 pixels left of besidePicture. Having no text, it
        // captions nothing.
        picture->setGeometry(10, 180, 16, 16);
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::red);
        picture->setPixmap(pixmap);
        besidePicture->setGeometry(30, 177, 120, 22);
    }
};

// Uses function pointers, not widget pointers, so each case fetches its widgets from the Window
// built for the current pass. Non-capturing lambdas convert to them.
struct Case {
    const char *what;
    QWidget *(*field)(Window &);
    QLabel *(*label)(Window &); // nullptr: no caption
};

} // namespace

TEST(FieldNamesTest, EachFieldTakesTheCaptionPlacedForIt)
{
    const Case cases[] = {
        {"form layout row", [](Window &w) -> QWidget * { return w.formField; }, [](Window &w) { return w.formLabel; }},
        {"grid cell to the left", [](Window &w) -> QWidget * { return w.gridField; }, [](Window &w) { return w.gridLabel; }},
        {"box layout row", [](Window &w) -> QWidget * { return w.rowField; }, [](Window &w) { return w.rowLabel; }},
        {"same line to the left", [](Window &w) -> QWidget * { return w.leftField; }, [](Window &w) { return w.leftLabel; }},
        {"stacked above", [](Window &w) -> QWidget * { return w.aboveField; }, [](Window &w) { return w.aboveLabel; }},
        {"caption too far away", [](Window &w) -> QWidget * { return w.farField; }, nullptr},
        {"only a picture beside it", [](Window &w) -> QWidget * { return w.besidePicture; }, nullptr},
    };
    // Hidden, the layouts have not placed their widgets yet, so only the layouts can be used.
    // Shown, positions are available too. Both passes must give the same pairings.
    for (const bool shown : {false, true}) {
        Window w;
        if (shown)
            w.window.show();
        NameFields(&w.window);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (shown ? ", shown" : ", hidden"));
            QWidget *field = c.field(w);
            QLabel *expected = c.label ? c.label(w) : nullptr;
            QLabel *buddyLabel = nullptr;
            // Looks for the caption through the labels' buddies, so a field named wrongly by a
            // different label shows up as a mismatch.
            for (QLabel *label : w.window.findChildren<QLabel *>())
                if (label->buddy() == field)
                    buddyLabel = label;
            // Streams the found label's text so a failure shows which caption was taken.
            EXPECT_EQ(buddyLabel, expected) << (buddyLabel ? buddyLabel->text().toStdString() : "none");
        }
        EXPECT_EQ(w.ownName->accessibleName(), "Own");
        // The near caption above the line keeps no buddy even though no other field took it.
        EXPECT_EQ(w.aboveLine->buddy(), nullptr);
    }
}

TEST(FieldNamesTest, ACaptionNamesOneFieldAndABuddyIsKept)
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("From"), &window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    label->setGeometry(0, 0, 40, 17);
    // first is 5 pixels from the caption and second 90. The caption goes to the nearer one only,
    // as a label has a single buddy.
    first->setGeometry(45, 0, 80, 22);
    second->setGeometry(130, 0, 80, 22);
    NameFields(&window);
    EXPECT_EQ(label->buddy(), first);
    NameFields(&window); // again, as on a language change: nothing moves
    EXPECT_EQ(label->buddy(), first);
}

TEST(FieldNamesTest, FieldsSharingACaptionTakeItsTextAsName)
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    auto *to = new QLabel(QStringLiteral("To"));
    auto *monday = new QLabel(QStringLiteral("Monday:"));
    auto *tuesday = new QLabel(QStringLiteral("Tuesday："));
    auto *mondayTo = new QLineEdit, *tuesdayFrom = new QLineEdit, *tuesdayTo = new QLineEdit;
    // The To column heading sits above column 2, so it is the buddy of the first field under it,
    // mondayTo.
    grid->addWidget(to, 0, 2);
    grid->addWidget(monday, 1, 0);
    // Monday's own field at (1,1) has no variable: only the To heading's buddy is checked for that
    // row.
    grid->addWidget(new QLineEdit, 1, 1);
    grid->addWidget(mondayTo, 1, 2);
    grid->addWidget(tuesday, 2, 0);
    grid->addWidget(tuesdayFrom, 2, 1);
    grid->addWidget(tuesdayTo, 2, 2);
    // "Begin:" [date] [time] under "Person:" [person]: the person caption is not the time's.
    auto *person = new QLabel(QStringLiteral("Person:"));
    auto *begin = new QLabel(QStringLiteral("Begin:"));
    auto *beginTime = new QTimeEdit;
    grid->addWidget(person, 5, 2);
    grid->addWidget(new QComboBox, 5, 3);
    grid->addWidget(begin, 6, 0);
    grid->addWidget(new QDateEdit, 6, 1);
    grid->addWidget(beginTime, 6, 2);
    // A dash between two dates captions neither.
    auto *dash = new QLabel(QStringLiteral("-"));
    grid->addWidget(dash, 7, 0);
    grid->addWidget(new QDateEdit, 7, 1);
    auto *form = new QFormLayout;
    auto *byNetwork = new QRadioButton(QStringLiteral("&Network"));
    auto *address = new QLineEdit;
    form->addRow(byNetwork, address);
    // A form row whose caption is a radio button: its text, without the ampersand, names the
    // address field.
    grid->addLayout(form, 3, 0, 1, 3);
    auto *group = new QGroupBox(QStringLiteral("New time"));
    auto *newDate = new QDateEdit;
    auto *newTime = new QTimeEdit;
    // Both fields in the group box take the group's title as their name.
    auto *row = new QHBoxLayout(group);
    row->addWidget(newDate);
    row->addWidget(newTime);
    grid->addWidget(group, 4, 0, 1, 3);

    NameFields(&window);
    EXPECT_EQ(to->buddy(), mondayTo);
    EXPECT_EQ(tuesday->buddy(), tuesdayFrom);
    // Tuesday's row caption, without its full-width colon, is combined with the To column heading.
    EXPECT_EQ(tuesdayTo->accessibleName(), "Tuesday To");
    EXPECT_EQ(address->accessibleName(), "Network");
    EXPECT_EQ(newDate->accessibleName(), "New time");
    EXPECT_EQ(newTime->accessibleName(), "New time");
    EXPECT_EQ(beginTime->accessibleName(), "Begin");
    EXPECT_EQ(dash->buddy(), nullptr);

    // A name given here follows the caption's language; one given by the form stays.
    tuesday->setText(QStringLiteral("星期二："));
    newDate->setAccessibleName(QStringLiteral("Date"));
    NameFields(&window);
    EXPECT_EQ(tuesdayTo->accessibleName(), "星期二 To");
    EXPECT_EQ(newDate->accessibleName(), "Date");
}

TEST(FieldNamesTest, ARowOfFieldsInAFormRowSharesTheRowsCaptionWhileHidden)
{
    // As a page's tab that is not showing: no positions to go by, only the layouts.
    QWidget window;
    auto *form = new QFormLayout(&window);
    auto *workDay = new QLabel(QStringLiteral("Work day"));
    auto *first = new QLineEdit, *second = new QLineEdit, *third = new QLineEdit;
    auto *row = new QHBoxLayout;
    // Three fields in one row of the form, so the row caption is shared among them.
    for (QLineEdit *field : {first, second, third})
        row->addWidget(field);
    form->addRow(workDay, row);

    NameFields(&window);
    // The first field of the row becomes the caption's buddy. The others take its text as their
    // name.
    EXPECT_EQ(workDay->buddy(), first);
    EXPECT_EQ(second->accessibleName(), "Work day");
    EXPECT_EQ(third->accessibleName(), "Work day");
    workDay->setText(QStringLiteral("工作日")); // a language switch
    // A second run after the caption changes renames the fields to match the new text.
    NameFields(&window);
    EXPECT_EQ(third->accessibleName(), "工作日");
}
