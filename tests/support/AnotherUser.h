#pragma once

#include <sys/fsuid.h>
#include <sys/types.h>
#include <thread>

namespace testsupport {

// The user another user's moves are made as: "nobody", whose primary group ("nogroup") is its own.
inline constexpr uid_t kNobody = 65534;

// `act` run in a thread whose file access is checked as another user ("nobody"): the thread's own
// file system ids change, the rest of the process keeps its own. What it makes belongs to that
// user, and what it may change is what that user may: another user's moves, made for real. Needs
// root to change the ids; without it the thread acts as the caller.
template <typename Act> std::thread asAnotherUser(Act act)
{
    return std::thread([act]() mutable {
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        act();
    });
}

} // namespace testsupport
