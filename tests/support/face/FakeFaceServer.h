#pragma once

#include "terminals/face/IFaceServer.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <vector>

namespace testsupport {

// A face-terminal server for tests: terminals with users, records and settings, answered through
// the same events as the real server, always queued after the request returns. Tests script
// failures, missing events and disconnects per dispatch number.
class FakeFaceServer : public terminals::IFaceServer {
    Q_OBJECT
public:
    struct Record {
        qint64 userId = 0;
        QString time; // "yyyy-MM-dd HH:mm:ss"
        int type = 0;
        int status = 0;
        bool isNew = true;
    };
    struct Device {
        QString serial;
        QString address; // what connectDevice is called with
        bool connected = false;
        std::vector<terminals::FaceUser> users;
        QHash<qint64, QString> features; // user id -> Base64 template
        std::vector<Record> records;
        int identifyThreshold = 55;
        QString adminPassword;
        terminals::FaceDeviceInfo info;
        terminals::FaceStorage storage; // counts are taken from the lists; the maxima from here
        QString lastTimeSet;            // the local time of the last setDeviceTime
        int lastError = 0;
    };
    struct Call {
        int dispatch = 0;
        QStringList args;
    };

    using IFaceServer::IFaceServer;

    Device &addDevice(const QString &serial, const QString &address = QString());
    Device *device(const QString &serial);

    // Scripting, per dispatch number.
    void setCallResult(int dispatch, int result) { m_callResults[dispatch] = result; }   // no event follows
    void setEventOpCode(int dispatch, int opCode) { m_opCodes[dispatch] = opCode; }      // the event reports a failure
    void suppressEvent(int dispatch) { m_silent.insert(dispatch); }                      // the answer never comes
    void disconnectAfterItems(int dispatch, int items) { m_disconnectAfter[dispatch] = items; }
    void useQdbRecordEvents(bool on) { m_qdbRecords = on; }
    void clearScript();

    // Events the terminals send on their own.
    void emitDisconnect(const QString &serial);
    void trapAccess(const QString &serial, const terminals::FaceLiveRecord &record);

    const std::vector<Call> &calls() const { return m_calls; }
    bool started() const { return m_started; }
    int startedPort() const { return m_port; }

    bool isAvailable() const override { return true; }
    int start(int port) override;
    int stop() override;
    QString connectDevice(const QString &address, int port, const QString &user, const QString &password) override;
    bool isConnected(const QString &serial) override;
    int disconnectDevice(const QString &serial) override;
    int lastError(const QString &serial) override;
    int setDeviceTime(const QString &serial, int zoneHours, const QString &localTime, int mode,
                      const QString &timeServer) override;
    int deleteRecords(const QString &serial, const QString &until) override;
    int deleteAllUsers(const QString &serial) override;
    int readRecords(const QString &serial, const QString &from, const QString &to, bool flag) override;
    int listUsers(const QString &serial) override;
    int getUserFeature(const QString &serial, qint64 userId, int kind) override;
    int deleteUser(const QString &serial, qint64 userId, int kind) override;
    int addUser(const QString &serial, const terminals::FaceUser &user) override;
    int addUserWithFeature(const QString &serial, const terminals::FaceUser &user, const QString &base64Feature) override;
    int getDeviceInfo(const QString &serial) override;
    int getStorage(const QString &serial) override;
    int getRecogThreshold(const QString &serial) override;
    int getAdminPassword(const QString &serial, int adminNumber) override;
    int setRecogThreshold(const QString &serial, int identify, int update, int validate) override;
    int setAdminPassword(const QString &serial, int adminNumber, const QString &password) override;

private:
    // Records the call; returns the scripted result, or kFaceQueued when the request goes on.
    int begin(int dispatch, const QStringList &args);
    terminals::FaceEventHeader header(int dispatch, const QString &serial, int opCode = 0) const;
    // Queues an event, unless the dispatch is scripted silent.
    void later(int dispatch, std::function<void()> emitEvent);
    int statusOnly(int dispatch, const QString &serial, void (IFaceServer::*signal)(const terminals::FaceEventHeader &),
                   const std::function<int(Device &)> &change, const QStringList &args);

    QHash<QString, Device> m_devices;
    QHash<int, int> m_callResults;
    QHash<int, int> m_opCodes;
    QSet<int> m_silent;
    QHash<int, int> m_disconnectAfter;
    bool m_qdbRecords = false;
    bool m_started = false;
    int m_port = 0;
    std::vector<Call> m_calls;
};

} // namespace testsupport
