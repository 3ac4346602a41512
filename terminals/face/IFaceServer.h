#pragma once

#include "terminals/face/FaceEvents.h"

#include <QObject>

namespace terminals {

// The face-terminal server: face terminals connect to it and are addressed by their serial. A
// request returns kFaceQueued when it was accepted; its answer comes later as an event, never from
// inside the request call. The comments give the server's dispatch numbers.
class IFaceServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when this build has no face-terminal server; every request then fails.
    virtual bool isAvailable() const = 0;

    virtual int start(int port) = 0; // 1, on FACENETPort
    virtual int stop() = 0;          // 2

    // 165: returns the terminal's serial, empty on failure; OnEventCConnect follows.
    virtual QString connectDevice(const QString &address, int port, const QString &user, const QString &password) = 0;
    virtual bool isConnected(const QString &serial) = 0;  // 107
    virtual int disconnectDevice(const QString &serial) = 0; // 166
    virtual int lastError(const QString &serial) = 0;     // 3: kFaceNoRecords, kFaceUserAbsent, kFaceTemplateAbsent

    // 50: offset east of UTC in whole hours, local time "yyyy-MM-dd HH:mm:ss"; OnEventCSetDeviceTime.
    virtual int setDeviceTime(const QString &serial, int zoneHours, const QString &localTime, int mode,
                              const QString &timeServer) = 0;
    virtual int deleteRecords(const QString &serial, const QString &until) = 0; // 96; OnEventCDelUserAccess
    virtual int deleteAllUsers(const QString &serial) = 0;                     // 58; OnEventCDelAllUsers
    // 268: from "0000-00-00 00:00:00" reads the new records; one record event per record.
    virtual int readRecords(const QString &serial, const QString &from, const QString &to, bool flag) = 0;
    virtual int listUsers(const QString &serial) = 0; // 26; one OnEventCGetAllUsersInfo per user
    virtual int getUserFeature(const QString &serial, qint64 userId, int kind) = 0; // 30; OnEventCGetSingleUserFeature
    virtual int deleteUser(const QString &serial, qint64 userId, int kind) = 0;     // 57; OnEventCDelSingleUser
    virtual int addUser(const QString &serial, const FaceUser &user) = 0;           // 55; OnEventCAddUserInfo
    virtual int addUserWithFeature(const QString &serial, const FaceUser &user,
                                   const QString &base64Feature) = 0;               // 182; OnEventAddUserAndFeature
    virtual int getDeviceInfo(const QString &serial) = 0;     // 266; OnEventGetSysDeviceInfo
    virtual int getStorage(const QString &serial) = 0;        // 160; OnEventGetStorage
    virtual int getRecogThreshold(const QString &serial) = 0; // 157; OnEventGetRecogThreshold
    virtual int getAdminPassword(const QString &serial, int adminNumber) = 0; // 162; OnEventGetAdminPWD
    virtual int setRecogThreshold(const QString &serial, int identify, int update, int validate) = 0; // 130
    virtual int setAdminPassword(const QString &serial, int adminNumber, const QString &password) = 0; // 163

signals:
    // Answers that carry only their status.
    void OnEventCAddUserInfo(const terminals::FaceEventHeader &header);
    void OnEventAddUserAndFeature(const terminals::FaceEventHeader &header);
    void OnEventCDelSingleUser(const terminals::FaceEventHeader &header);
    void OnEventCDelAllUsers(const terminals::FaceEventHeader &header);
    void OnEventCDelUserAccess(const terminals::FaceEventHeader &header);
    void OnEventCSetDeviceTime(const terminals::FaceEventHeader &header);
    void OnEventCSetRecogThreshold(const terminals::FaceEventHeader &header);
    void OnEventSetAdminPWD(const terminals::FaceEventHeader &header);

    void OnEventCGetSingleUserFeature(const terminals::FaceEventHeader &header, const terminals::FaceUserFeature &feature);
    void OnEventCGetAllUsersInfo(const terminals::FaceEventHeader &header, const terminals::FaceUserItem &item);
    void OnEventCGetAllUsersAccess(const terminals::FaceEventHeader &header, const terminals::FaceRecordItem &item);
    void OnEventGetAllUsersAccessQDB(const terminals::FaceEventHeader &header, const terminals::FaceRecordItem &item);
    void OnEventGetStorage(const terminals::FaceEventHeader &header, const terminals::FaceStorage &storage);
    void OnEventGetSysDeviceInfo(const terminals::FaceEventHeader &header, const terminals::FaceDeviceInfo &info);
    void OnEventGetRecogThreshold(const terminals::FaceEventHeader &header, const terminals::FaceThreshold &threshold);
    void OnEventGetAdminPWD(const terminals::FaceEventHeader &header, const terminals::FaceAdminPassword &password);

    // A terminal connected or went away; a live recognition.
    void OnEventCConnect(const terminals::FaceEventHeader &header, const terminals::FaceConnection &connection);
    void OnEventCDisconnect(const terminals::FaceEventHeader &header);
    void OnEventCTrapAccess(const terminals::FaceEventHeader &header, const terminals::FaceLiveRecord &record);
};

} // namespace terminals
