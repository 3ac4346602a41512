#include "personnel/people/PersonValidation.h"

#include "core/language/LanguageTexts.h"
#include "personnel/people/CustomFields.h"
#include "personnel/people/PersonStore.h"

#include <QRegularExpression>

namespace personnel {

namespace {

bool digitsOnly(const QString &text, int maxLength)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return text.size() <= maxLength && digits.match(text).hasMatch();
}

} // namespace

PersonProblem ValidatePerson(const Person &person, bool isNew, const QStringList &customValues,
                             const PersonStore &store)
{
    if (person.Userid.isEmpty())
        return PersonProblem::EmptyUserid;
    if (isNew) {
        if (person.Userid.startsWith(QLatin1Char('0')))
            return PersonProblem::LeadingZero;
        if (!digitsOnly(person.Userid, 12))
            return PersonProblem::BadUserid;
    }
    if (person.Name.trimmed().isEmpty())
        return PersonProblem::EmptyName;
    if (!person.CardNum.isEmpty() && !digitsOnly(person.CardNum, 10))
        return PersonProblem::BadCard;
    for (const QString &value : customValues)
        if (!IsValidCustomValue(value))
            return PersonProblem::CommaInValue;
    if (isNew && store.exists(person.Userid))
        return PersonProblem::DuplicateUserid;
    if (!person.CardNum.isEmpty() && store.cardTaken(person.CardNum, person.Userid))
        return PersonProblem::DuplicateCard;
    const QString userCode = person.UserCode.isEmpty() ? person.Userid : person.UserCode;
    if (store.userCodeTaken(userCode, person.Userid))
        return PersonProblem::DuplicateUserCode;
    return PersonProblem::None;
}

QString PersonProblemText(PersonProblem problem)
{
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
    }
    return {};
}

} // namespace personnel
