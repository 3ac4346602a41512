/*
 * Turns the face server's asynchronous events into blocking requests for one terminal. The
 * constructor connects the server's signals with handlers that, on whichever thread emits, keep
 * only this terminal's events and post a closure into a mutex-guarded queue. request() clears that
 * queue, resets the status and counters and sends; wait() then drains the queue on the calling
 * thread, where the closures call the on… callbacks and settle the status. Status-only answers
 * settle at once, and list answers settle on their last item.
 */
#include "terminals/face/FaceChannel.h"

#include "platform/Clock.h"
#include "terminals/face/IFaceServer.h"

#include <QCoreApplication>
#include <chrono>

namespace terminals {

namespace {

// How long the waiting thread sleeps between looks when nothing arrives.
constexpr std::chrono::milliseconds kSlice{20};

} // namespace

FaceChannel::FaceChannel(FaceTarget target) : m_target(std::move(target))
{
    if (m_target.server)
        connectEvents();
}

FaceChannel::~FaceChannel()
{
    // The connected lambdas capture this but use the server as their context object, so the
    // connections would outlive the channel unless they are cut here, and a later event would
    // reach a destroyed channel.
    for (const QMetaObject::Connection &c : m_connections)
        QObject::disconnect(c);
}

void FaceChannel::post(std::function<void()> handle)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(handle));
    }
    m_arrived.notify_one();
}

void FaceChannel::listEvent(const FaceEventHeader &h, int current, int total, const std::function<void()> &item)
{
    // Any list event, even a failing one, counts as activity and moves the timeout forward.
    m_lastEvent = platform::Clock::now();
    if (!h.ok()) {
        settle(false);
        return;
    }
    // A total of 0 settles as success without calling item, so m_recTotal and m_recRead stay 0.
    if (total == 0) { // an empty list
        settle(true);
        return;
    }
    m_recTotal = total;
    if (onListProgress)
        onListProgress(current, total);
    item();
    // current runs up to total: with total 3, the request settles on the third item, after that
    // item's callback has run.
    if (current == total)
        settle(true);
}

