/*
 * Exercises FrameReader, the incremental parser that turns a byte stream from a terminal or from
 * the program into frames and rejects, and the CRC-16 helpers it relies on. Test streams are built
 * from BuildReply and BuildRequest frames, fed to append() in chunks of varied size, and emptied
 * with drain(), which calls next() until it yields nothing and sorts the items into good frames
 * and reject verdicts. The checks cover five things: chunking never changes the result; corrupt or
 * false frames are rejected without swallowing the frames behind them; each byte goes through the
 * checksum once; clear(), abandonStart() and the length limit behave as expected; and a stretch's
 * CRC can be computed from the running states around it.
 */
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Crc16.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/protocol/Record.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace terminals;
using Verdict = FrameReader::Verdict;

namespace {

// Collects what drain() took out of one reader, so a test can compare the accepted frames and the
// rejects against what it built.
struct Drained {
    std::vector<QByteArray> frames; // raw bytes of the good frames
    // Verdicts other than Frame, in the order next() produced them; the tests look a verdict up
    // rather than compare the whole list.
    std::vector<Verdict> rejects;
};

// Pulls items until next() yields nothing, which is when the reader needs more input to decide
// anything; frames and rejects are appended to out, so one Drained can collect across many
// appends.
void drain(FrameReader &reader, Drained &out)
{
    while (auto item = reader.next()) {
        if (item->verdict == Verdict::Frame) {
            // Only accepted items are checked this way, because a rejected item carries just a
            // head of its stretch (see RejectedStretchesKeepTheirHeadAndSpan).
            EXPECT_EQ(item->bytes, item->frame.raw);
            out.frames.push_back(item->frame.raw);
        } else {
            out.rejects.push_back(item->verdict);
        }
    }
}

// Feeds stream to a fresh reader in pieces ending at each cut and draining after every piece, then
// appends the rest. Cuts must ascend and lie inside the stream; for example, cuts {3, 10} on a
// 20-byte stream give pieces of 3, 7 and 10 bytes. An empty list appends the stream whole.
Drained feedInChunks(FrameSource source, const QByteArray &stream, const std::vector<qsizetype> &cuts)
{
    FrameReader reader(source);
    Drained out;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        reader.append(QByteArrayView(stream).sliced(from, cut - from));
        drain(reader, out);
        from = cut;
    }
    reader.append(QByteArrayView(stream).sliced(from));
    drain(reader, out);
    // Every stream used here ends on a complete frame, so any byte still pending at the end would
    // mean the reader lost track of a boundary.
    EXPECT_EQ(reader.pending(), 0);
    return out;
}

// What a terminal sends: replies, a keep-alive in the request layout, pushes, status reports.
std::vector<QByteArray> terminalFrames()
{
    AttendanceRecord r;
    r.userId = 42;
    r.seconds = 86400;
    // Both layouts appear: the keep-alive arrives in the request layout, with and without data,
    // and everything else is a reply. The last reply's machine number and the keep-alive's data
    // repeat 0xA5, the value the robustness test uses as a false start byte, so start bytes occur
    // inside real frames.
    return {
        BuildReply(7, 0xB8, 0, QByteArray(6, '\0')),
        BuildRequest(7, cmd::KeepAlive),
        BuildRequest(7, cmd::KeepAlive, QByteArray::fromHex("a5a5a5")),
        BuildReply(7, cmd::PushedRecord, 0, EncodeRecord(r)),
        BuildReply(7, 0xC0, 0, EncodeRecordList({r, r})),
        BuildReply(7, cmd::StatusReport, 0, QByteArray(1, '\x02')),
        BuildReply(0xA5A5A5A5, 0xBC, 1),
    };
}

// What the program sends: requests, and the answer to a keep-alive in the reply layout.
std::vector<QByteArray> programFrames()
{
    // The firmware block carries 16 + 32768 data bytes, the largest frame in these tests, and the
    // program-side reader must still accept it.
    return {
        BuildRequest(0, cmd::Greeting),
        KeepAliveAnswerFrame(7),
        BuildRequest(7, cmd::ReadRecords, QByteArray::fromHex("0219")),
        BuildRequest(7, cmd::Login, QByteArray(24, '\xa5')),
        BuildRequest(7, cmd::FirmwareBlock, QByteArray(16 + 32768, '\x11')),
    };
}

