#pragma once

#include <QSqlDatabase>
#include <QString>

namespace core {

// How one press of the login button ended.
enum class LoginOutcome {
    EmptyName,     // nothing typed: the name field gets the focus
    UnknownName,   // [Resource] ErrorUser shown; does not count as a failure
    WrongPassword, // [Resource] ErrorPwd with the chances left; the password field gets the focus
    Ended,         // the third wrong password: [Resource] AutoExitSystem shown, the program ends
    LoggedOn,      // LoginUser filled, LoggedOn and DeptTreesDirty set, the trees refreshed
};

// The checks of one login window. Three wrong passwords in one window end the program; a new
// window (another lock, a re-login) starts counting again. The typed password is only hashed
// and compared (in constant time) and never kept.
class TLoginCheck {
public:
    // lockedName: the lock screen's operator, whose name cannot be changed; empty for the start-up
    // and a re-login, where anybody may log on.
    explicit TLoginCheck(QSqlDatabase db, QString lockedName = QString());

    LoginOutcome attempt(const QString &typedName, const QString &password);
    int failures() const { return m_failures; }
    const QString &lockedName() const { return m_lockedName; }

private:
    QSqlDatabase m_db;
    QString m_lockedName;
    int m_failures = 0;
};

// Gives the operators without a stored password (the creation scripts' "admin") the hash of the
// initial password. Runs once on a new database and before the first login of a session.
void ProvisionMissingPasswords(QSqlDatabase db, const QString &initialPassword);

} // namespace core
