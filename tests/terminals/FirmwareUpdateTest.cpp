// The firmware checks and transfer against the simulated terminal: block kinds and order, the
// refused files, the status wait (failure, Stop, time-out on a driven clock) and the restart.

#include "CommandTestSupport.h"
#include "platform/Clock.h"
#include "support/CraftedZip.h"
#include "support/StoredZip.h"
#include "support/simterminal/SimDirectExchanger.h"
#include "terminals/firmware/FirmwareUpdate.h"
#include "terminals/protocol/CommandCodes.h"

#include <QCryptographicHash>
#include <set>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace commandtest;
using testsupport::storedZip;
using testsupport::writeFile;

namespace {

// Each test drives UpdateFirmware in-process against a fresh simulated terminal. The context
// reports into report, whose lines and gauge the tests read back.
class FirmwareUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine.MachineNo = 1;
        ctx = std::make_unique<CommandContext>(CommandContext{link, machine, QStringLiteral("1[Gate]"), &report});
    }

    // storedZip(size) yields exactly size bytes, since the transfer test sums its blocks to size,
    // so size alone sets the block count.
    QString zipOf(qint64 size, const QString &name = QStringLiteral("fw.zip"))
    {
        QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, storedZip(size)));
        return path;
    }
    FirmwareOutcome run(const QString &path, FirmwareWait wait = {})
    {
        // A sleep that returns true at once lets the status wait poll without real pauses.
        // Returning false, as the Stop test does, ends the wait as Stopped.
        if (!wait.sleep)
            wait.sleep = [](int) { return true; };
        return UpdateFirmware(*ctx, CheckFirmwareFile(path), wait, FirmwareTexts::builtIn());
    }

    QTemporaryDir dir;
    std::shared_ptr<SimTerminal> sim = std::make_shared<SimTerminal>();
    SimDirectExchanger link{sim};
    TMachineInfo machine;
    RecordingReport report;
    std::unique_ptr<CommandContext> ctx;
};

TEST(FirmwareBlocks, KindsAndHeader)
{
    // Blocks hold 32768 bytes and the last one may be partial, so 32769 bytes need two.
    EXPECT_EQ(FirmwareBlockCount(32768), 1);
    EXPECT_EQ(FirmwareBlockCount(32769), 2);
    // Kind 1 marks the first of several blocks, 0 a middle one and 2 the last. A lone block counts
    // as last, not first.
    EXPECT_EQ(FirmwareBlockKind(0, 1), 2) << "a single block is the last one";
    EXPECT_EQ(FirmwareBlockKind(0, 3), 1);
    EXPECT_EQ(FirmwareBlockKind(1, 3), 0);
    EXPECT_EQ(FirmwareBlockKind(2, 3), 2);
    // The header is 16 bytes. fromHex skips the space inside the literal.
    EXPECT_EQ(FirmwareBlockHeader(0, 0x1234), QByteArray::fromHex("000012340000000000000000000000 00"));
}

TEST_F(FirmwareUpdate, SendsTheBlocksInOrderThenWaitsAndRestarts)
{
    struct Case {
        qint64 size;
        std::vector<int> kinds;
        std::vector<int> lengths;
    };
    // 3 * 32768 + 5 = 98309 bytes give four blocks: a first, two middle ones and a last one of 5
    // bytes.
    for (const Case &c : {Case{32768, {2}, {32768}}, Case{32769, {1, 2}, {32768, 1}},
                          Case{3 * 32768 + 5, {1, 0, 0, 2}, {32768, 32768, 32768, 5}}}) {
        // Restarts are reset for each case, so each run must restart exactly once.
        sim->withState([](SimState &s) { s.restarts = 0; });
        const QString path = zipOf(c.size);
        report.lines.clear();
        EXPECT_EQ(run(path), FirmwareOutcome::Completed) << c.size;
        const SimState s = sim->snapshot();
        std::vector<int> kinds, lengths;
        QByteArray received;
        for (const auto &[kind, bytes] : s.firmwareBlocks) {
            kinds.push_back(kind);
            lengths.push_back(int(bytes.size()));
            received += bytes;
        }
        EXPECT_EQ(kinds, c.kinds) << c.size;
        EXPECT_EQ(lengths, c.lengths) << c.size;
        EXPECT_EQ(received, storedZip(c.size)) << "the file goes unchanged";
        EXPECT_EQ(s.restarts, 1);
        // The gauge has one step per block plus one more, and a completed update fills it: 4
        // blocks give a maximum of 5.
        EXPECT_EQ(report.gaugeMax, int(c.kinds.size()) + 1);
        EXPECT_EQ(report.gauge, report.gaugeMax);
        EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("Update completed.")));
    }
}