void FaceChannel::connectEvents()
{
    IFaceServer *s = m_target.server;
    const QString serial = m_target.serial;
    // Runs on the emitting thread: only answers of this terminal are queued, to be handled in wait().
    const auto ours = [serial](const FaceEventHeader &h) { return h.devSn == serial; };
    // watch connects one signal with a lambda that takes the header plus that signal's own
    // arguments. The posted closure copies the header and the arguments, because the references
    // the signal passes do not outlive the emission.
    const auto watch = [&](auto signal, auto handler) {
        m_connections.push_back(QObject::connect(
            s, signal, s,
            [this, ours, handler](const FaceEventHeader &h, auto... args) {
                if (ours(h))
                    post([this, handler, h, args...] { handler(this, h, args...); });
            },
            Qt::DirectConnection));
    };
    const auto statusOnly = [](FaceChannel *c, const FaceEventHeader &h) { c->settle(h.ok()); };
    for (auto signal : {&IFaceServer::OnEventCAddUserInfo, &IFaceServer::OnEventAddUserAndFeature,
                        &IFaceServer::OnEventCDelSingleUser, &IFaceServer::OnEventCDelAllUsers,
                        &IFaceServer::OnEventCDelUserAccess, &IFaceServer::OnEventCSetDeviceTime,
                        &IFaceServer::OnEventCSetRecogThreshold, &IFaceServer::OnEventSetAdminPWD})
        watch(signal, statusOnly);
    // The current terminal went away: its pending request fails at once.
    watch(&IFaceServer::OnEventCDisconnect, [](FaceChannel *c, const FaceEventHeader &) { c->settle(false); });

    // A failing answer settles as failed without calling onFeature, and an empty template settles
    // as success without calling it.
    watch(&IFaceServer::OnEventCGetSingleUserFeature, [](FaceChannel *c, const FaceEventHeader &h, const FaceUserFeature &f) {
        if (h.ok() && f.featureLen > 0 && c->onFeature)
            c->onFeature(f);
        c->settle(h.ok());
    });
    watch(&IFaceServer::OnEventCGetAllUsersInfo, [](FaceChannel *c, const FaceEventHeader &h, const FaceUserItem &item) {
        c->listEvent(h, item.currentItem, item.totalItems, [c, &item] {
            ++c->m_recRead;
            if (c->onUser)
                c->onUser(item);
        });
    });
    // Both record lists share this; only the check type differs, e.g. a QDB item with signType 1
    // is reported with checkType 0. Items with a non-zero status still count toward progress and
    // settling, but not toward m_recRead.
    const auto record = [](FaceChannel *c, const FaceEventHeader &h, const FaceRecordItem &item, int checkType) {
        c->listEvent(h, item.currentItem, item.totalItems, [c, &item, checkType] {
            if (item.status != 0)
                return; // only status 0 is an attendance record
            ++c->m_recRead;
            if (c->onRecord)
                c->onRecord(item, checkType);
        });
    };
    watch(&IFaceServer::OnEventCGetAllUsersAccess, [record](FaceChannel *c, const FaceEventHeader &h, const FaceRecordItem &item) {
        record(c, h, item, item.recType);
    });
    watch(&IFaceServer::OnEventGetAllUsersAccessQDB, [record](FaceChannel *c, const FaceEventHeader &h, const FaceRecordItem &item) {
        record(c, h, item, item.signType - 1);
    });
    watch(&IFaceServer::OnEventGetStorage, [](FaceChannel *c, const FaceEventHeader &h, const FaceStorage &v) {
        if (h.ok() && c->onStorage)
            c->onStorage(v);
        c->settle(h.ok());
    });
    watch(&IFaceServer::OnEventGetSysDeviceInfo, [](FaceChannel *c, const FaceEventHeader &h, const FaceDeviceInfo &v) {
        if (h.ok() && c->onDeviceInfo)
            c->onDeviceInfo(v);
        c->settle(h.ok());
    });
    watch(&IFaceServer::OnEventGetRecogThreshold, [](FaceChannel *c, const FaceEventHeader &h, const FaceThreshold &v) {
        if (h.ok() && c->onThreshold)
            c->onThreshold(v);
        c->settle(h.ok());
    });
    watch(&IFaceServer::OnEventGetAdminPWD, [](FaceChannel *c, const FaceEventHeader &h, const FaceAdminPassword &v) {
        if (h.ok() && c->onAdminPassword)
            c->onAdminPassword(v);
        c->settle(h.ok());
    });
}

FaceResult FaceChannel::request(const std::function<int(IFaceServer &, const QString &)> &send)
{
    if (!m_target.reachable())
        return FaceResult::Refused;
    {
        // Answers left over from an earlier request that timed out are not this request's.
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
    // Status, counters and activity time start fresh for each request, and the timeout is measured
    // from here until a list event moves m_lastEvent.
    m_status = Status::Pending;
    m_recTotal = 0;
    m_recRead = 0;
    m_lastEvent = platform::Clock::now();
    if (send(*m_target.server, m_target.serial) != kFaceQueued)
        return FaceResult::Refused;
    return wait();
}

FaceResult FaceChannel::wait()
{
    for (;;) {
        // The waiting thread's own queue (a terminal job's worker): a server living on this thread
        // delivers its queued events only here; user input is left out.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::deque<std::function<void()>> arrived;
        {
            std::lock_guard lock(m_mutex);
            // Swapping under the lock lets the closures run without holding it, so the emitting
            // thread can keep posting meanwhile.
            arrived.swap(m_queue);
        }
        for (const auto &handle : arrived) {
            if (m_status != Status::Pending)
                break; // items after the answer are not this request's
            handle();
        }
        if (m_status != Status::Pending)
            return m_status == Status::Done ? FaceResult::Done : FaceResult::Failed;
        if (m_target.cancelled && m_target.cancelled())
            return FaceResult::Cancelled;
        // With the 30 s bound, a list whose last item came at 25 s times out at 55 s if nothing
        // further arrives.
        if (m_lastEvent.msecsTo(platform::Clock::now()) >= kFaceWaitMs)
            return FaceResult::TimedOut;
        std::unique_lock lock(m_mutex);
        // Sleeps at most 20 ms and wakes early when a closure is queued, so cancellation and the
        // timeout are checked about once per slice.
        m_arrived.wait_for(lock, kSlice, [this] { return !m_queue.empty(); });
    }
}

} // namespace terminals
