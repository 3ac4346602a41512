#pragma once

#include <QString>

namespace terminals {

// The state of an address edit: its text, caret and selection.
struct Ipv4EditState {
    QString text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;
    bool operator==(const Ipv4EditState &) const = default;
};

// A key typed into an address edit.
enum class Ipv4Key { Character, Backspace, Copy, Paste };

struct Ipv4KeyResult {
    bool accepted = false;
    Ipv4EditState state; // the edit after the key (the key's own effect included when accepted)
};

// The input mask of dotted IPv4 edits: digits, "." and backspace only; a dot goes in before a
// fourth digit; a group above 255 becomes 255 when it is closed; the fourth group never takes a
// fourth digit; copy and paste pass only with a valid address on the clipboard. A pure function,
// so the edits of the terminal panel and of the setup wizard behave alike.
Ipv4KeyResult ApplyIpv4Key(const Ipv4EditState &state, Ipv4Key key, QChar character = {}, const QString &clipboard = {});

} // namespace terminals