// Concatenates the frames back to back with no bytes between them.
QByteArray join(const std::vector<QByteArray> &frames)
{
    QByteArray all;
    for (const QByteArray &f : frames)
        all += f;
    return all;
}

// For each direction, the stream is fed whole, in two pieces cut at many points, one byte at a
// time and in random pieces; every way must give the built frames in order.
TEST(FrameReader, EverySplitGivesTheSameFrames)
{
    for (FrameSource source : {FrameSource::Terminal, FrameSource::Program}) {
        const auto frames = source == FrameSource::Terminal ? terminalFrames() : programFrames();
        const QByteArray stream = join(frames);

        EXPECT_EQ(feedInChunks(source, stream, {}).frames, frames) << "whole";
        // Halves at every point (the large firmware frame is split at a sample of points).
        for (qsizetype cut = 1; cut < stream.size(); cut += (cut < 200 || stream.size() - cut < 200) ? 1 : 997) {
            const Drained d = feedInChunks(source, stream, {cut});
            EXPECT_EQ(d.frames, frames) << "cut at " << cut;
            // A clean stream cut anywhere must also produce no reject, not merely the right
            // frames.
            EXPECT_TRUE(d.rejects.empty());
        }
        std::vector<qsizetype> everyByte;
        for (qsizetype i = 1; i < stream.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(feedInChunks(source, stream, everyByte).frames, frames) << "one byte at a time";

        // A fixed seed gives the same cut positions on every run.
        std::mt19937 rng(1234);
        std::vector<qsizetype> randomCuts;
        // Each cut lies 1 to 40 bytes past the one before; the loop stops at the first position
        // that reaches the stream's end, so every cut lies strictly inside it.
        for (qsizetype at = 0; (at += 1 + rng() % 40) < stream.size();)
            randomCuts.push_back(at);
        EXPECT_EQ(feedInChunks(source, stream, randomCuts).frames, frames) << "random chunks";
    }
}

// Each case puts one defect in front of intact frames, reads it on the terminal side and requires
// exactly the intact frames, the expected verdict among the rejects, and nothing left pending.
TEST(FrameReader, BrokenStreamsLoseNoFollowingFrame)
{
    const QByteArray a = BuildReply(1, 0xB0, 0, QByteArray::fromHex("5631 2e30 302e 3030 0000 0000 0000 0000"));
    const QByteArray b = BuildReply(1, 0xC0, 0, QByteArray::fromHex("00"));
    const QByteArray c = BuildReply(1, 0xBC, 0, QByteArray(18, '\x01'));
    // XOR with 0x40 always changes the chosen byte and keeps the frame's size.
    auto flipped = [](QByteArray f, qsizetype at) { f[at] = char(f[at] ^ 0x40); return f; };
    // Writes n into bytes 7 and 8, high byte first, where the length cases expect the reply's
    // length field; n = 0x1234 writes 0x12 and then 0x34.
    auto withLength = [](QByteArray f, quint16 n) { f[7] = char(n >> 8); f[8] = char(n & 0xFF); return f; };

    struct Case { const char *name; QByteArray stream; std::vector<QByteArray> frames; Verdict reject; };
    // In "length too short", announcing 2 data bytes makes the reader check a shorter frame whose
    // checksum fails, so the verdict is BadChecksum, not BadLength. The last three cases are
    // refused from their headers alone, so the frame b right behind them is not held back.
    const Case cases[] = {
        {"garbage before", QByteArray("noise\x01\x02") + a + b, {a, b}, Verdict::Garbage},
        {"bad start byte", flipped(a, 0) + b, {b}, Verdict::Garbage},
        {"bad checksum", flipped(a, a.size() - 1) + b + c, {b, c}, Verdict::BadChecksum},
        {"corrupted data byte", flipped(a, 12) + b, {b}, Verdict::BadChecksum},
        {"length above the limit", withLength(a, 0xFFFF) + b, {b}, Verdict::BadLength},
        {"length just above the limit", withLength(a, kMaxFrameData + 1) + b, {b}, Verdict::BadLength},
        {"length too short", withLength(a, 2) + b, {b}, Verdict::BadChecksum},
        // A cut reply announces more bytes than it has: the next frames fill it and are found again.
        {"reply cut in the middle", a.left(a.size() / 2) + b + c + a, {b, c, a}, Verdict::BadChecksum},
        {"false start byte in garbage", QByteArray::fromHex("a5000000000000000000 0000") + b + c, {b, c}, Verdict::BadLength},
        {"false reply header in garbage", QByteArray::fromHex("a50000000084000000 0000") + b + c, {b, c}, Verdict::BadChecksum},
        {"two bad frames in a row", flipped(a, 20) + flipped(c, 15) + b, {b}, Verdict::BadChecksum},
        // Refused at once, without waiting for the bytes the header announces.
        {"a command no terminal sends", QByteArray::fromHex("a57d00a57d00a57d00") + b, {b}, Verdict::BadLength},
        {"a record list longer than 25 records", BuildReply(1, 0xC0, 0).left(7) + QByteArray::fromHex("0200") + b, {b},
         Verdict::BadLength},
        {"a long keep-alive", BuildRequest(1, cmd::KeepAlive).left(6) + QByteArray::fromHex("0400") + b, {b},
         Verdict::BadLength},
    };
    for (const Case &k : cases) {
        FrameReader reader(FrameSource::Terminal);
        reader.append(k.stream);
        Drained d;
        drain(reader, d);
        EXPECT_EQ(d.frames, k.frames) << k.name;
        // Only the presence of the expected verdict is checked, because a stream such as "two bad
        // frames in a row" yields more than one reject.
        EXPECT_NE(std::find(d.rejects.begin(), d.rejects.end(), k.reject), d.rejects.end()) << k.name;
        EXPECT_EQ(reader.pending(), 0) << k.name;
    }
}

// Five bytes cannot settle the frame, so next() yields nothing and all five stay pending. clear()
// drops them, so the whole frame appended next is parsed from its own start.
TEST(FrameReader, IncompleteFrameWaitsAndClearDropsIt)
{
    const QByteArray b = BuildReply(3, 0xC8, 0, "K8");
    FrameReader reader(FrameSource::Terminal);
    reader.append(b.left(5));
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(reader.pending(), 5);
    reader.clear();
    reader.append(b);
    const auto item = reader.next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->verdict, Verdict::Frame);
    EXPECT_EQ(item->frame.data, QByteArray("K8"));
}

