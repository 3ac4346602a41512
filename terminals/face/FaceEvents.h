#pragma once

#include <QMetaType>
#include <QString>

namespace terminals {

// The arguments of the face-terminal server's events. Every event begins with the header; the
// further arguments follow in the events' own order.

struct FaceEventHeader {
    QString devSn;     // serial of the terminal the event is about
    int opCode = 0;    // 0 = success
    int userData = 0;  // the server's own values, not used
    int extension = 0;
    bool ok() const { return opCode == 0; }
};

// A user as the add requests send it and the user list delivers it.
struct FaceUser {
    qint64 userId = 0;
    QString cardNo;       // 10 digits: high 16 bits, low 16 bits, 5 digits each
    QString userName;     // UTF-8 on the terminal
    int verifyMode = 0;
    int regStatus = 0;    // list only
    int photoLen = 0;
    QString base64Photo;
};

struct FaceUserFeature { // OnEventCGetSingleUserFeature
    qint64 userId = 0;
    int userType = 0;
    int featureLen = 0;
    QString base64Feature;
};

struct FaceUserItem { // OnEventCGetAllUsersInfo
    int currentItem = 0;
    int totalItems = 0; // 0: the list is empty
    int userType = 0;
    FaceUser user;
};

struct FaceRecordItem { // OnEventCGetAllUsersAccess, OnEventGetAllUsersAccessQDB
    int currentItem = 0;
    int totalItems = 0;
    qint64 userId = 0;
    QString recTime; // "yyyy-MM-dd HH:mm:ss"
    int recType = 0;
    int score = 0;
    int status = 0;   // only records with status 0 are stored
    int signType = 0; // QDB variant only: the check type is signType - 1
    int postType = 0; // QDB variant only
    int photoLen = 0;
    int reason = 0;
    QString photo;
};

struct FaceStorage { // OnEventGetStorage
    int userCount = 0, userMax = 0;
    int recordCount = 0, recordMax = 0;
    int templateCount = 0, templateMax = 0;
    int logCount = 0, logMax = 0;
};

struct FaceDeviceInfo { // OnEventGetSysDeviceInfo
    QString productId, serial, softwareVer, hardwareVer, bootLoaderVer, kernelVer, protocolVer, algorithmVer;
};

struct FaceThreshold { // OnEventGetRecogThreshold
    int identifyValue = 0, updateValue = 0, validateValue = 0;
};

struct FaceAdminPassword { // OnEventGetAdminPWD
    int adminNumber = 0;
    QString password;
};

struct FaceConnection { // OnEventCConnect
    QString address;
    int port = 0;
};

struct FaceLiveRecord { // OnEventCTrapAccess; only status 1 is a live record
    qint64 userId = 0;
    QString recTime;
    int recType = 0;
    int score = 0;
    int status = 0;
    int photoType = 0;
    int photoLen = 0;
    int reason = 0;
    QString photo;
};

// Results and last errors the callers test.
constexpr int kFaceQueued = 0;
constexpr int kFaceNotAvailable = -1;
constexpr int kFaceNoRecords = 0x20000004;
constexpr int kFaceUserAbsent = 0x4FFFFFFF;
constexpr int kFaceTemplateAbsent = 0x40000013;

} // namespace terminals

Q_DECLARE_METATYPE(terminals::FaceEventHeader)
Q_DECLARE_METATYPE(terminals::FaceUserFeature)
Q_DECLARE_METATYPE(terminals::FaceUserItem)
Q_DECLARE_METATYPE(terminals::FaceRecordItem)
Q_DECLARE_METATYPE(terminals::FaceStorage)
Q_DECLARE_METATYPE(terminals::FaceDeviceInfo)
Q_DECLARE_METATYPE(terminals::FaceThreshold)
Q_DECLARE_METATYPE(terminals::FaceAdminPassword)
Q_DECLARE_METATYPE(terminals::FaceConnection)
Q_DECLARE_METATYPE(terminals::FaceLiveRecord)
