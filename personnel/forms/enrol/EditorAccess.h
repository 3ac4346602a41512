#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QLabel;

namespace personnel {

// What the editor's enrolment, card and QR parts read of the editor and do to it.
struct EditorAccess {
    QSqlDatabase db;
    std::function<QString()> userid;   // L_bh
    std::function<QString()> password; // L_mm
    // Work in progress: the pages and Save are disabled (true) or enabled again (false).
    std::function<void(bool busy)> setBusy;
    // A note of long work in the main window's status bar; empty: the note is over.
    std::function<void(const QString &note)> statusNote;
};

// Shows a prompt in the editor's colours: blue for prompts and success, red for errors.

void ShowPrompt(QLabel *label, const QString &text, bool error);

} // namespace personnel
