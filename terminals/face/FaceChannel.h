#pragma once

#include "terminals/face/FaceEvents.h"
#include "terminals/face/FaceTarget.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace terminals {

class IFaceServer;

// How one face request ended.
enum class FaceResult {
    Done,      // the answer reported success (FaceSdkStatus 1)
    Failed,    // the answer reported a failure, or the terminal went away (9)
    Refused,   // the server did not take the request (non-zero result); no answer comes
    TimedOut,  // no answer, nor a list item, for the wait's bound
    Cancelled, // closing or Stop
};

// The request pattern of the face terminals: a request, then a wait until its answer. The server's
// events may come on any thread; each is queued here and handled on the waiting thread, inside the
// wait, so that list items reach the caller's database connection on its own thread. The wait
// ends kFaceWaitMs after the request or after the last event of this terminal, whichever is later
// (a long list keeps it going), measured on the program's clock so that tests drive it.
class FaceChannel {
public:
    static constexpr qint64 kFaceWaitMs = 30000;

    explicit FaceChannel(FaceTarget target);
    ~FaceChannel();
    FaceChannel(const FaceChannel &) = delete;
    FaceChannel &operator=(const FaceChannel &) = delete;

    // What the list and value events deliver; called on the waiting thread.
    std::function<void(const FaceUserItem &)> onUser;         // a user list item (total above 0)
    std::function<void(const FaceRecordItem &, int checkType)> onRecord; // a record of status 0
    std::function<void(const FaceUserFeature &)> onFeature;   // a template of length above 0
    std::function<void(const FaceStorage &)> onStorage;
    std::function<void(const FaceDeviceInfo &)> onDeviceInfo;
    std::function<void(const FaceThreshold &)> onThreshold;
    std::function<void(const FaceAdminPassword &)> onAdminPassword;
    std::function<void(int current, int total)> onListProgress; // every list item, stored or not

    // Sends one request (FaceSdkStatus := 0) and waits for its answer.
    FaceResult request(const std::function<int(IFaceServer &, const QString &serial)> &send);

    const FaceTarget &target() const { return m_target; }
    int RecTotal() const { return m_recTotal; }
    int RecRead() const { return m_recRead; }

private:
    enum class Status { Pending, Done, Failed };
    void post(std::function<void()> handle);
    void settle(bool ok) { m_status = ok ? Status::Done : Status::Failed; }
    void listEvent(const FaceEventHeader &h, int current, int total, const std::function<void()> &item);
    void connectEvents();
    FaceResult wait();

    FaceTarget m_target;
    std::vector<QMetaObject::Connection> m_connections;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::function<void()>> m_queue; // handlers of events not yet handled
    Status m_status = Status::Pending;
    QDateTime m_lastEvent; // FaceEventTick
    int m_recTotal = 0;
    int m_recRead = 0;
};

} // namespace terminals