// Crafted streams that make a reader check a long candidate frame at every few bytes: each byte
// is run through the checksum once, however many candidates cover it, and a good frame behind
// them is still found.
TEST(FrameReader, WorkPerByteIsBounded)
{
    // A valid reply placed last; the test passes only if it still comes out after a megabyte of
    // crafted prefix.
    const QByteArray good = BuildReply(7, 0xBC, 0, QByteArray(18, '\x01'));
    // Its size is the largest data length plus the reply header and checksum, so every header that
    // began before it has all its announced bytes by its end.
    const QByteArray flush(kMaxFrameData + kReplyHeaderSize + kChecksumSize, '\0'); // decides every pending header
    struct Case { const char *name; QByteArray pattern; };
    const Case cases[] = {
        {"no such command", QByteArray::fromHex("a57d00")},
        {"a long reply announced again and again", QByteArray::fromHex("a500000007c4007d00")},
        {"a long reply inside each other's data", QByteArray::fromHex("a5a5a5a5a5c47d7d00")},
    };
    for (const Case &c : cases) {
        QByteArray stream;
        // The pattern repeats until the stream holds at least 1 << 20 bytes, one MiB.
        while (stream.size() < (1 << 20))
            stream += c.pattern;
        stream += flush + good;
        FrameReader reader(FrameSource::Terminal);
        Drained d;
        // Appends 4096 bytes at a time, the last piece shorter, and drains after each.
        for (qsizetype at = 0; at < stream.size(); at += 4096) {
            reader.append(QByteArrayView(stream).sliced(at, std::min<qsizetype>(4096, stream.size() - at)));
            drain(reader, d);
        }
        EXPECT_EQ(d.frames, std::vector<QByteArray>{good}) << c.name;
        // A count equal to the stream size means each byte was checksummed exactly once, however
        // many overlapping candidate frames covered it.
        EXPECT_EQ(reader.checksummedBytes(), stream.size()) << c.name;
        EXPECT_EQ(reader.pending(), 0) << c.name;
    }
}

