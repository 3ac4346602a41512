/*
 * Carries out the operators page's changes through OperatorStore. Each write the database refuses
 * is reported through tellNotSaved, and every added or deleted group or operator is written to the
 * operation log after it succeeds. Changes that touch the logged-on operator are refused (delete,
 * reset) or copied into LoginUser (rights, departments) only after the database write succeeds.
 */
#include "core/operators/OperatorAdmin.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/operators/RightsTable.h"
#include "core/security/PasswordHash.h"

namespace core {

namespace {

void tell(const QString &text, int icon = 1)
{
    ShowInfoBox(MsgCaption1, text, icon);
}

// A write the database refused, with its text; the page keeps what the operator typed.
bool tellNotSaved(const OperatorStore &store)
{
    // Shows the refusal and returns false, so callers can return it directly.
    tell(GetLangText("Resource", "SaveRecordErr", "保存失败！") + QLatin1Char('\n') + store.lastError(), 2);
    return false;
}

bool askDelete()
{
    // Only the answer 1 counts as yes; any other answer cancels.
    return AskSure(MsgCaption2, GetLangText("Resource", "DeleteSelectedRecord", "确定要删除选中的记录吗？")) == 1;
}

} // namespace

OperatorAdmin::OperatorAdmin(QSqlDatabase db, QString initialPassword)
    : m_store(db), m_initialPassword(std::move(initialPassword))
{
}

bool OperatorAdmin::isLoggedOn(const QString &name) const
{
    // Ignores case, since LoginUser.OPName is stored in upper case.
    return name.compare(LoginUser.OPName, Qt::CaseInsensitive) == 0;
}

std::optional<int> OperatorAdmin::addGroup(const QString &typedName, const QSet<QString> &checkedBoxes)
{
    // The name is cut before the empty check and before the existence check, so a long name is
    // checked as it will be stored.
    const QString name = typedName.left(OperatorNameWidth);
    if (name.isEmpty())
        return std::nullopt;
    if (m_store.groupExists(name)) {
        tell(GetLangText("Resource", "Information1", "输入的用户组名已存在！"));
        return std::nullopt;
    }
    const auto id = m_store.addGroup(name, CollectRightsMasks(checkedBoxes));
    if (!id) {
        tellNotSaved(m_store);
        return std::nullopt;
    }
    AddOpLog(GetLangText("Resource", "WriteOPLog18", "增加用户组") + QLatin1Char(' ') + name);
    return id;
}

bool OperatorAdmin::deleteGroup(int groupId, const QString &name)
{
    // Members are checked before the question, so the operator is not asked about a deletion that
    // would be refused.
    if (!m_store.groupMembers(groupId).isEmpty()) {
        tell(GetLangText("Resource", "Information2", "该用户组下面有用户，不能删除！"), 2);
        return false;
    }
    if (!askDelete())
        return false;
    if (!m_store.deleteGroup(groupId))
        return tellNotSaved(m_store);
    AddOpLog(GetLangText("Resource", "WriteOPLog19", "删除用户组") + QLatin1Char(' ') + name);
    return true;
}

std::optional<OperatorAdmin::SavedRights> OperatorAdmin::saveGroupRights(int groupId, const QString &groupName, QSet<QString> checkedBoxes)
{
    // checkedBoxes is taken by value, so adding these boxes changes only the rights saved and
    // shown, not the caller's set.
    if (groupName.toLower() == QLatin1String("admin"))
        checkedBoxes << QStringLiteral("C_Power1") << QStringLiteral("C_Power1_10");
    SavedRights saved;
    saved.masks = CollectRightsMasks(checkedBoxes);
    saved.checkedBoxes = checkedBoxes;
    saved.own = false;
    // own becomes true if any member of the group is the logged-on operator.
    for (const QString &member : m_store.groupMembers(groupId))
        saved.own = saved.own || isLoggedOn(member);
    if (!m_store.setGroupMasks(groupId, saved.masks)) {
        tellNotSaved(m_store);
        return std::nullopt;
    }
    // LoginUser follows only after the database accepted the masks.
    if (saved.own)
        LoginUser.Powers = saved.masks;
    tell(GetLangText("Resource", "SaveUserPower", "保存用户权限完成！"));
    return saved;
}

std::optional<int> OperatorAdmin::addOperator(const QString &typedName, int groupId, const QList<int> &checkedDepts)
{
    const QString name = typedName.left(OperatorNameWidth);
    if (name.isEmpty())
        return std::nullopt;
    if (m_store.operatorExists(name)) {
        tell(GetLangText("Resource", "Information3", "输入的用户名已存在！"));
        return std::nullopt;
    }
    const QString hash = HashPassword(m_initialPassword);
    // An empty hash leaves the operator unadded without any message.
    if (hash.isEmpty())
        return std::nullopt;
    const auto opid = m_store.addOperator(name, groupId, hash);
    if (!opid) {
        tellNotSaved(m_store);
        return std::nullopt;
    }
    AddOpLog(GetLangText("Resource", "WriteOPLog4", "增加管理员") + name);
    // Departments are written after the operator row exists. A failure here is shown but still
    // returns the new id.
    if (!m_store.setOperatorDepts(*opid, std::set<int>(checkedDepts.begin(), checkedDepts.end())))
        tellNotSaved(m_store); // the operator is added, without departments
    return opid;
}

bool OperatorAdmin::deleteOperator(const QString &name)
{
    // The logged-on check comes first, so no question is asked for one's own name.
    if (name.isEmpty() || isLoggedOn(name) || !askDelete())
        return false;
    if (!m_store.deleteOperator(name))
        return tellNotSaved(m_store);
    AddOpLog(GetLangText("Resource", "WriteOPLog3", "删除管理员") + name);
    return true;
}

bool OperatorAdmin::resetPassword(const QString &name)
{
    if (name.isEmpty() || isLoggedOn(name))
        return false;
    if (AskSure(MsgCaption2, GetLangText("Resource", "Information4", "确定要修改选中的用户的密码么？")) != 1)
        return false;
    const auto opid = m_store.operatorId(name);
    // A name no longer in the store gives false without a message.
    if (!opid)
        return false;
    if (!m_store.setPasswordHash(*opid, HashPassword(m_initialPassword)))
        return tellNotSaved(m_store);
    tell(GetLangText("Resource", "Information5", "操作完成！"));
    AddOpLog(GetLangText("Resource", "WriteOPLog13", "恢复管理员密码") + name);
    return true;
}

bool OperatorAdmin::applyDeptsAndClients(const QString &name, const QList<int> &deptIds, const QList<int> &clientNumbers)
{
    if (deptIds.isEmpty()) {
        tell(GetLangText("Resource", "Information17", "请至少选择一个部门！"));
        return false;
    }
    const auto opid = m_store.operatorId(name);
    if (!opid)
        return false;
    // Departments are written before terminals. If the terminal write fails, the new departments
    // already stand.
    if (!m_store.setOperatorDepts(*opid, std::set<int>(deptIds.begin(), deptIds.end()))
        || !m_store.setOperatorClients(*opid, std::set<int>(clientNumbers.begin(), clientNumbers.end())))
        return tellNotSaved(m_store);
    if (isLoggedOn(name))
        LoginUser.DeptList = m_store.deptList(*opid);
    tell(GetLangText("Resource", "SaveUserPower", "保存用户权限完成！"));
    return true;
}

OperatorAdmin::PasswordChange OperatorAdmin::changeOwnPassword(const QString &oldPassword, const QString &newPassword, const QString &repeated)
{
    const auto stored = m_store.passwordHash(LoginUser.OPid);
    // A missing stored hash counts as a wrong old password. This check comes first, so it wins
    // over a mismatch of the new passwords.
    if (!stored || !VerifyPassword(oldPassword, *stored)) {
        tell(GetLangText("Resource", "OldPwdError", "旧密码输入不正确，请重新输入！"));
        return PasswordChange::OldWrong;
    }
    if (newPassword != repeated) {
        tell(GetLangText("Resource", "NosamePwd", "输入的新密码和确认密码不一致，请重新输入！"));
        return PasswordChange::NotSame;
    }
    // Checked after the match, so two empty entries give Empty, not NotSame.
    if (newPassword.isEmpty()) {
        tell(GetLangText("Resource", "EmptyPwd", "新密码不能为空！"));
        return PasswordChange::Empty;
    }
    if (!m_store.setPasswordHash(LoginUser.OPid, HashPassword(newPassword))) {
        tellNotSaved(m_store);
        return PasswordChange::Failed;
    }
    tell(GetLangText("Resource", "EditPwdOK", "管理员密码修改成功！"));
    return PasswordChange::Done;
}

} // namespace core
