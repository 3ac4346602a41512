/*
 * Checks a person's fields against shape, column-width and uniqueness rules, and maps each failure
 * to a message in the current language. ValidatePerson first runs the checks that need no
 * database: the Userid's shape for a new person, the name, the card's shape, text lengths and
 * custom values. Only then does it ask the PersonStore about duplicate Userid, card and personnel
 * number, and it returns the first problem found. PersonProblemText turns that result into the
 * text to show.
 */
#include "personnel/people/PersonValidation.h"

#include "core/language/LanguageTexts.h"
#include "personnel/people/CustomFields.h"
#include "personnel/people/PersonStore.h"

#include <QRegularExpression>

namespace personnel {

namespace {

// True only for a non-empty run of ASCII digits no longer than maxLength: "123" with maxLength 2
// fails on length, and "" fails the pattern.
bool digitsOnly(const QString &text, int maxLength)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() <= maxLength && digits.match(text).hasMatch();
}

// The first problem of length among the person's texts.
PersonProblem lengthProblem(const Person &p)
{
    // The checks run in a fixed order, so a person with both a long name and a long address
    // reports NameTooLong. Lengths count QString characters (UTF-16 units).
    if (p.Name.size() > UserinfoLength::Name)
        return PersonProblem::NameTooLong;
    if (p.UserCode.size() > UserinfoLength::UserCode)
        return PersonProblem::UserCodeTooLong;
    if (p.Sex.size() > UserinfoLength::Sex || p.Address.size() > UserinfoLength::Address)
        return PersonProblem::DetailTooLong;
    for (const QString *text : {&p.Pwd, &p.Nation, &p.Telephone, &p.Duty, &p.NativePlace, &p.IDCard, &p.Mobile,
                                &p.Educated, &p.Polity, &p.Specialty})
        if (text->size() > UserinfoLength::OtherText)
            return PersonProblem::DetailTooLong;
    return PersonProblem::None;
}

} // namespace

PersonProblem ValidatePerson(const Person &person, bool isNew, const QStringList &customValues,
                             const PersonStore &store)
{
    if (person.Userid.isEmpty())
        return PersonProblem::EmptyUserid;
    // The Userid's shape is checked only for a new person; an existing person's stored Userid is
    // accepted as it is.
    if (isNew) {
        // The leading zero is tested first, so "0123" gives LeadingZero rather than BadUserid.
        if (person.Userid.startsWith(QLatin1Char('0')))
            return PersonProblem::LeadingZero;
        if (!digitsOnly(person.Userid, 12))
            return PersonProblem::BadUserid;
    }
    if (person.Name.trimmed().isEmpty())
        return PersonProblem::EmptyName;
    // An empty card is allowed and skips both the shape check here and the duplicate check below.
    if (!person.CardNum.isEmpty() && !digitsOnly(person.CardNum, 10))
        return PersonProblem::BadCard;
    if (const PersonProblem tooLong = lengthProblem(person); tooLong != PersonProblem::None)
        return tooLong;
    for (const QString &value : customValues)
        if (!IsValidCustomValue(value))
            return PersonProblem::CommaInValue;
    // The store is queried only after every local check has passed, so a form with shape errors
    // causes no database query.
    if (isNew && store.exists(person.Userid))
        return PersonProblem::DuplicateUserid;
    // Passing the person's own Userid lets an existing person keep his card without it counting as
    // taken.
    if (!person.CardNum.isEmpty() && store.cardTaken(person.CardNum, person.Userid))
        return PersonProblem::DuplicateCard;
    // An empty personnel number stands for the Userid, so a new person "25" without one clashes
    // with anybody whose personnel number is "25".
    const QString userCode = person.UserCode.isEmpty() ? person.Userid : person.UserCode;
    if (store.userCodeTaken(userCode, person.Userid))
        return PersonProblem::DuplicateUserCode;
    return PersonProblem::None;
}

QString PersonProblemText(PersonProblem problem)
{
    // Every message is looked up in the "Message" section; the literal after each key is the text
    // used when the language file lacks that key.
    const QString r = QStringLiteral("Message");
    switch (problem) {
    case PersonProblem::None:
        return {};
    case PersonProblem::EmptyUserid:
        return core::GetLangText(r, "Msg83", QStringLiteral("人员编号不能为空，请输入！"));
    case PersonProblem::BadUserid:
        return core::GetLangText(r, "PersonBadUserid", QStringLiteral("人员编号只能是1到12位数字！"));
    case PersonProblem::LeadingZero:
        return core::GetLangText(r, "Msg159", QStringLiteral("人员编号首位不能是0，请重新输入！"));
    case PersonProblem::DuplicateUserid:
    // Both kinds of duplicate share one message key.
    case PersonProblem::DuplicateUserCode:
        return core::GetLangText(r, "Msg84", QStringLiteral("输入的人员编号已经存在，请重新输入！"));
    case PersonProblem::EmptyName:
        return core::GetLangText(r, "Msg87", QStringLiteral("人员姓名不能为空，请输入！"));
    case PersonProblem::BadCard:
        return core::GetLangText(r, "PersonBadCard", QStringLiteral("卡号只能是最多10位数字！"));
    case PersonProblem::DuplicateCard:
        return core::GetLangText(r, "Msg160", QStringLiteral("输入的卡号已经存在，请重新输入！"));
    case PersonProblem::CommaInValue:
        return core::GetLangText(r, "PersonCommaInValue", QStringLiteral("自定义字段的值不能包含逗号！"));
    case PersonProblem::NameTooLong:
        return core::GetLangText(r, "PersonNameTooLong", QStringLiteral("人员姓名最多50个字符！"));
    case PersonProblem::UserCodeTooLong:
        return core::GetLangText(r, "PersonUserCodeTooLong", QStringLiteral("工号最多20个字符！"));
    case PersonProblem::DetailTooLong:
        return core::GetLangText(r, "PersonDetailTooLong",
                                 QStringLiteral("人员资料过长：性别最多10个字符，地址最多150个，其他每项最多50个！"));
    }
    // Reached only for a value outside the enumerators, which gives no text.
    return {};
}

} // namespace personnel
