#pragma once

#include "personnel/people/Person.h"

#include <QString>
#include <QStringList>

namespace personnel {

class PersonStore;

// Why a person cannot be saved; each has its message in the language file.
enum class PersonProblem {
    None,
    EmptyUserid,     // Msg83
    BadUserid,       // not 1-12 digits
    LeadingZero,     // Msg159
    DuplicateUserid, // Msg84
    EmptyName,       // Msg87
    BadCard,         // not digits, or more than 10
    DuplicateCard,   // Msg160
    DuplicateUserCode, // Msg84
    CommaInValue,    // a custom value with ","
};

// Checks a person before saving: a new person's Userid (digits, at most 12, no leading "0",
// not yet used), the name, the card (digits, at most 10, nobody else's) and the personnel
// number (nobody else's; empty stands for the Userid), and the custom values.
PersonProblem ValidatePerson(const Person &person, bool isNew, const QStringList &customValues,
                             const PersonStore &store);

// The problem's text in the current language.
QString PersonProblemText(PersonProblem problem);

} // namespace personnel
