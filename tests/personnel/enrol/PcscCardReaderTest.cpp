// The card reader through the real pcsc-lite daemon and its virtual reader, with a card of our own
// on it: a person's card written and read back, a wrong key, the card taken away, a block the card
// did not keep, and no reader.

#include "core/settings/AttIni.h"
#include "personnel/enrol/CardApdu.h"
#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/CardRecord.h"
#include "personnel/enrol/PcscCardReader.h"
#include "support/PgTestDatabase.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/enrol/VirtualStorageCard.h"

#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::VirtualStorageCard;

const QString kKey = QStringLiteral("3C9A71E05B4D");

class PcscCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = VirtualStorageCard::missingReader();
        if (!missing.isEmpty()) {
            if (testsupport::PgTestDatabase::underCi())
                FAIL() << missing.toStdString();
            GTEST_SKIP() << missing.toStdString();
        }
        turn = std::make_unique<testsupport::VirtualReaderTurn>();
        SetCardReaderFactory(nullptr);
    }
    void TearDown() override
    {
        takeCard();
    }
    // A card on the virtual reader, and that reader.
    std::unique_ptr<ICardReader> layCard(const VirtualStorageCard::Options &options = {})
    {
        card = VirtualStorageCard::layOnReader(options);
        if (!card) {
            ADD_FAILURE() << "pcscd does not see the card";
            return nullptr;
        }
        return OpenPcscCardReader(QString::fromLatin1(VirtualStorageCard::kReaderName));
    }
    void takeCard()
    {
        if (!card)
            return;
        card.reset();
        EXPECT_TRUE(VirtualStorageCard::readerSees(false)) << "the next card is a new one";
    }
    // The blocks that hold data, in the card's order.
    QByteArray writtenBytes(int blocks) const
    {
        QByteArray out;
        for (int b = 1; blocks > 0; ++b) {
            if (b % 4 == 3)
                continue;
            out += card->block(b);
            --blocks;
        }
        return out;
    }
    static CardPerson person()
    {
        CardPerson p;
        p.userid = QStringLiteral("42");
        p.password = QStringLiteral("1234");
        p.birthday = QDate(1990, 5, 17);
        p.now = QDateTime(QDate(2026, 12, 12), QTime(9, 41));
        p.name = QStringLiteral("Ann");
        p.finger1 = QByteArray(192, '\x11');
        p.terminalPassword = QStringLiteral("529361");
        return p;
    }

    std::unique_ptr<testsupport::VirtualReaderTurn> turn;
    std::unique_ptr<VirtualStorageCard> card;
};

TEST_F(PcscCard, PersonsCardIsWrittenAndEveryBlockReadsBackAsTheRecord)
{
    const std::unique_ptr<ICardReader> reader = layCard();
    ASSERT_NE(reader, nullptr);
    const QString record = BuildCardRecord(person(), {});
    ASSERT_EQ(record.size() % 32, 0);
    const CardWriteResult r = WriteCardData(*reader, record, kKey);
    EXPECT_TRUE(r.ok) << r.code;
    EXPECT_EQ(r.serial, 0xC3B2A104u);
    const int blocks = int(record.size() / 32) + 1;
    QByteArray expected;
    for (int offset = 0; offset < record.size(); offset += 32)
        expected += cardapdu::BlockFromDigits(record.mid(offset, 32));
    EXPECT_EQ(writtenBytes(blocks), expected + QByteArray(16, '\0')) << "the record, then one block of zeros";
    EXPECT_EQ(card->updates(), blocks);
    EXPECT_FALSE(card->trailerOrMakerBlockWritten());

    quint32 serial = 0;
    EXPECT_EQ(ReadCardSerial(*reader, serial), CardRead::Read);
    EXPECT_EQ(serial, 0xC3B2A104u);
}

TEST_F(PcscCard, FailuresNameTheBlockAndNothingIsReportedWrittenThatWasNot)
{
    const struct Case {
        const char *name;
        VirtualStorageCard::Options options;
        int code;
        int updates;
    } cases[] = {
        {"another key: sector 0 does not open", {.keyA = QByteArray::fromHex("FFFFFFFFFFFF")}, 0, 0},
        {"block 5 answered but not kept", {.keepsNotBlock = 5}, 5, 4},
        {"the card taken away after block 8's update", {.removedAtWrite = 6}, 8, 6},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<ICardReader> reader = layCard(c.options);
        ASSERT_NE(reader, nullptr);
        const CardWriteResult r = WriteCardData(*reader, BuildCardRecord(person(), {}), kKey);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(card->updates(), c.updates) << c.name;
        takeCard();
    }
}

TEST_F(PcscCard, ReaderIsTheNamedOneOrNone)
{
    testsupport::TempProgramFolder folder;
    EXPECT_NE(dynamic_cast<PcscCardReader *>(MakeCardReader().get()), nullptr) << "the first reader";
    core::openAttIni()->writeString(QStringLiteral("Card"), QStringLiteral("Reader"), QStringLiteral("Virtual PCD 0 00 01"));
    EXPECT_NE(dynamic_cast<PcscCardReader *>(MakeCardReader().get()), nullptr) << "the named reader";
    core::openAttIni()->writeString(QStringLiteral("Card"), QStringLiteral("Reader"), QStringLiteral("No Such Reader"));
    const std::unique_ptr<ICardReader> none = MakeCardReader();
    EXPECT_NE(dynamic_cast<NoCardReader *>(none.get()), nullptr);
    EXPECT_EQ(WriteCardData(*none, BuildCardRecord(person(), {}), kKey).code, 257);
}

} // namespace