TEST(FrameReader, AnAbandonedStartByteLetsTheFramesBehindItThrough)
{
    const QByteArray keepAlive = BuildRequest(7, cmd::KeepAlive);
    FrameReader reader(FrameSource::Terminal);
    // With nothing buffered there is no awaited start byte to give up, so the result is empty.
    EXPECT_FALSE(reader.abandonStart()) << "nothing waited for";
    reader.append(QByteArray::fromHex("a500000007c4007d00") + keepAlive);
    EXPECT_FALSE(reader.next()) << "the keep-alive lies inside the announced frame";
    // Recorded so the check below can show that abandoning moves past exactly one byte.
    const qint64 waitingAt = reader.position();

    const auto abandoned = reader.abandonStart();
    ASSERT_TRUE(abandoned);
    EXPECT_EQ(abandoned->verdict, Verdict::Abandoned);
    EXPECT_EQ(reader.position(), waitingAt + 1);
    Drained d;
    drain(reader, d);
    // Once the false start is dropped, the keep-alive is no longer inside an announced frame, and
    // it is the only frame that comes out.
    EXPECT_EQ(d.frames, std::vector<QByteArray>{keepAlive});
}

// A 2000-byte reply with a changed last byte fails its checksum; the reject reports the whole
// frame as its span but carries only the first kRejectedHead bytes.
TEST(FrameReader, RejectedStretchesKeepTheirHeadAndSpan)
{
    QByteArray bad = BuildReply(7, 0xC4, 0, QByteArray(2000, '\x11'));
    // XOR with 0x55 always changes the byte; the "bad checksum" case shows that a frame's last
    // byte belongs to its checksum.
    bad[bad.size() - 1] = char(bad.back() ^ 0x55);
    FrameReader reader(FrameSource::Terminal);
    reader.append(bad);
    const auto item = reader.next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->verdict, Verdict::BadChecksum);
    EXPECT_EQ(item->span, bad.size());
    EXPECT_EQ(item->bytes, bad.left(FrameReader::kRejectedHead));
}

// Crc16OfStretch must rebuild the CRC of any stretch from only the running states before and after
// it and its length, matching CalcCRC16 over the bytes.
TEST(Crc16, AnyStretchFromTheRunningStates)
{
    std::mt19937 rng(77);
    QByteArray stream(5000, '\0');
    for (char &ch : stream)
        ch = char(rng());
    // states[i] is the running state after i bytes, starting from 0x1234, so there are
    // stream.size() + 1 states and states[from + length] is always in range.
    std::vector<quint16> states{0x1234};
    for (char ch : stream)
        states.push_back(Crc16Step(states.back(), quint8(ch)));
    for (int i = 0; i < 300; ++i) {
        const qsizetype from = rng() % stream.size();
        // length runs from 0 to the bytes left after from, so empty stretches and stretches
        // reaching the end both occur.
        const qsizetype length = rng() % (stream.size() - from + 1);
        EXPECT_EQ(Crc16OfStretch(states[size_t(from)], states[size_t(from + length)], length),
                  CalcCRC16(QByteArrayView(stream).sliced(from, length)))
            << from << "+" << length;
    }
}

// Each power of two in a stretch's length takes a step of its own: every step up to 2^17 bytes,
// far beyond any frame, with the lengths on either side of it.
TEST(Crc16, StretchesAroundEveryPowerOfTwo)
{
    std::mt19937 rng(78);
    // 2 * 65536 + 64 bytes, enough for a stretch of 2^17 + 1 bytes.
    QByteArray stream(2 * (1 << 16) + 64, '\0');
    for (char &ch : stream)
        ch = char(rng());
    std::vector<quint16> states{0xBEEF};
    for (char ch : stream)
        states.push_back(Crc16Step(states.back(), quint8(ch)));
    // power runs 1, 2, 4 up to 131072; with its neighbours on either side, that covers lengths 0,
    // 1, 2, 3, 5 and so on, up to 131073.
    for (qsizetype power = 1; power <= (1 << 17); power *= 2)
        for (qsizetype length : {power - 1, power, power + 1}) {
            if (length > stream.size())
                continue;
            // Every stretch ends at the stream's end, so states.back() is its after-state.
            const qsizetype from = stream.size() - length;
            EXPECT_EQ(Crc16OfStretch(states[size_t(from)], states.back(), length), CalcCRC16(QByteArrayView(stream).sliced(from)))
                << length;
        }
}

