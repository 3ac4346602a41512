/*
 * Fakes the face terminal server for tests. Devices are kept by serial, and each scripted call is
 * first logged with its dispatch number and arguments. The call then returns a scripted result, or
 * changes the device and queues its events so they arrive on a later event loop pass, after the
 * call has returned. The script can force a result or op code per dispatch, drop a dispatch's
 * events, or disconnect after some list items.
 */
#include "support/face/FakeFaceServer.h"

#include <QMetaObject>

using namespace terminals;

namespace testsupport {

namespace {

// Op code in the event header for a failed operation; success is 0.
constexpr int kFailed = 1;
// A from of this value asks for the records still marked new; a to of it sets no upper bound.
const QString kNoTime = QStringLiteral("0000-00-00 00:00:00");

} // namespace

// Makes the device on first use or returns the existing one, resetting only serial and address.
FakeFaceServer::Device &FakeFaceServer::addDevice(const QString &serial, const QString &address)
{
    Device &d = m_devices[serial];
    d.serial = serial;
    d.address = address;
    d.info.serial = serial;
    return d;
}

FakeFaceServer::Device *FakeFaceServer::device(const QString &serial)
{
    auto it = m_devices.find(serial);
    return it == m_devices.end() ? nullptr : &*it;
}

// Clears the scripted behaviour only; devices and the call log stay.
void FakeFaceServer::clearScript()
{
    m_callResults.clear();
    m_opCodes.clear();
    m_silent.clear();
    m_disconnectAfter.clear();
}

// Any result but kFaceQueued makes the caller return it at once, with no state change or event.
int FakeFaceServer::begin(int dispatch, const QStringList &args)
{
    m_calls.push_back({dispatch, args});
    return m_callResults.value(dispatch, kFaceQueued);
}

// A forced op code for the dispatch wins over the one the call computed.
FaceEventHeader FakeFaceServer::header(int dispatch, const QString &serial, int opCode) const
{
    FaceEventHeader h;
    h.devSn = serial;
    h.opCode = m_opCodes.value(dispatch, opCode);
    return h;
}

// Silenced dispatches still log and change state but emit nothing; queued delivery means a test
// sees no event until it runs the event loop.
void FakeFaceServer::later(int dispatch, std::function<void()> emitEvent)
{
    if (!m_silent.contains(dispatch))
        QMetaObject::invokeMethod(this, std::move(emitEvent), Qt::QueuedConnection);
}

// For calls whose only event is a status header: change runs only on a connected device with no
// forced op code, and its return becomes the op code. E.g. deleting an absent user sets lastError
// and gives kFailed; an unknown or disconnected device gives kFailed without calling change.
int FakeFaceServer::statusOnly(int dispatch, const QString &serial,
                               void (IFaceServer::*signal)(const FaceEventHeader &),
                               const std::function<int(Device &)> &change, const QStringList &args)
{
    if (const int r = begin(dispatch, QStringList{serial} + args); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    int opCode = kFailed;
    if (d && d->connected && !m_opCodes.contains(dispatch))
        opCode = change(*d);
    const FaceEventHeader h = header(dispatch, serial, opCode);
    later(dispatch, [this, signal, h] { emit(this->*signal)(h); });
    return kFaceQueued;
}

int FakeFaceServer::start(int port)
{
    if (const int r = begin(1, {QString::number(port), QStringLiteral("0")}); r != kFaceQueued)
        return r;
    m_started = true;
    m_port = port;
    return kFaceQueued;
}

int FakeFaceServer::stop()
{
    if (const int r = begin(2, {}); r != kFaceQueued)
        return r;
    m_started = false;
    return kFaceQueued;
}

// Matches a device by address or serial. The connect event is queued only when the device was not
// yet connected; an already connected one just returns its serial. Unknown addresses and scripted
// failures give an empty serial.
QString FakeFaceServer::connectDevice(const QString &address, int port, const QString &user, const QString &)
{
    // The password is not logged, not even here.
    if (begin(165, {address, QString::number(port), user, QStringLiteral("*")}) != kFaceQueued)
        return QString();
    for (Device &d : m_devices) {
        if (d.address != address && d.serial != address)
            continue;
        if (!d.connected) {
            d.connected = true;
            FaceConnection c{address, port};
            const FaceEventHeader h = header(165, d.serial);
            later(165, [this, h, c] { emit OnEventCConnect(h, c); });
        }
        return d.serial;
    }
    return QString();
}

// Logged straight into m_calls, bypassing begin(), so it cannot be scripted to fail; lastError
// below likewise, answering 0 for an unknown device.
bool FakeFaceServer::isConnected(const QString &serial)
{
    m_calls.push_back({107, {serial}});
    const Device *d = device(serial);
    return d && d->connected;
}

// No event is queued; an unknown serial still gets kFaceQueued.
int FakeFaceServer::disconnectDevice(const QString &serial)
{
    if (const int r = begin(166, {serial}); r != kFaceQueued)
        return r;
    if (Device *d = device(serial))
        d->connected = false;
    return kFaceQueued;
}

int FakeFaceServer::lastError(const QString &serial)
{
    m_calls.push_back({3, {serial}});
    const Device *d = device(serial);
    return d ? d->lastError : 0;
}

int FakeFaceServer::setDeviceTime(const QString &serial, int zoneHours, const QString &localTime, int mode,
                                  const QString &timeServer)
{
    return statusOnly(50, serial, &IFaceServer::OnEventCSetDeviceTime, [localTime](Device &d) {
        d.lastTimeSet = localTime;
        return 0;
    }, {QString::number(zoneHours), localTime, QString::number(mode), timeServer});
}

// until is only logged; every record of the device is cleared.
int FakeFaceServer::deleteRecords(const QString &serial, const QString &until)
{
    return statusOnly(96, serial, &IFaceServer::OnEventCDelUserAccess, [](Device &d) {
        d.records.clear();
        return 0;
    }, {until});
}

int FakeFaceServer::deleteAllUsers(const QString &serial)
{
    return statusOnly(58, serial, &IFaceServer::OnEventCDelAllUsers, [](Device &d) {
        d.users.clear();
        d.features.clear();
        return 0;
    }, {});
}

// A missing or disconnected device gives one failed event with an empty item. Otherwise times are
// compared as text, which follows time order only for strings in one fixed-width form like
// kNoTime.
int FakeFaceServer::readRecords(const QString &serial, const QString &from, const QString &to, bool flag)
{
    if (const int r = begin(268, {serial, from, to, flag ? QStringLiteral("1") : QStringLiteral("0")}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    if (!d || !d->connected) {
        const FaceEventHeader h = header(268, serial, kFailed);
        later(268, [this, h] { emit OnEventCGetAllUsersAccess(h, FaceRecordItem{}); });
        return kFaceQueued;
    }
    const bool newOnly = from == kNoTime;
    std::vector<Record *> chosen;
    for (Record &rec : d->records) {
        const bool inRange = newOnly ? rec.isNew : (rec.time >= from && (to == kNoTime || rec.time <= to));
        if (inRange)
            chosen.push_back(&rec);
    }
    // Only lastError tells of the empty result; no item event is queued.
    if (chosen.empty()) {
        d->lastError = kFaceNoRecords; // no item event at all
        return kFaceQueued;
    }
    const int total = int(chosen.size());
    const int stopAfter = m_disconnectAfter.value(268, -1);
    // Items are numbered from 1 with the total. With disconnect scripted after 2 of 5 records,
    // items 1 and 2 are queued, then the disconnect, which arrives after them; the early return
    // skips marking, so the records stay new.
    for (int i = 0; i < total; ++i) {
        if (i == stopAfter) {
            emitDisconnect(serial);
            return kFaceQueued;
        }
        const Record &rec = *chosen[size_t(i)];
        FaceRecordItem item;
        item.currentItem = i + 1;
        item.totalItems = total;
        item.userId = rec.userId;
        item.recTime = rec.time;
        item.recType = rec.type;
        item.signType = rec.type + 1;
        item.status = rec.status;
        const FaceEventHeader h = header(268, serial);
        if (m_qdbRecords)
            later(268, [this, h, item] { emit OnEventGetAllUsersAccessQDB(h, item); });
        else
            later(268, [this, h, item] { emit OnEventCGetAllUsersAccess(h, item); });
    }
    // Chosen records stop being new only when no op code is forced, so a scripted failure lets the
    // next read return them again.
    if (newOnly && !m_opCodes.contains(268))
        for (Record *rec : chosen)
            rec->isNew = false;
    return kFaceQueued;
}

int FakeFaceServer::listUsers(const QString &serial)
{
    if (const int r = begin(26, {serial}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    // An empty user list gives one empty item with op code 0 on a connected device; a missing or
    // disconnected device gives it with kFailed.
    if (!d || !d->connected || d->users.empty()) {
        const FaceEventHeader h = header(26, serial, d && d->connected ? 0 : kFailed);
        later(26, [this, h] { emit OnEventCGetAllUsersInfo(h, FaceUserItem{}); });
        return kFaceQueued;
    }
    const int total = int(d->users.size());
    const int stopAfter = m_disconnectAfter.value(26, -1);
    for (int i = 0; i < total; ++i) {
        if (i == stopAfter) {
            emitDisconnect(serial);
            return kFaceQueued;
        }
        FaceUserItem item;
        item.currentItem = i + 1;
        item.totalItems = total;
        item.user = d->users[size_t(i)];
        const FaceEventHeader h = header(26, serial);
        later(26, [this, h, item] { emit OnEventCGetAllUsersInfo(h, item); });
    }
    return kFaceQueued;
}

int FakeFaceServer::getUserFeature(const QString &serial, qint64 userId, int kind)
{
    if (const int r = begin(30, {serial, QString::number(userId), QString::number(kind)}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    FaceUserFeature f;
    f.userId = userId;
    int opCode = kFailed;
    if (d && d->connected) {
        if (const auto it = d->features.constFind(userId); it != d->features.constEnd()) {
            f.base64Feature = *it;
            // featureLen is the decoded size of the base64 text, not the text's length.
            f.featureLen = int(QByteArray::fromBase64(it->toLatin1()).size());
            opCode = 0;
        } else {
            // Only a connected device lacking the feature sets lastError; a disconnected one fails
            // without it.
            d->lastError = kFaceTemplateAbsent;
        }
    }
    const FaceEventHeader h = header(30, serial, opCode);
    later(30, [this, h, f] { emit OnEventCGetSingleUserFeature(h, f); });
    return kFaceQueued;
}

int FakeFaceServer::deleteUser(const QString &serial, qint64 userId, int kind)
{
    return statusOnly(57, serial, &IFaceServer::OnEventCDelSingleUser, [userId](Device &d) {
        const auto it = std::find_if(d.users.begin(), d.users.end(), [&](const FaceUser &u) { return u.userId == userId; });
        if (it == d.users.end()) {
            d.lastError = kFaceUserAbsent;
            return kFailed;
        }
        d.users.erase(it);
        d.features.remove(userId);
        return 0;
    }, {QString::number(userId), QString::number(kind)});
}

namespace {

// Replaces the user with the same id in place, keeping list order; a new id is appended.
void upsert(std::vector<FaceUser> &users, const FaceUser &user)
{
    for (FaceUser &u : users)
        if (u.userId == user.userId) {
            u = user;
            return;
        }
    users.push_back(user);
}

} // namespace

int FakeFaceServer::addUser(const QString &serial, const FaceUser &user)
{
    return statusOnly(55, serial, &IFaceServer::OnEventCAddUserInfo, [user](Device &d) {
        upsert(d.users, user);
        return 0;
    }, {QString::number(user.userId), user.cardNo, user.userName});
}

int FakeFaceServer::addUserWithFeature(const QString &serial, const FaceUser &user, const QString &base64Feature)
{
    // A second add replaces both the user and the stored feature.
    return statusOnly(182, serial, &IFaceServer::OnEventAddUserAndFeature, [user, base64Feature](Device &d) {
        upsert(d.users, user);
        d.features[user.userId] = base64Feature;
        return 0;
    }, {QString::number(user.userId), user.cardNo, user.userName});
}

int FakeFaceServer::getDeviceInfo(const QString &serial)
{
    if (const int r = begin(266, {serial}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    // The stored info is sent even when disconnected, under a failed op code; an unknown serial
    // sends a default.
    const FaceDeviceInfo info = d ? d->info : FaceDeviceInfo{};
    const FaceEventHeader h = header(266, serial, d && d->connected ? 0 : kFailed);
    later(266, [this, h, info] { emit OnEventGetSysDeviceInfo(h, info); });
    return kFaceQueued;
}

int FakeFaceServer::getStorage(const QString &serial)
{
    if (const int r = begin(160, {serial}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    FaceStorage s;
    if (d) {
        s = d->storage;
        // Counts come from the live lists, overriding whatever the stored storage holds.
        s.userCount = int(d->users.size());
        s.recordCount = int(d->records.size());
    }
    const FaceEventHeader h = header(160, serial, d && d->connected ? 0 : kFailed);
    later(160, [this, h, s] { emit OnEventGetStorage(h, s); });
    return kFaceQueued;
}

int FakeFaceServer::getRecogThreshold(const QString &serial)
{
    if (const int r = begin(157, {serial}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    FaceThreshold t;
    if (d)
        t.identifyValue = d->identifyThreshold;
    const FaceEventHeader h = header(157, serial, d && d->connected ? 0 : kFailed);
    later(157, [this, h, t] { emit OnEventGetRecogThreshold(h, t); });
    return kFaceQueued;
}

int FakeFaceServer::getAdminPassword(const QString &serial, int adminNumber)
{
    if (const int r = begin(162, {serial, QString::number(adminNumber)}); r != kFaceQueued)
        return r;
    Device *d = device(serial);
    FaceAdminPassword p;
    p.adminNumber = adminNumber;
    if (d)
        p.password = d->adminPassword;
    const FaceEventHeader h = header(162, serial, d && d->connected ? 0 : kFailed);
    later(162, [this, h, p] { emit OnEventGetAdminPWD(h, p); });
    return kFaceQueued;
}

int FakeFaceServer::setRecogThreshold(const QString &serial, int identify, int update, int validate)
{
    return statusOnly(130, serial, &IFaceServer::OnEventCSetRecogThreshold, [identify](Device &d) {
        d.identifyThreshold = identify;
        return 0;
    }, {QString::number(identify), QString::number(update), QString::number(validate)});
}

int FakeFaceServer::setAdminPassword(const QString &serial, int adminNumber, const QString &password)
{
    return statusOnly(163, serial, &IFaceServer::OnEventSetAdminPWD, [password](Device &d) {
        d.adminPassword = password;
        return 0;
    }, {QString::number(adminNumber), QStringLiteral("*")});
}

void FakeFaceServer::emitDisconnect(const QString &serial)
{
    // The device is marked disconnected at once, before the event arrives; the header is built
    // here, so forced op codes and m_silent do not apply.
    if (Device *d = device(serial))
        d->connected = false;
    FaceEventHeader h;
    h.devSn = serial;
    QMetaObject::invokeMethod(this, [this, h] { emit OnEventCDisconnect(h); }, Qt::QueuedConnection);
}

void FakeFaceServer::trapAccess(const QString &serial, const FaceLiveRecord &record)
{
    FaceEventHeader h;
    h.devSn = serial;
    // Pushes an unsolicited live record, neither logged nor silenced by any script.
    QMetaObject::invokeMethod(this, [this, h, record] { emit OnEventCTrapAccess(h, record); }, Qt::QueuedConnection);
}

} // namespace testsupport
