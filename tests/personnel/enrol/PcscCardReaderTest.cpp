// The card reader through the real pcsc-lite daemon and its virtual reader, with a card of our own
// on it: a person's card written and read back, a wrong key, the card taken away, a block the card
// did not keep, and no reader.

#include "personnel/enrol/PcscCardReader.h"
#include "core/settings/AttIni.h"
#include "personnel/enrol/CardApdu.h"
#include "personnel/enrol/CardReader.h"
#include "personnel/enrol/CardRecord.h"
#include "personnel/enrol/CardSession.h"
#include "platform/Clock.h"
#include "support/PgTestDatabase.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/enrol/VirtualStorageCard.h"

#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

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

// The editor sets card type A before it looks for a card: a card whose answer to reset names
// another standard (ISO 14443 B here) ends the write with 258 (card type not set) before any block,
// and a read shows nothing; with no card on the reader the type is set and the write ends with 259.
TEST_F(PcscCard, ACardOfAnotherTypeEndsTheWriteWith258)
{
    // A Mifare card's answer with the standard byte 07 (ISO 14443 B part 3) and its check byte.
    std::unique_ptr<ICardReader> reader = layCard({.atrHex = "3B8F8001804F0CA000000306070001000000006E"});
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(WriteCardData(*reader, BuildCardRecord(person(), {}), kKey).code, 258);
    EXPECT_EQ(card->updates(), 0);
    quint32 serial = 0;
    EXPECT_EQ(ReadCardSerial(*reader, serial), CardRead::NoCard);
    takeCard();

    reader = OpenPcscCardReader(QString::fromLatin1(VirtualStorageCard::kReaderName));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(WriteCardData(*reader, BuildCardRecord(person(), {}), kKey).code, 259) << "no card";
}

// The program clock, moved only by the test; read on the card's thread too.
class DrivenClock {
public:
    DrivenClock()
    {
        platform::Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(m_ms.load()); });
    }
    ~DrivenClock() { platform::Clock::setSource(nullptr); }
    void advanceSeconds(qint64 s) { m_ms += s * 1000; }

private:
    std::atomic<qint64> m_ms{QDateTime(QDate(2026, 12, 13), QTime(9, 0)).toMSecsSinceEpoch()};
};

// A card that answers late, with nothing, or never: the write ends for the window when the call
// has waited longer than the time-out on the program clock, naming the block and how many blocks
// the card took; the reader stays busy (a new operation is refused) until the call returns, and
// after the time-out nothing more is written to the card, even when its answer comes at last.
TEST_F(PcscCard, ACardThatDoesNotAnswerInTimeEndsTheWriteAtItsBlock)
{
    using Stall = VirtualStorageCard::Options::Stall;
    const struct Case {
        const char *name;
        Stall stall;
    } cases[] = {{"late", Stall::Late}, {"empty", Stall::Empty}, {"never", Stall::Never}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DrivenClock clock;
        VirtualStorageCard::Options options;
        options.stall = c.stall;
        options.stallAtUpdate = 3; // blocks 1 and 2 taken, block 4 waits
        options.lateMs = 4000;
        card = VirtualStorageCard::layOnReader(options);
        ASSERT_NE(card, nullptr) << "pcscd does not see the card";
        CardSession session([] { return OpenPcscCardReader(QString::fromLatin1(VirtualStorageCard::kReaderName)); }, 5);
        int shownBlock = -1;
        std::optional<CardSession::Outcome> outcome;
        QObject::connect(&session, &CardSession::writing, [&](int block) { shownBlock = block; });
        QObject::connect(&session, &CardSession::finished, [&](const CardSession::Outcome &o) { outcome = o; });
        ASSERT_TRUE(session.write(BuildCardRecord(person(), {}), kKey));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownBlock == 4 && card->updates() == 3; }, 10000)) << shownBlock;
        QTest::qWait(200);
        EXPECT_FALSE(outcome.has_value()) << "waiting within the time-out";
        clock.advanceSeconds(4);
        QTest::qWait(200);
        EXPECT_FALSE(outcome.has_value()) << "4 s of 5";
        clock.advanceSeconds(2);
        (void)QTest::qWaitFor([&] { return outcome.has_value(); }, 2000);
        ASSERT_TRUE(outcome.has_value()) << "ended at the time-out";
        EXPECT_TRUE(outcome->timedOut);
        EXPECT_EQ(outcome->block, 4);
        EXPECT_EQ(outcome->blocksWritten, 2);

        if (CardSession::readerBusy()) { // the transmit still waits: no new operation
            CardSession other([] { return OpenPcscCardReader(QString::fromLatin1(VirtualStorageCard::kReaderName)); },
                              5);
            EXPECT_FALSE(other.write(BuildCardRecord(person(), {}), kKey));
        }
        if (c.stall == Stall::Late) {
            EXPECT_TRUE(QTest::qWaitFor([] { return !CardSession::readerBusy(); }, 10000))
                << "the late answer ends the call";
            EXPECT_EQ(card->updates(), 3) << "nothing written after the time-out";
        }
        takeCard();
        EXPECT_TRUE(QTest::qWaitFor([] { return !CardSession::readerBusy(); }, 20000))
            << "a card taken away ends the call";
    }
}

} // namespace
