#pragma once

#include <QString>
#include <functional>

namespace terminals {

class IFaceServer;

// One face terminal as an operation reaches it: the server, the terminal's serial and the check
// that ends every wait (the program closing, the operator's Stop).
struct FaceTarget {
    IFaceServer *server = nullptr;
    QString serial; // FaceDevSn
    std::function<bool()> cancelled;

    bool reachable() const { return server && !serial.isEmpty(); }
};

} // namespace terminals
