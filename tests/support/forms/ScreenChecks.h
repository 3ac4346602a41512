#pragma once

#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <tuple>
#include <optional>
#include <ostream>
#include <vector>

namespace testsupport::screen {

// What a person reads on a window and how much room each text has, as the walker (ScreenWalker)
// collects it; the checks below judge it without widgets, so each can be shown a planted fault.

enum class Language { English, Chinese };
enum class TextKind { Title, Label, Button, CheckBox, RadioButton, GroupBox, Tab, Header, ComboItem, ListItem, Placeholder, ToolTip };

struct ScreenText {
    QString objectName;
    TextKind kind;
    QString text;
    QStringList data = {}; // parts of the text that are data (an operator's or a shift's name)
};

// A text and the width it needs and has (pixels).
struct TextRoom {
    QString objectName;
    QString text;
    int needed = 0;
    int available = 0;
};

// A group box or a view: its size and the least it needs.
struct BoxRoom {
    QString objectName;
    QSize size;
    QSize minimum;
};

// A line edit, spin box, date edit or combo box.
struct InputField {
    QString objectName;
    QString accessibleName;
    bool hasBuddyLabel = false; // a label names it as its buddy
    int height = 0;             // pixels
    int lineHeight = 0;         // of its font
};

struct ScreenReading {
    QString form;
    QSize windowSize; // without the frame
    std::vector<ScreenText> texts;
    std::vector<TextRoom> textRooms;
    std::vector<BoxRoom> boxes;
    std::vector<InputField> fields;
    std::vector<TextRoom> columns; // a grid column's header and the widest of its shown values
    std::vector<TextRoom> values;  // the value a combo box or line edit shows
};

// One fault: check 'a' language, 'b' line break, 'c' room, 'd' accessible name, 'e' raw column
// name as header, 'f' a grid's header or value wider than its column, 'g' a field narrower than its
// value, 'h' a field lower than its font's line, 'r' a report box narrower or lower than its text,
// 'v' a combo's value changed by a language switch (ComboValues).
struct Finding {
    QString form;
    QString objectName;
    QString text;
    char check = 0;
    bool operator==(const Finding &) const = default;
    bool operator<(const Finding &other) const
    {
        return std::tie(form, objectName, text, check) < std::tie(other.form, other.objectName, other.text, other.check);
    }
};

struct AuditRules {
    Language language = Language::English;
    QStringList allowedLatinWords; // pass in Chinese: protocol names, units, model names
    QSet<QString> columnNames;     // the schema's columns, compared without case
    QSet<QString> languageTexts;   // every text of the current language file
    QSize screen{1366, 768};
};

bool hasChineseCharacters(const QString &text);
// The Latin words (two letters or more, no digits) of a text that the allow list does not hold; a
// date or time format pattern ("yyyymmdd", "hh:mm:ss") holds no words.
QStringList englishWords(const QString &text, const QStringList &allowed);
// The program's own words of a text: the text without its data parts.
QString ownWords(const ScreenText &text);
bool hasLineBreak(const QString &text);

// Each check on its own, then all of them.
std::vector<Finding> checkLanguage(const ScreenReading &reading, const AuditRules &rules);   // a
std::vector<Finding> checkLineBreaks(const ScreenReading &reading);                          // b
std::vector<Finding> checkRoom(const ScreenReading &reading, const AuditRules &rules);       // c
std::vector<Finding> checkAccessibleNames(const ScreenReading &reading);                     // d
std::vector<Finding> checkColumnHeaders(const ScreenReading &reading, const AuditRules &rules); // e
std::vector<Finding> checkColumns(const ScreenReading &reading);                                // f
std::vector<Finding> checkFieldValues(const ScreenReading &reading);                            // g
std::vector<Finding> checkFieldHeights(const ScreenReading &reading);                           // h
std::vector<Finding> checkScreen(const ScreenReading &reading, const AuditRules &rules);

// One line per finding, "form | objectName | text | letter", line breaks shown as \n; and back.
QString findingLine(const Finding &finding);
std::optional<Finding> parseFindingLine(const QString &line);

// Whether a finding is on a list of known ones; a "*" in a listed text stands for any characters
// (a clock's time).
bool isKnown(const Finding &finding, const std::vector<Finding> &known);

inline void PrintTo(Language language, std::ostream *out)
{
    *out << (language == Language::English ? "English" : "Chinese");
}

inline void PrintTo(const Finding &finding, std::ostream *out)
{
    *out << findingLine(finding).toStdString();
}

} // namespace testsupport::screen