TEST_F(FirmwareUpdate, RefusedFilesSendNothing)
{
    const QString text = dir.filePath(QStringLiteral("notes.zip"));
    writeFile(text, "this is a text file, not an archive\n");
    const QString empty = dir.filePath(QStringLiteral("empty.zip"));
    writeFile(empty, {});
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.zip"));
    writeFile(corrupt, storedZip(5000).left(4000)); // no central directory
    const QString huge = dir.filePath(QStringLiteral("huge.zip"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(storedZip(200));
        // The file is one byte past kFirmwareBlockSize * kFirmwareMaxBlocks, so its size alone is
        // enough to refuse it.
        ASSERT_TRUE(f.resize(kFirmwareBlockSize * kFirmwareMaxBlocks + 1)); // sparse
    }
    // Each case is refused by CheckFirmwareFile before any exchange. A missing path or a folder
    // cannot be read, text or an archive cut short is not a ZIP, and an empty file has a fault of
    // its own.
    const struct {
        QString path;
        FirmwareFault fault;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.zip")), FirmwareFault::Unreadable},
        {dir.path(), FirmwareFault::Unreadable},
        {text, FirmwareFault::NotZip},
        {empty, FirmwareFault::Empty},
        {corrupt, FirmwareFault::NotZip},
        {huge, FirmwareFault::TooLarge},
    };
    for (const auto &c : cases) {
        const FirmwareFile file = CheckFirmwareFile(c.path);
        EXPECT_EQ(file.fault, c.fault) << c.path.toStdString();
        EXPECT_FALSE(FirmwareFaultText(file).isEmpty());
        // Each refused check is handed straight to UpdateFirmware, which must return an outcome
        // other than Completed.
        EXPECT_NE(UpdateFirmware(*ctx, file, {}, FirmwareTexts::builtIn()), FirmwareOutcome::Completed);
    }
    EXPECT_TRUE(sim->log().empty()) << "no frame for a refused file";

    const FirmwareFile good = CheckFirmwareFile(zipOf(1000));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.size, 1000);
    // The digest is SHA-256 over the file's bytes, written as lowercase hex by QByteArray::toHex.
    EXPECT_EQ(good.sha256, QString::fromLatin1(QCryptographicHash::hash(storedZip(1000), QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(FirmwareFileDescription(good).contains(good.sha256));
}

// A package whose entries would unpack outside the folder, or that inflates out of all proportion
// (the directory's sizes or, when they lie, the entries themselves), is refused with its cause; a
// deflated package of nested names is accepted and sent as it is.
TEST_F(FirmwareUpdate, PackagesLeavingTheArchiveOrInflatingOutOfProportionAreRefused)
{
    using testsupport::ZipEntry;
    auto package = [this](const char *name, const std::vector<ZipEntry> &entries) {
        QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(testsupport::writeZip(path, entries));
        return path;
    };
    const QByteArray image(4000, 'F');
    const struct {
        const char *what;
        QString path;
        FirmwareFault fault;
    } cases[] = {
        {"parent", package("up.zip", {ZipEntry::text("../../x", image)}), FirmwareFault::EntryOutside},
        {"inner parent", package("inner.zip", {ZipEntry::text("fw/../../x", image)}), FirmwareFault::EntryOutside},
        {"absolute", package("abs.zip", {ZipEntry::text("/abs", image)}), FirmwareFault::EntryOutside},
        {"backslash", package("back.zip", {ZipEntry::text("..\\x", image)}), FirmwareFault::EntryOutside},
        {"bomb", package("bomb.zip", {{"fw.bin", {}, QByteArray(1024, '\0'), qint64{200} * 1024, {}}}),
         FirmwareFault::Bomb},
        {"nested names", package("good.zip", {ZipEntry::text("fw/app.bin", image), ZipEntry::text("fw/readme", "v2")}),
         FirmwareFault::None},
    };
    // Fault texts are collected with the file name replaced. The four outside-name cases differ
    // only by name, so they count as one cause.
    std::set<QString> causes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const FirmwareFile file = CheckFirmwareFile(c.path);
        EXPECT_EQ(file.fault, c.fault);
        if (c.fault != FirmwareFault::None)
            causes.insert(FirmwareFaultText(file).replace(file.name, QStringLiteral("<name>")));
    }
    EXPECT_EQ(causes.size(), 2u) << "one cause for names outside, one for the bomb";
    EXPECT_FALSE(causes.contains(QString()));
    EXPECT_TRUE(sim->log().empty()) << "nothing sent for a check";

    // The accepted package still goes out byte for byte.
    const QString good = dir.filePath(QStringLiteral("good.zip"));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    EXPECT_EQ(run(good), FirmwareOutcome::Completed);
    // Blocks are joined in the order the terminal received them, and their concatenation must
    // equal the file.
    QByteArray received;
    for (const auto &block : sim->snapshot().firmwareBlocks)
        received += block.second;
    EXPECT_EQ(received, bytes);
}

// A package of more entries than kFirmwareMaxEntries is refused with its cause: 2,000,000 empty
// entries (184 MB) once took 44 s and 631 MB to accept. The count is read from the end of the
// directory before the directory itself, so an end record stating millions is refused at once.
TEST_F(FirmwareUpdate, PackagesOfTooManyEntriesAreRefused)
{
    using testsupport::ZipEntry;
    // Writes an archive of empty entries named by their index, so entries alone sets the entry
    // count.
    auto package = [this](const char *name, int entries) {
        std::vector<ZipEntry> list;
        list.reserve(size_t(entries));
        for (int i = 0; i < entries; ++i)
            list.push_back(ZipEntry::text(QByteArray::number(i), {}));
        QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(testsupport::writeZip(path, list));
        return path;
    };
    // Only the end records of a ZIP64 archive, stating 2,000,000 entries.
    const auto le = [](quint64 v, int bytes) {
        // Appends v's low byte first, the byte order of ZIP fields, over the given width.
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
        return out;
    };
    // No entries or directory precede these records, so only the count they state can cause the
    // refusal.
    const QByteArray zip64End = QByteArray("PK\x06\x06", 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4)
        + le(2000000, 8) + le(2000000, 8) + le(0, 8) + le(0, 8);
    const QByteArray locator = QByteArray("PK\x06\x07", 4) + le(0, 4) + le(0, 8) + le(1, 4);
    const QByteArray end = QByteArray("PK\x05\x06", 4) + le(0, 2) + le(0, 2) + le(0xFFFF, 2) + le(0xFFFF, 2)
        + le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0, 2);
    const QString stated = dir.filePath(QStringLiteral("stated.zip"));
    ASSERT_TRUE(writeFile(stated, zip64End + locator + end));

    const struct {
        const char *what;
        QString path;
        FirmwareFault fault;
    } cases[] = {
        {"at the cap", package("cap.zip", kFirmwareMaxEntries), FirmwareFault::None},
        {"one more", package("more.zip", kFirmwareMaxEntries + 1), FirmwareFault::TooManyEntries},
        {"an end record stating 2,000,000", stated, FirmwareFault::TooManyEntries},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const FirmwareFile file = CheckFirmwareFile(c.path);
        EXPECT_EQ(file.fault, c.fault);
        if (c.fault != FirmwareFault::None) {
            EXPECT_TRUE(FirmwareFaultText(file).contains(QString::number(kFirmwareMaxEntries)))
                << "the cause names the cap";
        }
    }
    EXPECT_TRUE(sim->log().empty()) << "nothing sent for a check";
}

TEST_F(FirmwareUpdate, FailedInstallationAndUnconfirmedRestart)
{
    const QString path = zipOf(40000);
    // With firmwareResult 1 the status wait ends in InstallFailed, and no restart is requested.
    sim->withState([](SimState &s) { s.firmwareResult = 1; });
    EXPECT_EQ(run(path), FirmwareOutcome::InstallFailed);
    EXPECT_EQ(sim->snapshot().restarts, 0) << "no restart after a failed installation";
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("Update failed.")));

    sim->withState([](SimState &s) { s.firmwareResult = 0; });
    // With Restart unanswered, the outcome is RestartUnconfirmed, not a failure.
    sim->addFault({cmd::Restart, SimFault::Silence, 0, 1, -1});
    report.lines.clear();
    EXPECT_EQ(run(path), FirmwareOutcome::RestartUnconfirmed);
    EXPECT_TRUE(FirmwareInstalled(FirmwareOutcome::RestartUnconfirmed));
    EXPECT_TRUE(report.hasLineEndingWith(FirmwareTexts::builtIn().restartUnconfirmed));
    EXPECT_FALSE(report.hasLineEndingWith(QStringLiteral("Update failed.")));

    // Faults are cleared so that the silenced Restart does not carry into the next run.
    sim->clearFaults();
    // A refusing return code on a firmware block of the three-block file ends the transfer with
    // BlockFailed.
    sim->addFault({cmd::FirmwareBlock, SimFault::ReturnCode, 1, 2, 1});
    EXPECT_EQ(run(zipOf(qint64{3} * 32768, QStringLiteral("three.zip"))), FirmwareOutcome::BlockFailed);
    EXPECT_EQ(sim->snapshot().firmwareBlocks.size(), 2u) << "the refused second block ends the transfer";
    // restarts is not reset in this test, so the 1 is the unanswered Restart of the second run,
    // which the simulator still counted.
    EXPECT_EQ(sim->snapshot().restarts, 1) << "only the earlier transfer restarted";
}

