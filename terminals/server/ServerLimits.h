#pragma once

namespace core {
struct TBaseSet;
}

namespace terminals {

// What the terminal server allows a connection, so that no peer can hold its thread, its memory
// or its connection slots. Times are milliseconds of the program clock.
struct ServerLimits {
    int maxConnections = 500;          // [CommSetting] ServerMaxConnections; at the cap, connections bound
                                       // to unregistered ids go first, then unidentified ones
    int identifyTimeoutMs = 30000;     // to answer the greeting (0xB8) or send a keep-alive with an id
    int silentKeepAlivePeriods = 3;    // a bound connection silent this long is closed ...
    int keepAlivePeriodMs = 60000;     // ... counting this period, or its own longest gap when longer
    int minSilenceMs = 30000;          // and never less than this
    int partialFrameTimeoutMs = 5000;  // a start byte whose frame does not complete ([CommSetting] NET_RespTimeout)
    int badFramesInRow = 10;           // bad frames without a good one before the connection is closed
    int pushQueueCapacity = 4096;      // pushes waiting for the store before pushing connections pause
    int listenBacklog = 1024;          // the kernel's queue of connections not yet accepted
    int sweepIntervalMs = 1000;        // how often the time limits are checked
    int refusedIdsRemembered = 1024;   // unregistered ids closed to make room that are not counted again
    int refusedReportIntervalMs = 60000; // such ids are written to err.log as one count at most this often

    static ServerLimits fromSettings(const core::TBaseSet &settings);
};

} // namespace terminals
