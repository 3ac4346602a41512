#pragma once

#include <QString>
#include <array>

namespace core {

// The logged-on operator. The password typed at login is never kept: a password change checks
// the old one against the stored hash.
struct TLoginUser {
    int OPid = 0;
    QString OPName;                // the name as typed, upper case
    std::array<int, 14> Powers{};  // the rights masks 1 to 14 of the operator's group (Powers[0] is mask 1)
    QString DeptList;              // "0" and ",<Deptid>" for each managed department, ascending

    // Mask n (1-14) has bit k.
    bool hasPower(int mask, int bit) const;
};

extern TLoginUser LoginUser;

} // namespace core
