// The punch photos against the simulated terminal: listing in requests of 50, repeats of a broken
// reply, photos in pieces, and the per-terminal photo folders.

#include "CommandTestSupport.h"
#include "support/simterminal/SimDirectExchanger.h"
#include "terminals/photos/PhotoCommands.h"
#include "terminals/photos/PhotoKey.h"
#include "terminals/photos/PhotoStore.h"
#include "terminals/protocol/CommandCodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;

namespace {

// Builds a 9-byte photo key: the user id in 5 big-endian bytes, then a seconds count in 4. For
// example, 42 and 123456 give 000000002A and 0001E240, the 18 hex digits PhotoKeyText shows.
QByteArray keyOf(quint64 userId, quint32 seconds)
{
    QByteArray key;
    AppendBigEndian(key, userId, 5);
    AppendBigEndian(key, seconds, 4);
    return key;
}

// Byte i is i*13+1 modulo 256, so the content is fixed for a given size, and photos of different
// sizes differ.
QByteArray jpegOf(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + 1);
    return bytes;
}

class PhotoCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.MachineNo = 1;
        ctx = std::make_unique<CommandContext>(CommandContext{link, machine, QStringLiteral("1[Gate]"), &report});
    }
    void addPhotos(int count)
    {
        // Adds count photos for users numbered from 1000 up. Each one is a second later and one
        // byte longer than the one before, starting one day into the count.
        sim->withState([count](SimState &s) {
            for (int i = 0; i < count; ++i)
                s.photos.push_back({keyOf(1000 + quint64(i), quint32(86400 + i)), jpegOf(100 + i)});
        });
    }

    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    RecordingReport report;
    std::unique_ptr<CommandContext> ctx;
};

TEST_F(PhotoCommands, ListsInRequestsOfFifty)
{
    addPhotos(120);
    int count = 0;
    ASSERT_TRUE(ReadPhotoCount(*ctx, count));
    EXPECT_EQ(count, 120);
    std::vector<QByteArray> keys;
    std::vector<int> progress;
    ASSERT_TRUE(ReadPhotoKeys(*ctx, count, keys, [&](int n) { progress.push_back(n); }));
    const std::vector<QByteArray> requests = sim->requestsOf(cmd::PhotoList);
    ASSERT_EQ(requests.size(), 3u);
    // 120 keys take three requests. The second byte of each is the count: 0x32 = 50, 50 again,
    // then the remaining 0x14 = 20. Only the first request has mode byte 1.
    EXPECT_EQ(requests[0], QByteArray::fromHex("0132")) << "the first asks with mode 1";
    EXPECT_EQ(requests[1], QByteArray::fromHex("0032"));
    EXPECT_EQ(requests[2], QByteArray::fromHex("0014"));
    ASSERT_EQ(keys.size(), 120u);
    EXPECT_EQ(keys[119], keyOf(1119, 86400 + 119));
    // Progress reports the running total after each reply.
    EXPECT_EQ(progress, (std::vector<int>{50, 100, 120}));
}

TEST_F(PhotoCommands, ABrokenReplyIsAskedAgainThreeTimesAtMost)
{
    addPhotos(60);
    // Under this fault the listing still succeeds after three requests, the last one in repeat
    // mode, so the broken reply is asked for again instead of the listing starting over.
    sim->addFault({cmd::PhotoList, SimFault::BadChecksum, 0, 2, 1});
    std::vector<QByteArray> keys;
    ASSERT_TRUE(ReadPhotoKeys(*ctx, 60, keys));
    const std::vector<QByteArray> requests = sim->requestsOf(cmd::PhotoList);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(quint8(requests[2][0]), cmd::mode::Repeat);
    EXPECT_EQ(keys.size(), 60u);

    sim->addFault({cmd::PhotoList, SimFault::BadChecksum, 0, 1, 4});
    keys.clear();
    EXPECT_FALSE(ReadPhotoKeys(*ctx, 60, keys));
    // With four broken replies in a row, the request and three repeats are sent, and then the
    // listing fails.
    EXPECT_EQ(sim->requestsOf(cmd::PhotoList).size(), 3u + 4u) << "the request and three repeats";

    sim->addFault({cmd::PhotoList, SimFault::Silence, 0, 1, 1});
    EXPECT_FALSE(ReadPhotoKeys(*ctx, 60, keys));
    // A missing reply fails at once, with one request and no repeat.
    EXPECT_EQ(sim->requestsOf(cmd::PhotoList).size(), 8u) << "no repeat without a reply";
}

