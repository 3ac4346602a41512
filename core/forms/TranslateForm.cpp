/*
 * Translates a window's texts from the current language file and sets the language's font family
 * on each text-bearing component. apply() sets the window's font and caption, then hands each
 * named descendant to translate(), where the window's own rules run first and built-in rules per
 * widget type follow, then runs the added steps. Dialog mode skips components tagged 1 and leaves
 * lists, tab pages, toolbars, menus and actions alone; main-window mode translates those too. List
 * and combo items travel as one text joined by CR LF, are looked up under ".Items.Text" and split
 * back into items.
 */
#include "core/forms/TranslateForm.h"

#include "core/forms/FieldNames.h"

#include "core/language/FontSet.h"
#include "core/language/LangItems.h"
#include "core/language/LanguageTexts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace core {

namespace {

// The property name under which setColumnNames stores a view's column names and translate() reads
// them back.
const char kColumnNames[] = "columnNames";

bool arabicLanguage()
{
    return currentLanguage().toLower() == QLatin1String("arabic");
}

// Replaces the texts in place, so that item data and the selected index stay. No change
// handler runs: the selection does not change.
void setComboItems(QComboBox *combo, const QStringList &items)
{
    const QSignalBlocker blocker(combo);
    const int selected = combo->currentIndex();
    // With three items and five texts the three are renamed and two appended; with two texts the
    // first two are renamed and the third removed.
    const int common = std::min<int>(combo->count(), items.size());
    for (int i = 0; i < common; ++i)
        combo->setItemText(i, items[i]);
    for (int i = common; i < items.size(); ++i)
        combo->addItem(items[i]);
    while (combo->count() > items.size())
        combo->removeItem(combo->count() - 1);
    // A selected index that now lies past the end becomes -1, so no selection is left pointing at
    // a missing item.
    combo->setCurrentIndex(selected < combo->count() ? selected : -1);
}

// Same rename, append and trim as setComboItems, but removed items are deleted, since takeItem
// hands them over; a selected row past the new end is not set.
void setListItems(QListWidget *list, const QStringList &items)
{
    const QSignalBlocker blocker(list);
    const int selected = list->currentRow();
    const int common = std::min<int>(list->count(), items.size());
    for (int i = 0; i < common; ++i)
        list->item(i)->setText(items[i]);
    for (int i = common; i < items.size(); ++i)
        list->addItem(items[i]);
    while (list->count() > items.size())
        delete list->takeItem(list->count() - 1);
    if (selected < list->count())
        list->setCurrentRow(selected);
}

QStringList comboItems(const QComboBox *combo)
{
    // The item texts joined make the default, so an item list with no entry in the language file
    // comes back unchanged.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList listItems(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

bool managedByLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    // fitWidth resizes only widgets that no layout places, because a layout would set their size
    // again.
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<QWidget *>(widget)) >= 0;
}

} // namespace

void applyFontSetName(QWidget *widget)
{
    QFont font = widget->font();
    font.setFamily(FontSet.Name);
    widget->setFont(font);
}

void setColumnNames(QAbstractItemView *view, const QStringList &names)
{
    view->setProperty(kColumnNames, names);
}

LanguageApplier::LanguageApplier(QWidget *window, TranslationMode mode) : m_window(window), m_mode(mode)
{
}

void LanguageApplier::apply()
{
    QFont font = m_window->font();
    font.setFamily(FontSet.Name);
    font.setPointSize(FontSet.Size);
    m_window->setFont(font);

    const QString section = m_window->objectName();
    // A window with Tag 1 shows its caller's caption (the message boxes).
    const bool keepCaption = m_window->property("Tag").toInt() == 1;
    // In dialog mode the caption is set before the components; in main-window mode only after
    // them, by the identical lookup further down.
    if (m_mode == TranslationMode::Dialog && !keepCaption)
        m_window->setWindowTitle(GetLangText(section, section + QStringLiteral(".Caption"), m_window->windowTitle()));

    // Pending events may delete a component (a deferred deletion): such ones are skipped.
    QList<QPointer<QObject>> components;
    // All descendants, not only direct children, are gathered before any is translated; a QPointer
    // turns null if processEvents deletes its object, which the check below skips.
    for (QObject *object : m_window->findChildren<QObject *>())
        components.append(object);
    for (const QPointer<QObject> &object : components) {
        // The main window's long translation runs at start-up: the splash keeps painting meanwhile.
        if (m_mode == TranslationMode::MainWindow)
            QCoreApplication::processEvents();
        if (object)
            translate(object, section);
    }

    if (m_mode == TranslationMode::MainWindow && !keepCaption)
        m_window->setWindowTitle(GetLangText(section, section + QStringLiteral(".Caption"), m_window->windowTitle()));
    // Steps see every component already translated, so they can override or complete a built-in
    // result.
    for (const Step &step : m_steps)
        step();
    NameFields(m_window);
}

