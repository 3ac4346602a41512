/*
 * Merges the stored, shown and edited forms of a person, field by field, into the person to save.
 */
#include "personnel/people/PersonEdit.h"

namespace personnel {

Person KeepUntouchedFields(const Person &loaded, const Person &shown, const Person &edited)
{
    Person p = edited;
    // For each field, reached through a member pointer: if the form reads at save what it read
    // right after loading, the stored value wins. Loaded Name "Ann " shown as "Ann" and left as
    // "Ann" stays "Ann ".
    const auto keep = [&](auto Person::*field) {
        if (edited.*field == shown.*field)
            p.*field = loaded.*field;
    };
    keep(&Person::Userid);
    keep(&Person::UserCode);
    keep(&Person::Name);
    keep(&Person::Sex);
    keep(&Person::Pwd);
    keep(&Person::Deptid);
    keep(&Person::Nation);
    keep(&Person::Birthday);
    keep(&Person::EmployDate);
    keep(&Person::Telephone);
    keep(&Person::Duty);
    keep(&Person::NativePlace);
    keep(&Person::IDCard);
    keep(&Person::Address);
    keep(&Person::Mobile);
    keep(&Person::Educated);
    keep(&Person::Polity);
    keep(&Person::Specialty);
    keep(&Person::IsAtt);
    keep(&Person::IsOverTime);
    keep(&Person::IsRest);
    keep(&Person::MgFlag);
    keep(&Person::CardNum);
    keep(&Person::Picture);
    keep(&Person::UserFlag);
    keep(&Person::Groupid);
    keep(&Person::OtherInfo);
    keep(&Person::ClassFlag);
    keep(&Person::AdminGroupId);
    // The group is cleared only when the operator changed the flag and the result is not
    // administrator. Changing the flag from 3 to 1 with group 4 gives group 0.
    if (edited.MgFlag != shown.MgFlag && p.MgFlag != AdministratorFlag)
        p.AdminGroupId = 0;
    return p;
}

} // namespace personnel
