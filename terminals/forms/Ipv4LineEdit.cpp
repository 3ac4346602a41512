/*
 * Routes key presses in an address field through ApplyIpv4Key, which turns paste, backspace and
 * printable characters into a new text and caret. Copy and all other keys take the normal
 * line-edit path.
 */
#include "terminals/forms/Ipv4LineEdit.h"

#include "terminals/discovery/Ipv4InputMask.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace terminals {

void Ipv4LineEdit::keyPressEvent(QKeyEvent *event)
{
    std::optional<Ipv4Key> key;
    QChar character;
    if (event->matches(QKeySequence::Copy)) {
        key = Ipv4Key::Copy;
    } else if (event->matches(QKeySequence::Paste)) {
        key = Ipv4Key::Paste;
    } else if (event->key() == Qt::Key_Backspace) {
        key = Ipv4Key::Backspace;
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        key = Ipv4Key::Character;
        character = event->text().at(0);
    }
    if (!key) { // movement, Delete, Enter and the like
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Copy changes no text, so the base class handles it.
    if (*key == Ipv4Key::Copy) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The edit starts at the selection when there is one, otherwise at the caret.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const Ipv4EditState state{text(), cursorPosition(), start, int(selectedText().size())};
    const QString clipboard = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
    const Ipv4KeyResult result = ApplyIpv4Key(state, *key, character, clipboard);
    setText(result.state.text);
    // The caret is set after setText, because setText moves it to the end.
    setCursorPosition(result.state.caret);
    event->accept();
}

} // namespace terminals