TEST_F(PhotoCommands, APhotoOfThreePiecesLandsInItsTerminalsFolder)
{
    const QByteArray key = keyOf(42, 123456);
    // 2*4096+100 bytes come in three pieces. The first piece is asked for with mode 1 and the key,
    // the later ones with mode 0 and the key.
    const QByteArray jpeg = jpegOf(2 * 4096 + 100);
    sim->withState([&](SimState &s) { s.photos.push_back({key, jpeg}); });
    QByteArray fetched;
    ASSERT_TRUE(ReadPhoto(*ctx, key, fetched));
    EXPECT_EQ(fetched, jpeg);
    const std::vector<QByteArray> pieces = sim->requestsOf(cmd::ReadPhoto);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], QByteArray(1, '\x01') + key);
    EXPECT_EQ(pieces[1], QByteArray(1, '\x00') + key);

    QTemporaryDir root;
    // Both stores share one AttPic folder but save into subfolders named by terminal number, so
    // equal keys from terminals 7 and 8 do not collide.
    const PhotoStore gate(root.filePath(QStringLiteral("AttPic")), 7);
    const PhotoStore door(root.filePath(QStringLiteral("AttPic")), 8);
    const QString text = PhotoKeyText(key);
    EXPECT_EQ(text, QStringLiteral("000000002A0001E240"));
    ASSERT_TRUE(gate.save(text, fetched));
    ASSERT_TRUE(door.save(text, QByteArray("other")));
    QFile saved(root.filePath(QStringLiteral("AttPic/7/000000002A0001E240.jpg")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), jpeg) << "the other terminal's photo with the same key did not overwrite it";
    EXPECT_EQ(QDir(gate.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("000000002A0001E240.jpg")})
        << "no temporary file is left behind";

    EXPECT_TRUE(gate.clear());
    EXPECT_FALSE(gate.has(text));
    EXPECT_TRUE(door.has(text)) << "clearing one terminal's photos keeps the others'";

    sim->withState([](SimState &s) { s.photos.clear(); });
    // With the photo gone the terminal refuses. ReadPhoto fails, leaves fetched empty and sends
    // just one more request.
    EXPECT_FALSE(ReadPhoto(*ctx, key, fetched));
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_EQ(sim->requestsOf(cmd::ReadPhoto).size(), 4u) << "a refusal is not asked again";
}

TEST(PhotoKeys, OnlyEighteenHexDigitsNameAFile)
{
    // The folder need not exist: any text that is not exactly 18 hex digits is refused by
    // PhotoKeyFromText and gets an empty path from pathOf. This covers too short, too long, a path
    // with dots and non-hex letters.
    const PhotoStore store(QStringLiteral("/nonexistent/AttPic"), 1);
    for (const char *bad : {"", "000000002A0001E24", "000000002A0001E2400", "../../etc/passwdx", "00000000ZZ0001E240"}) {
        EXPECT_FALSE(PhotoKeyFromText(QLatin1String(bad))) << bad;
        EXPECT_TRUE(store.pathOf(QLatin1String(bad)).isEmpty()) << bad;
    }
    // Lower-case hex is accepted. The first 5 bytes give user id 42, and the 4-byte count 123456,
    // one day plus 10:17:36, shows as 2000-01-03 10:17:36.
    const QByteArray key = *PhotoKeyFromText(QStringLiteral("000000002a0001e240"));
    EXPECT_EQ(PhotoKeyUserId(key), 42u);
    EXPECT_EQ(PhotoKeyTimeText(key), QStringLiteral("2000-01-03 10:17:36"));
}

} // namespace
