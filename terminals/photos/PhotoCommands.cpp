/*
 * Wraps the terminal's photo commands: a count, a paged key list, a photo fetched in pieces, and
 * deletion. Listing and fetching go through sendWithRepeats, which resends a request with its
 * first byte changed to the Repeat mode. So every request those two build puts its mode in the
 * first byte.
 */
#include "terminals/photos/PhotoCommands.h"

#include "terminals/photos/PhotoKey.h"
#include "terminals/protocol/CommandCodes.h"

#include <algorithm>

namespace terminals {

namespace {

constexpr int kRepeats = 3;

// The request, then up to three repeats with mode 16 while a broken reply came back; a whole reply
// that refuses is not asked again.
CommandReply sendWithRepeats(const CommandContext &ctx, quint8 command, QByteArray data)
{
    CommandReply reply = SendCommand(ctx, command, data);
    for (int repeat = 0; repeat < kRepeats && !reply.exchanged && reply.replyPresent; ++repeat) {
        // The data is this function's own copy, so the caller's mode byte stays as built. The
        // request must not be empty for this write.
        data[0] = char(cmd::mode::Repeat);
        reply = SendCommand(ctx, command, data);
    }
    return reply;
}

} // namespace

bool ReadPhotoCount(const CommandContext &ctx, int &count)
{
    const CommandReply reply = SendCommand(ctx, cmd::PhotoInfo);
    if (!reply.accepted || reply.data().size() < 3)
        return false;
    // The count comes from the first three reply bytes, big-endian.
    count = int(ReadBigEndian(reply.data(), 0, 3));
    return true;
}

bool ReadPhotoKeys(const CommandContext &ctx, int count, std::vector<QByteArray> &keys,
                   const std::function<void(int)> &progress)
{
    // Rounds up. A count of 120 makes three requests wanting 50, 50 and 20 keys. A count of 0
    // makes no request and returns true.
    const int requests = (count + kPhotoKeysPerRequest - 1) / kPhotoKeysPerRequest;
    for (int i = 0; i < requests; ++i) {
        const int wanted = std::min(kPhotoKeysPerRequest, count - kPhotoKeysPerRequest * i);
        QByteArray data;
        data.append(char(i == 0 ? cmd::mode::FirstOfAll : cmd::mode::Next));
        data.append(char(wanted));
        const CommandReply reply = sendWithRepeats(ctx, cmd::PhotoList, data);
        if (!reply.accepted || reply.data().isEmpty())
            return false;
        const QByteArray &d = reply.data();
        // The first reply byte claims a key count, but only keys wholly present are taken. For
        // example, 200 bytes hold (200 - 1) / 9 = 22 keys even if that byte says 50.
        const int n = std::min<int>(quint8(d[0]), int((d.size() - 1) / kPhotoKeySize));
        for (int k = 0; k < n; ++k)
            keys.push_back(d.mid(1 + k * kPhotoKeySize, kPhotoKeySize));
        if (progress)
            progress(int(keys.size()));
    }
    return true;
}

bool ReadPhoto(const CommandContext &ctx, const QByteArray &key, QByteArray &jpeg)
{
    jpeg.clear();
    for (bool first = true;; first = false) {
        // Ten bytes: the mode, then the nine-byte key.
        const QByteArray data = QByteArray(1, char(first ? cmd::mode::FirstOfAll : cmd::mode::Next)) + key;
        const CommandReply reply = sendWithRepeats(ctx, cmd::ReadPhoto, data);
        if (!reply.accepted || reply.data().isEmpty()) {
            jpeg.clear();
            return false;
        }
        jpeg += reply.data().mid(1);
        // Each piece starts with a flag byte, which is not copied into jpeg. A flag of 1 marks the
        // last piece, and any other value asks for the next one.
        if (quint8(reply.data()[0]) == 1)
            return true;
    }
}

void DeletePhoto(const CommandContext &ctx, const QByteArray &key)
{
    SendCommand(ctx, cmd::DeletePhotos, key);
}

void DeleteAllPhotos(const CommandContext &ctx)
{
    // Nine 0xFF bytes in place of a key stand for every photo.
    SendCommand(ctx, cmd::DeletePhotos, QByteArray(kPhotoKeySize, '\xFF'));
}

} // namespace terminals
