#pragma once

#include <QComboBox>
#include <QFrame>
#include <QList>
#include <QWidget>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollBar;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class QWidgetAction;

namespace core {

// A combo of the ribbon: as wide as its widest item, and never narrower than the common width.
// The floor is part of the size hint, not a minimum width, so that a layout short of room
// scrolls the ribbon rather than squeezing the combo below its text.
class TRibbonCombo : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kCommonWidth = 120;

    using QComboBox::QComboBox;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

// One toolbar of the ribbon: a captioned group of items in a fixed order. The order is part of
// the contract (rights address items by their position): actions() lists them as added.
// Large commands stand as columns of their own (icon over a caption of at most two lines);
// editors and small commands stack three high in columns whose captions and editors align.
// The group's caption is cut with "..." only when the ribbon has no room for it.
class TRibbonGroup : public QFrame {
    Q_OBJECT
public:
    TRibbonGroup(const QString &name, const QString &caption, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);

    // Appends a command. The same action may stand in several groups.
    void addCommand(QAction *action, bool large = true);
    // Appends an editor with its caption in front of it; the editor gets the item's name too.
    QWidgetAction *addEditor(const QString &name, const QString &caption, QWidget *editor);
    // The next small item starts a new column, so that editors that belong together (a date
    // range) share one column.
    void startColumn();

private:
    void place(QAction *action, QWidget *label, QWidget *widget, bool large);

    QHBoxLayout *m_items;
    QGridLayout *m_stack = nullptr; // the column small items are stacking into
    int m_stacked = 0;
    QLabel *m_title;
};

// The ribbon: a quick-access row and a tab bar over one page of groups per tab.
class TRibbon : public QWidget {
    Q_OBJECT
public:
    explicit TRibbon(QWidget *parent = nullptr);

    int addTab(const QString &name, const QString &caption);
    TRibbonGroup *addGroup(int tab, const QString &name, const QString &caption);
    void addQuickAccess(QAction *action);

    int count() const;
    int currentTab() const;
    void setCurrentTab(int index);
    QString tabName(int index) const;
    int tabIndex(const QString &name) const;
    QString tabCaption(int index) const;
    void setTabCaption(int index, const QString &caption);
    void setTabVisible(int index, bool visible);
    bool isTabVisible(int index) const;

    TRibbonGroup *group(const QString &name) const;
    QList<TRibbonGroup *> groups(int tab) const;

signals:
    void tabChanged(int index);

private:
    QScrollBar *currentPageBar() const;
    void followPageBar(); // the ribbon's scroll bar mirrors the current tab's

    QWidget *m_quickAccess;
    QHBoxLayout *m_quickLayout;
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    QScrollBar *m_scrollBar;
    QList<QWidget *> m_pageWidgets;
    QList<QList<TRibbonGroup *>> m_groups;
};

} // namespace core
