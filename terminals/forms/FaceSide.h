#pragma once

#include <memory>

namespace terminals {

class FaceLiveRecords;
class IFaceServer;
class TerminalSide;

// The face-terminal server in the main window: its live records go to Checkinout and the real-time
// grid, its connections mark the terminal list. Made after the terminal side, it goes before it.
class FaceSide {
public:
    FaceSide(TerminalSide &terminals, IFaceServer &server);
    ~FaceSide();
    FaceSide(const FaceSide &) = delete;
    FaceSide &operator=(const FaceSide &) = delete;

    FaceLiveRecords &liveRecords() { return *m_live; }

private:
    std::unique_ptr<FaceLiveRecords> m_live;
};

} // namespace terminals