void LanguageApplier::translate(QObject *object, const QString &section)
{
    const QString name = object->objectName();
    // Unnamed objects are skipped because their key would be only the suffix, shared by every
    // unnamed one.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        return;
    // A tab bar's scroll arrows are Qt's own, whatever their names.
    if (qobject_cast<QTabBar *>(object->parent()))
        return;
    // In a dialog, Tag = 1 keeps what a component shows: data lists, pictures, the caller's texts.
    if (m_mode == TranslationMode::Dialog && object->property("Tag").toInt() == 1)
        return;
    // The first rule that returns true ends the object's translation; later rules and the built-in
    // ones do not run.
    for (const Rule &rule : m_rules)
        if (rule(object, section))
            return;

    const bool mainWindow = m_mode == TranslationMode::MainWindow;
    // The key is the object's name plus the suffix, with the text shown now as the default when
    // the file has none.
    const auto text = [&](const char *suffix, const QString &current) {
        return GetLangText(section, name + QLatin1String(suffix), current);
    };
    // A check or radio box is as wide as its text, its box and a margin.
    const auto fitWidth = [&](QAbstractButton *box, int margin) {
        if (managedByLayout(box))
            return;
        // For example a text 80 pixels wide in a box 20 high with margin 10 gives a width of 110.
        const int width = QFontMetrics(m_window->font()).horizontalAdvance(box->text()) + box->height() + margin;
        box->resize(width, box->height());
    };

    if (auto *label = qobject_cast<QLabel *>(object)) {
        if (!mainWindow && label->property("Tag").toInt() == 1)
            return;
        if (label->text().isEmpty() && !label->pixmap().isNull())
            return; // a picture, not a text
        applyFontSetName(label);
        label->setText(text(".Caption", label->text()));
    } else if (auto *check = qobject_cast<QCheckBox *>(object)) {
        // Read before applyFontSetName, because setFont sets WA_SetFont and would always report an
        // own font.
        const bool ownFont = check->testAttribute(Qt::WA_SetFont);
        applyFontSetName(check);
        check->setText(text(".Caption", check->text()));
        fitWidth(check, mainWindow && ownFont ? 50 : 10);
    } else if (auto *radio = qobject_cast<QRadioButton *>(object)) {
        applyFontSetName(radio);
        radio->setText(text(".Caption", radio->text()));
        fitWidth(radio, 10);
    } else if (auto *button = qobject_cast<QPushButton *>(object)) {
        applyFontSetName(button);
        button->setText(text(".Caption", button->text()));
    } else if (auto *toolButton = qobject_cast<QToolButton *>(object)) {
        applyFontSetName(toolButton);
        // A button driven by an action shows the action's text, which the action's own branch
        // translates.
        if (!toolButton->defaultAction())
            toolButton->setText(text(".Caption", toolButton->text()));
    } else if (auto *group = qobject_cast<QGroupBox *>(object)) {
        applyFontSetName(group);
        // Under Arabic the group box shows no title at all.
        group->setTitle(arabicLanguage() ? QString() : text(".Caption", group->title()));
    } else if (auto *combo = qobject_cast<QComboBox *>(object)) {
        applyFontSetName(combo);
        // Person pickers hold data, not texts; cbb1's items are not texts either, nor those of a
        // combo marked "dataItems" (group names, ports, or items its form fills from the language).
        if (name.contains(QLatin1String("U_Code")) || (mainWindow && name == QLatin1String("cbb1"))
            || combo->property("dataItems").toBool())
            return;
        setComboItems(combo, SplitLangItems(text(".Items.Text", comboItems(combo).join(QStringLiteral("\r\n")))));
    } else if (auto *list = qobject_cast<QListWidget *>(object); list && mainWindow) {
        applyFontSetName(list);
        setListItems(list, SplitLangItems(text(".Items.Text", listItems(list).join(QStringLiteral("\r\n")))));
    } else if (auto *tabs = qobject_cast<QTabWidget *>(object); tabs && mainWindow) {
        applyFontSetName(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            const QString page = tabs->widget(i)->objectName();
            if (!page.isEmpty())
                tabs->setTabText(i, GetLangText(section, page + QStringLiteral(".Caption"), tabs->tabText(i)));
        }
    } else if (auto *bar = qobject_cast<QToolBar *>(object); bar && mainWindow) {
        applyFontSetName(bar);
        bar->setWindowTitle(text(".Caption", bar->windowTitle()));
    } else if (auto *menu = qobject_cast<QMenu *>(object); menu && mainWindow) {
        menu->setTitle(text(".Caption", menu->title()));
    } else if (auto *action = qobject_cast<QAction *>(object); action && mainWindow) {
        action->setText(text(".Caption", action->text()));
        if (action->property("langHint").toBool())
            action->setToolTip(text(".Hint", action->text()));
    }

    // Runs for every item view with a model, after the type rules, so a translated widget still
    // gets its headers.
    if (auto *view = qobject_cast<QAbstractItemView *>(object); view && view->model()) {
        const QStringList columns = view->property(kColumnNames).toStringList();
        QAbstractItemModel *model = view->model();
        // Names beyond the model's columns are ignored, and an empty name leaves its column's
        // header unchanged.
        for (int i = 0; i < columns.size() && i < model->columnCount(); ++i) {
            if (columns[i].isEmpty())
                continue;
            const QString current = model->headerData(i, Qt::Horizontal).toString();
            model->setHeaderData(i, Qt::Horizontal, GetLangText(section, columns[i] + QStringLiteral(".Caption"), current));
        }
    }
}

void TranslateForm(QWidget *form)
{
    // Dialogs get no window rules or steps: only the built-in rules apply.
    LanguageApplier(form, TranslationMode::Dialog).apply();
}

} // namespace core
