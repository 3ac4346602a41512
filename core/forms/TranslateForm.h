#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemView;
class QObject;
class QWidget;

namespace core {

// Translation of a window from the current language file. Texts are found by the window's
// objectName as the section and "<component objectName>.Caption" (".Items.Text", ".Hint") as
// the key, with the text the component shows as the default. Objects without a name and Qt's
// internal children ("qt_...") are left alone. In dialogs a label with the property "Tag" = 1
// keeps its text, and a window with "Tag" = 1 keeps its caption (the message boxes show their
// caller's). A label showing a picture is left alone. Grid columns are named through
// setColumnNames; an action with the property "langHint" = true also takes ".Hint".
enum class TranslationMode {
    Dialog,     // the rules of a dialog (TranslateForm)
    MainWindow, // the wider rules of the main window (ApplyLanguage)
};

class LanguageApplier {
public:
    // A rule of the window's own: returns true when it translated the object, which then skips
    // the built-in rules. Runs before them.
    using Rule = std::function<bool(QObject *object, const QString &section)>;
    using Step = std::function<void()>;

    LanguageApplier(QWidget *window, TranslationMode mode);

    void addRule(Rule rule) { m_rules.push_back(std::move(rule)); }
    // Steps that run after every component, in the order added.
    void addStep(Step step) { m_steps.push_back(std::move(step)); }

    // The window's font and caption, then every component in creation order, then the steps.
    // In main-window mode pending events run before each component, so the window keeps
    // painting during a switch.
    void apply();

private:
    void translate(QObject *object, const QString &section);

    QWidget *m_window;
    TranslationMode m_mode;
    std::vector<Rule> m_rules;
    std::vector<Step> m_steps;
};

// Translates a dialog: called by every dialog when it is shown.
void TranslateForm(QWidget *form);

// Names the columns of a grid, in column order, for translation ("<name>.Caption").
void setColumnNames(QAbstractItemView *view, const QStringList &names);

// Applies FontSet's name to a component's font, keeping its size and style.
void applyFontSetName(QWidget *widget);

} // namespace core