TEST(FrameReader, LimitIsConfigurable)
{
    const QByteArray f = BuildReply(3, 0xC8, 0, QByteArray(100, 'x'));
    // A limit of 99 given to the constructor makes the 100 data bytes of f one too many, so it is
    // refused as BadLength.
    FrameReader reader(FrameSource::Terminal, 99);
    reader.append(f);
    const auto item = reader.next();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->verdict, Verdict::BadLength);
}

// Random and mutated input: the reader never crashes or loops, every frame it gives is sound, and a
// frame the mutation did not touch is always found again.
TEST(FrameReaderRobustness, RandomAndMutatedStreams)
{
    std::mt19937 rng(20240506);
    // Roughly one byte in sixteen is 0xA5, so false frame starts are common in the noise.
    auto randomBytes = [&](int n) {
        QByteArray b(n, '\0');
        for (char &ch : b)
            ch = char(rng() % 16 ? rng() : 0xA5); // many false start bytes
        return b;
    };

    for (FrameSource source : {FrameSource::Terminal, FrameSource::Program}) {
        FrameReader reader(source);
        Drained d;
        for (int i = 0; i < 300; ++i) {
            reader.append(randomBytes(1 + int(rng() % 4000)));
            drain(reader, d);
        }
        // Each accepted frame must parse again under the layout its byte 5 selects for that
        // direction; a frame shorter than six bytes is checked as a reply.
        for (const QByteArray &f : d.frames)
            EXPECT_TRUE(ParseFrame(f, f.size() >= 6 ? (source == FrameSource::Terminal
                                                              ? LayoutFromTerminal(quint8(f[5]))
                                                              : LayoutFromProgram(quint8(f[5])))
                                                    : FrameLayout::Reply));
    }

    // Each round builds twelve random replies and damages one by flipping, removing, inserting or
    // truncating bytes; every undamaged frame must still be found.
    for (int round = 0; round < 400; ++round) {
        std::vector<QByteArray> frames;
        frames.reserve(12);
        for (int i = 0; i < 12; ++i)
            frames.push_back(BuildReply(rng(), quint8(0x80 + rng() % 0x7F), 0, randomBytes(int(rng() % 60))));
        const size_t hit = rng() % frames.size();
        QByteArray mutated = frames[hit];
        switch (rng() % 4) {
        // XOR with a value from 1 to 255 always changes the chosen byte.
        case 0: mutated[rng() % mutated.size()] ^= char(1 + rng() % 255); break;
        case 1: mutated.remove(rng() % mutated.size(), 1 + rng() % 5); break;
        case 2: mutated.insert(rng() % mutated.size(), randomBytes(1 + rng() % 5)); break;
        // Truncation keeps fewer bytes than the frame had, possibly none.
        case 3: mutated.truncate(rng() % mutated.size()); break;
        }
        QByteArray stream;
        for (size_t i = 0; i < frames.size(); ++i)
            stream += i == hit ? mutated : frames[i];
        stream += QByteArray(kMaxFrameData + kReplyHeaderSize + kChecksumSize, '\0'); // flushes any false header

        FrameReader reader(FrameSource::Terminal);
        Drained d;
        for (qsizetype at = 0; at < stream.size();) {
            // Pieces of 1 to 700 bytes, the last one cut to what is left.
            const qsizetype n = std::min<qsizetype>(1 + rng() % 700, stream.size() - at);
            reader.append(QByteArrayView(stream).sliced(at, n));
            at += n;
            drain(reader, d);
        }
        size_t found = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (i == hit || frames[i] == mutated)
                continue;
            auto it = std::find(d.frames.begin(), d.frames.end(), frames[i]);
            EXPECT_NE(it, d.frames.end()) << "round " << round << " lost frame " << i;
            found += it != d.frames.end();
        }
        // found counts the frames that came back; with one frame damaged, at least eleven of the
        // twelve must.
        EXPECT_GE(found, frames.size() - 1);
    }
}

} // namespace
