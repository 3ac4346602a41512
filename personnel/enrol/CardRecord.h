#pragma once

#include "personnel/enrol/CardSettings.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace personnel {

// What a card carries of a person.
struct CardPerson {
    QString userid;
    QString password;         // the person's password (digits, may be empty)
    bool administrator = false;
    int verifyIndex = 0;      // L_bdfs: 0 and 2 give 00, 1 gives 01, 3 gives 02
    int group = 1;            // access group 0-16
    QDate birthday;           // null: day 0 of the calendar (1899-12-30)
    QDateTime now;
    QString name;
    QByteArray finger1;       // the stored templates (UserFinger 0 and 1), empty when none
    QByteArray finger2;
    QString terminalPassword; // the checked terminal's communication password, or the default
};

// A password as written on a card before scrambling: its length digit, then its value as 5 hex
// digits (0 when empty or not a number).
QString CardPasswordField(const QString &password);
// The 6 digits scrambled with the first four bytes of finger 1's template (zeros when none).
QString ScrambleCardPassword(const QString &sixDigits, const QByteArray &keyBytes, const CardScramble &constants);

// The card record: eight parts of fixed widths (32, 32, 32, 64, 128, 64, 384, 384 hex digits, upper
// case). The name's parts are cut on a character boundary so that the later parts keep their
// offsets: at most 32 bytes in the system code page and 64 bytes of UTF-8.
QString BuildCardRecord(const CardPerson &person, const CardScramble &constants);

namespace cardpart {
constexpr int Widths[8] = {32, 32, 32, 64, 128, 64, 384, 384};
constexpr int RecordDigits = 1120;
} // namespace cardpart

} // namespace personnel
