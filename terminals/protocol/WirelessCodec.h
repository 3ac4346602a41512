#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace terminals {

// Wi-Fi settings: 0x6E asks with the byte 1 and gets 64 bytes of name and 64 of password; 0x6F
// sends 1, the name and the password, each zero-filled to 64 bytes.
inline constexpr int kWifiFieldSize = 64;
struct WifiSettings {
    QString name;
    QString password;
};
QByteArray WifiReadRequest();
WifiSettings DecodeWifi(QByteArrayView reply);
QByteArray EncodeWifi(const WifiSettings &wifi);

// Mobile-network settings as the dialog holds them (128 bytes): 0-32 APN (length byte and up to 32
// characters), 33-36 server IP, 37-38 port, 39-42 IP, 43-83 user (length byte, up to 40), 84-124
// password (likewise), 125 kept byte, 126 enabled, 127 layout 1 or 2.
inline constexpr int kMobileRecordSize = 128;
struct MobileLayout {
    int type;      // 1 or 2
    int apn;       // n
    int text;      // m: user name and password
    int wireSize;  // 108 or 80
};
MobileLayout MobileLayoutOf(int type);
// A reply whose data length has 108 as its low byte is layout 1; any other is layout 2.
int MobileLayoutOfReplyLength(int dataLength);

QByteArray MobileRecordFromWire(QByteArrayView wire); // layout from the length
// The record's layout (byte 127; anything but 1 is 2); texts cut or zero-padded to their fields.
QByteArray MobileRecordToWire(QByteArrayView record);

// The record's texts and numbers, for the dialog and the tests.
struct MobileSettings {
    QString apn;
    QByteArray serverIp; // 4 bytes
    quint16 port = 0;
    QByteArray ip;       // 4 bytes
    QString user;
    QString password;
    quint8 keptByte = 255; // record byte 125; the dialog sets 255
    bool enabled = false;
    int layout = 1;
};
MobileSettings MobileSettingsFromRecord(QByteArrayView record);
QByteArray MobileRecordFromSettings(const MobileSettings &s);

} // namespace terminals
