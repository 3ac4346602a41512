#pragma once

#include "terminals/protocol/Record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace simterminal {

// A punch photo: its 9-byte key (user id 5, punch time 4) and the JPEG bytes.
struct SimPhoto {
    QByteArray key;
    QByteArray jpeg;
};

struct SimRecord {
    terminals::AttendanceRecord record;
    bool isNew = true;
};

struct SimUser {
    quint64 id = 0;
    QString pin;                // digits; empty = none
    std::optional<quint32> card;
    QByteArray name;            // raw bytes in the terminal's layout
    bool admin = false;
};

// Where a read of the users stands (0x22 / 0x72).
struct SimUserCursor {
    std::vector<quint64> ids;
    size_t next = 0;
    QByteArray lastBatch;
};

// Where a download of records stands; kept across connections, as a terminal keeps it.
struct SimRecordCursor {
    std::vector<size_t> selection; // indices into the records, chosen by the first request
    size_t next = 0;
    QByteArray lastBatch; // the last reply's data, for a repeat request
};

// Everything one simulated terminal holds. Later commands add their own members here.
struct SimState {
    // identity
    quint32 machineNo = 1;
    QString model = QStringLiteral("K8");
    QString serial = QStringLiteral("SIM0000000000001");

    // security: empty password = no login needed
    QString commPassword;

    // parameter pages; page 1 bytes 0-7 are the firmware text
    QByteArray page1 = QByteArray("V1.00.00") + QByteArray::fromHex("000000 05 03 ff 00 ff");
    QByteArray page2 = QByteArray::fromHex("00ff00000001000a0001f40a05");
    QByteArray page3 = QByteArray::fromHex("01ffffff ff00ffffffffffff00ff02");
    QByteArray extendedPage = QByteArray(320, '\0');

    // people and punches
    std::map<quint64, SimUser> users;
    std::map<std::pair<quint64, int>, QByteArray> templates; // (user, finger number) -> template
    std::vector<SimRecord> records;
    SimRecordCursor recordCursor;
    std::map<quint64, QByteArray> userRecords; // as last written (the terminal's layout); none: built
    SimUserCursor userCursor;
    // Scripted answer to user writes: the return code and the mask of the records taken.
    std::optional<std::pair<quint8, quint16>> userWriteAnswer;

    // clock: a fixed time, or the host's clock moved by an offset
    std::optional<QDateTime> fixedClock;
    qint64 clockOffsetSecs = 0;
    QByteArray lastClockBytes; // the data of the last 0x39

    quint8 status = 0; // for 0x2F and pushed 0xAF; bit 1 = alarm
    std::optional<quint32> addCard;
    std::optional<quint32> deleteCard;

    // counters for assertions
    int initialisations = 0;

    // bells 1-30 {hour, minute, weekday mask}; status names as received
    std::array<QByteArray, 30> bells{};
    QByteArray statusNames; // the data of the last 0x71
    int doorsOpened = 0;
    // door time zones 1-32 (28 time bytes) and access groups (4 zone numbers), as last written
    std::map<int, QByteArray> accessZones;
    std::map<int, QByteArray> accessGroups;
    int adminClears = 0;
    QByteArray lastCardsRequest; // the 13 bytes of the last 0x1D
    // messages: pages x 50 slots of the 11-byte entry and the text; an empty uid is FF x5
    int messagePages = 1;
    std::map<int, QByteArray> messages; // message number -> entry + text
    // status switching: slots 1-16 (28 time bytes + status), weekdays 0-6 (8 x 5 bytes)
    std::map<int, QByteArray> switchSlots;
    std::map<int, QByteArray> switchWeekdays;
    bool answerOtherWeekday = false; // 0x68 answered for the next weekday
    // network: the 0x3A record in wire order, DDNS (104), Wi-Fi, mobile network, MAC
    QByteArray network = QByteArray::fromHex("c0a800daffffff00001a2b3c4d5ec0a80001c0a800640013890000");
    QByteArray ddns = QByteArray(104, '\0');
    bool wifiSupported = true;
    QByteArray wifiName, wifiPassword;
    int mobileLayout = 1;
    QByteArray mobile = QByteArray(108, '\0');
    QByteArray mac = QByteArray::fromHex("001a2b3c4d5e");
    // enrolment: return codes by (user, template number, step); default 0
    std::map<std::tuple<quint64, int, int>, quint8> enrolScript;

    // firmware update: the blocks in the order received with their kinds, the index expected next;
    // after the last block the terminal installs for firmwarePolls status requests (-1: forever)
    // and then reports state 1 with firmwareResult (1 = failed)
    std::vector<std::pair<int, QByteArray>> firmwareBlocks; // kind, bytes
    int firmwareNextIndex = 0;
    bool firmwareInstalling = false;
    int firmwarePolls = 2;
    int firmwarePollsSeen = 0;
    int firmwareResult = 0;
    int restarts = 0;
    // photos and where their reading stands; pieces of at most photoPieceSize bytes
    std::vector<SimPhoto> photos;
    int photoPieceSize = 4096;
    size_t photoListNext = 0;
    QByteArray photoLastList;
    QByteArray photoPieceKey;
    int photoPieceAt = 0;
    QByteArray photoLastPiece;

    QString firmware() const { return QString::fromLatin1(page1.left(8)); }
    void setFirmware(const QString &text) { page1.replace(0, 8, text.toLatin1().leftJustified(8, '\0', true)); }
    QDateTime now() const
    {
        return fixedClock ? *fixedClock : QDateTime::currentDateTime().addSecs(clockOffsetSecs);
    }
    int newRecordCount() const
    {
        int n = 0;
        for (const SimRecord &r : records)
            n += r.isNew;
        return n;
    }
};

} // namespace simterminal
