#pragma once

#include <QString>
#include <array>

namespace core {

// The logged-on operator.
struct TLoginUser {
    int OPid = 0;
    QString Name;     // upper case
    QString Password; // as typed at login
    std::array<int, 14> Powers{}; // the rights masks 1 to 14 of the operator's group
    QString Depts;    // comma list of the managed department ids, beginning with 0
};

extern TLoginUser LoginUser;

} // namespace core