TEST_F(FirmwareUpdate, StopBetweenBlocksAndDuringTheWait)
{
    const QString path = zipOf(qint64{3} * 32768);
    report.stopAfterBatches = 1; // Stop is seen before the second block
    // stopRequested answers false on its first call and true on its second, so exactly one block
    // goes out.
    EXPECT_EQ(run(path), FirmwareOutcome::Stopped);
    EXPECT_EQ(sim->snapshot().firmwareBlocks.size(), 1u);
    EXPECT_TRUE(report.hasLineEndingWith(QStringLiteral("Stop.")));

    report.stopAfterBatches = -1;
    // firmwarePolls -1 keeps the status wait from finishing, so only the sleep or the time-out can
    // end it.
    sim->withState([](SimState &s) { s.firmwarePolls = -1; });
    int pauses = 0;
    FirmwareWait wait;
    // Pauses 1 to 3 return true and the fourth returns false, so three status requests go out
    // before Stop. The first run stopped before any status request, so all three come from this
    // run.
    wait.sleep = [&pauses](int) { return ++pauses < 4; };
    EXPECT_EQ(run(path, wait), FirmwareOutcome::Stopped);
    EXPECT_EQ(sim->requestsOf(cmd::FirmwareStatus).size(), 3u);
    EXPECT_EQ(sim->snapshot().restarts, 0);
}

