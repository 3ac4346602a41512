#pragma once

#include "personnel/enrol/CardReader.h"

#include <QStringList>
#include <map>
#include <vector>

namespace testsupport {

// A card reader that records every call as a line ("key 0", "auth 0", "write 1 <digits>", ...) and
// fails the calls the test names.
struct FakeCardReader : personnel::ICardReader {
    int handle = 3;             // init's answer; negative: no reader
    quint32 serial = 0xA1B2C3D4;
    int failConfig = 0, failCard = 0;
    int failKeyAtSector = -1;   // loadKeyHex fails for this sector
    int failWriteAtBlock = -1;
    std::vector<QString> calls;
    std::map<int, QString> blocks; // what was written, by block
    int closes = 0;

    int init(int, int) override { return handle; }
    int configCard(int, int type) override { calls.push_back(QStringLiteral("config %1").arg(type)); return failConfig; }
    int card(int, int, quint32 &out) override
    {
        out = serial;
        return failCard;
    }
    int loadKeyHex(int, int, int sector, const QString &key) override
    {
        calls.push_back(QStringLiteral("key %1 %2").arg(sector).arg(key));
        return sector == failKeyAtSector ? -1 : 0;
    }
    int authenticate(int, int, int sector) override
    {
        calls.push_back(QStringLiteral("auth %1").arg(sector));
        return 0;
    }
    int writeHex(int, int block, const QString &digits) override
    {
        calls.push_back(QStringLiteral("write %1").arg(block));
        blocks[block] = digits;
        return block == failWriteAtBlock ? -1 : 0;
    }
    void beep(int, int) override {}
    void reset(int, int) override {}
    void exit(int) override { ++closes; }
};

} // namespace testsupport
