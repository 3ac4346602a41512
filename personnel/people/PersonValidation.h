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
    NameTooLong,     // longer than its Userinfo column
    UserCodeTooLong,
    DetailTooLong,   // sex, duty, telephone, address, password or another text longer than its column
};

// The Userinfo column widths (characters) a person's texts must fit, in the editor and in every import.
namespace UserinfoLength {
inline constexpr int Name = 50;
inline constexpr int UserCode = 20;
inline constexpr int Sex = 10;
inline constexpr int Address = 150;
inline constexpr int OtherText = 50; // Pwd, Nation, Telephone, Duty, NativePlace, IDCard, Mobile, ...
} // namespace UserinfoLength

// Checks a person before saving: a new person's Userid (digits, at most 12, no leading "0",
// not yet used), the name, the card (digits, at most 10, nobody else's) and the personnel
// number (nobody else's; empty stands for the Userid), every text within its column's width,
// and the custom values.
PersonProblem ValidatePerson(const Person &person, bool isNew, const QStringList &customValues,
                             const PersonStore &store);

// The problem's text in the current language.
QString PersonProblemText(PersonProblem problem);

} // namespace personnel