TEST_F(FirmwareUpdate, TheWaitEndsAtTheTimeOutWithoutARestart)
{
    // The clock moves only through the sleep below, so the time-out comes after a fixed number of
    // polls.
    platform::ManualClock clock(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    sim->withState([](SimState &s) { s.firmwarePolls = -1; });
    FirmwareWait wait;
    wait.timeoutSecs = 60;
    // Each pause advances the clock by at least one whole second, even when it is shorter than a
    // second.
    wait.sleep = [&clock](int ms) {
        clock.advanceSeconds(ms / 1000 + 1);
        return true;
    };
    EXPECT_EQ(run(zipOf(2000), wait), FirmwareOutcome::TimedOut);
    // 60 polls within timeoutSecs 60 match one second per pause. TimedOut ends the wait without a
    // restart.
    EXPECT_EQ(sim->requestsOf(cmd::FirmwareStatus).size(), 60u);
    EXPECT_EQ(sim->snapshot().restarts, 0);
    EXPECT_TRUE(report.hasLineEndingWith(FirmwareTexts::builtIn().timedOut));
}

TEST_F(FirmwareUpdate, AFileChangedAfterItsCheckIsNotInstalled)
{
    const QString path = zipOf(5000);
    const FirmwareFile checked = CheckFirmwareFile(path);
    QByteArray other = storedZip(5000);
    // Flipping one bit at byte 200 keeps the size at 5000, so the size alone cannot reveal the
    // change.
    other[200] = char(other[200] ^ 1);
    writeFile(path, other);
    // The earlier check is passed on although the file now differs. The run ends in FileChanged
    // and never reaches the status wait.
    EXPECT_EQ(UpdateFirmware(*ctx, checked, {}, FirmwareTexts::builtIn()), FirmwareOutcome::FileChanged);
    EXPECT_EQ(sim->snapshot().restarts, 0);
    EXPECT_TRUE(sim->requestsOf(cmd::FirmwareStatus).empty());
}

} // namespace
