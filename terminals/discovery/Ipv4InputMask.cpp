/*
 * Filters keystrokes for dotted IPv4 edits as a pure function of the edit state and the key.
 * ApplyIpv4Key returns whether a key is accepted together with the resulting state. Copy and paste
 * are judged by ParseIpv4 on the trimmed clipboard. Other keys are first screened for non-digits
 * and misplaced dots, then go to keyAtEnd when the caret is at the end and to keyInside otherwise.
 * Accepted keys are replayed by pass as an ordinary insert or backspace; dropped keys return
 * through drop, sometimes with the text already rewritten.
 */
#include "terminals/discovery/Ipv4InputMask.h"

#include "terminals/discovery/DiscoveryFrames.h"

namespace terminals {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A non-empty run of digits as a number; -1 otherwise.
int numberOf(const QString &text)
{
    // More than nine digits is refused so value * 10 never overflows an int.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The state after the edit itself handles the key.
Ipv4EditState typed(Ipv4EditState s, const QString &insert)
{
    // Typing over a selection first deletes it and moves the caret to its start.
    if (s.selectionLength > 0) {
        s.text.remove(s.selectionStart, s.selectionLength);
        s.caret = s.selectionStart;
    }
    s.text.insert(s.caret, insert);
    s.caret += int(insert.size());
    s.selectionStart = s.caret;
    s.selectionLength = 0;
    return s;
}

Ipv4EditState backspaced(Ipv4EditState s)
{
    if (s.selectionLength > 0) {
        s.text.remove(s.selectionStart, s.selectionLength);
        s.caret = s.selectionStart;
    } else if (s.caret > 0) {
        s.text.remove(s.caret - 1, 1);
        --s.caret;
    }
    s.selectionStart = s.caret;
    s.selectionLength = 0;
    return s;
}

Ipv4KeyResult pass(const Ipv4EditState &s, Ipv4Key key, QChar c)
{
    return {true, key == Ipv4Key::Backspace ? backspaced(s) : typed(s, QString(c))};
}

Ipv4KeyResult drop(Ipv4EditState s)
{
    // Clamps the caret because the rewrites in keyAtEnd may have shortened the text.
    s.caret = qBound(0, s.caret, int(s.text.size()));
    return {false, s};
}

void atEnd(Ipv4EditState &s)
{
    s.caret = int(s.text.size());
    s.selectionStart = s.caret;
    s.selectionLength = 0;
}

Ipv4KeyResult keyAtEnd(Ipv4EditState s, Ipv4Key key, QChar c)
{
    QString &t = s.text;
    if (key == Ipv4Key::Character && isDigit(c)) {
        // A digit after a complete three-digit group closes that group first. "192" plus "1"
        // becomes "192.1", and "300" plus "1" becomes "255.1". A group reading 0 is not closed,
        // and nothing is closed once three dots exist.
        const int last = t.size() >= 3 ? numberOf(t.right(3)) : -1;
        if (last > 0 && t.count(QLatin1Char('.')) < 3) {
            if (last >= 256)
                t.replace(t.size() - 3, 3, QStringLiteral("255"));
            t.append(QLatin1Char('.'));
            atEnd(s);
        }
    } else if (key == Ipv4Key::Character) { // "."
        if (t.count(QLatin1Char('.')) == 3)
            return drop(s);
        const int dot = int(t.lastIndexOf(QLatin1Char('.')));
        const QString group = t.mid(dot + 1);
        const int value = numberOf(group);
        // A final group that is not a run of digits is cut back to its dot, and the dot is
        // refused.
        if (value < 0) {
            t.truncate(dot + 1);
            atEnd(s);
            return drop(s);
        }
        // "00" becomes "0", and "256" followed by "." becomes "255.".
        if (value == 0 && group != QLatin1String("0"))
            t.replace(dot + 1, group.size(), QStringLiteral("0"));
        else if (value > 255)
            t.replace(t.size() - 3, 3, QStringLiteral("255"));
        atEnd(s);
    }
    if (key != Ipv4Key::Backspace && t.count(QLatin1Char('.')) == 3) {
        const int dot = int(t.lastIndexOf(QLatin1Char('.')));
        const QString fourth = t.mid(dot + 1);
        if (fourth.size() >= 3) {
            const int value = numberOf(fourth);
            t.replace(dot + 1, fourth.size(), value > 255 ? QStringLiteral("255") : QString::number(qMax(value, 0)));
            atEnd(s);
            return drop(s);
        }
    }
    return pass(s, key, c);
}

Ipv4KeyResult keyInside(const Ipv4EditState &s, Ipv4Key key, QChar c)
{
    if (key == Ipv4Key::Backspace)
        return pass(s, key, c);
    const QString &t = s.text;
    // Inside the text a dot is accepted while fewer than three exist.
    if (c == QLatin1Char('.'))
        return t.count(QLatin1Char('.')) == 3 ? drop(s) : pass(s, key, c);
    // The group around the caret or selection is rebuilt as it would look after the key: a caret
    // between "1" and "2" with "5" typed gives "152". More than three digits, or a value of 256 or
    // more, drops the key.
    const int left = s.selectionLength > 0 ? s.selectionStart : s.caret;
    const int right = s.selectionLength > 0 ? s.selectionStart + s.selectionLength : s.caret;
    int from = left;
    while (from > 0 && t.at(from - 1) != QLatin1Char('.'))
        --from;
    int to = right;
    while (to < t.size() && t.at(to) != QLatin1Char('.'))
        ++to;
    const QString group = t.mid(from, left - from) + c + t.mid(right, to - right);
    const int value = numberOf(group);
    if (group.size() > 3 || value < 0 || value >= 256)
        return drop(s);
    return pass(s, key, c);
}

} // namespace

Ipv4KeyResult ApplyIpv4Key(const Ipv4EditState &state, Ipv4Key key, QChar character, const QString &clipboard)
{
    if (key == Ipv4Key::Copy || key == Ipv4Key::Paste) {
        // Both keys need a valid address on the clipboard; copy then leaves the state unchanged.
        if (!discovery::ParseIpv4(clipboard.trimmed()))
            return drop(state);
        if (key == Ipv4Key::Copy)
            return {true, state};
        // Paste replaces the whole text whatever the caret or selection, leaving the caret at the
        // end.
        Ipv4EditState pasted{clipboard.trimmed(), 0, 0, 0}; // the address replaces the text
        atEnd(pasted);
        return {true, pasted};
    }
    if (key == Ipv4Key::Character && character != QLatin1Char('.') && !isDigit(character))
        return drop(state);
    // No address starts with a dot, even in an empty edit.
    if (key == Ipv4Key::Character && character == QLatin1Char('.')
        && (state.caret == 0 || state.text.endsWith(QLatin1Char('.'))))
        return drop(state);
    QString rest = state.text;
    if (state.selectionLength > 0)
        rest.remove(state.selectionStart, state.selectionLength);
    // When nothing would remain besides the key, it is taken as it is: "7" typed over a fully
    // selected address gives "7".
    if (rest.isEmpty())
        return pass(state, key, character);
    // A caret at the end goes to keyAtEnd even when a selection is present.
    if (state.caret >= state.text.size())
        return keyAtEnd(state, key, character);
    return keyInside(state, key, character);
}

} // namespace terminals
