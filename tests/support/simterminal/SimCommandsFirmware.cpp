// The firmware update (blocks, status, restart) and the punch photos.

#include "support/simterminal/SimTerminal.h"

#include "terminals/protocol/CommandCodes.h"

#include <algorithm>

using namespace terminals;

namespace simterminal {

namespace {

// The data holds the kind in byte 0, a big-endian index in bytes 2–3 and the payload from byte 16.
// Anything shorter than 16 bytes is refused.
SimReply firmwareBlock(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    if (d.size() < 16)
        return SimReply::refuse();
    const int kind = quint8(d[0]);
    // For example, bytes 0x01 0x02 give index 258.
    const int index = (quint8(d[2]) << 8) | quint8(d[3]);
    SimState &s = r.state;
    // Blocks in order; kind 1 only at index 0; a new transfer starts with index 0.
    if (index == 0) {
        // The reset happens before the order check, so a transfer restarted at index 0 drops
        // earlier blocks even when its kind is then refused.
        s.firmwareBlocks.clear();
        s.firmwareNextIndex = 0;
        s.firmwareInstalling = false;
        s.firmwarePollsSeen = 0;
    }
    // Kind 2 is accepted at any index and ends the transfer by starting the install; kind 0 is
    // only valid after the first block.
    const bool kindFits = index == 0 ? (kind == 1 || kind == 2) : (kind == 0 || kind == 2);
    // A skipped or repeated index is refused without any change, so the sender must resend the
    // index that is expected.
    if (index != s.firmwareNextIndex || !kindFits)
        return SimReply::refuse();
    s.firmwareBlocks.push_back({kind, d.mid(16)});
    ++s.firmwareNextIndex;
    if (kind == 2)
        s.firmwareInstalling = true;
    return SimReply::ok();
}

SimReply firmwareStatus(SimRequest &r)
{
    SimState &s = r.state;
    // Until the last block arrives, the status is two zero bytes.
    if (!s.firmwareInstalling)
        return SimReply::ok(QByteArray(2, '\0'));
    ++s.firmwarePollsSeen;
    // A negative firmwarePolls keeps the install running forever. Otherwise the first
    // firmwarePolls polls answer 00 00 and later ones answer 01 followed by firmwareResult. For
    // example, with firmwarePolls 2, polls 1 and 2 answer 00 00 and poll 3 answers 01 and the
    // result.
    if (s.firmwarePolls < 0 || s.firmwarePollsSeen <= s.firmwarePolls)
        return SimReply::ok(QByteArray(2, '\0'));
    return SimReply::ok(QByteArray("\x01", 1) + char(s.firmwareResult));
}

// Big-endian 24 bits with the higher bits dropped; for example, 70000 gives 01 11 70.
QByteArray threeBytes(int v)
{
    return QByteArray(1, char((v >> 16) & 0xFF)) + char((v >> 8) & 0xFF) + char(v & 0xFF);
}

SimReply photoList(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    // Two bytes: the mode, then a count of at most 50.
    if (d.size() != 2 || quint8(d[1]) > 50)
        return SimReply::refuse();
    SimState &s = r.state;
    const int mode = quint8(d[0]);
    // Repeat resends the last list without moving the cursor.
    if (mode == cmd::mode::Repeat)
        return SimReply::ok(s.photoLastList);
    // FirstOfAll rewinds; any other mode continues from where the last list stopped.
    if (mode == cmd::mode::FirstOfAll)
        s.photoListNext = 0;
    // The count byte comes first, then the keys one after another. For example, with three photos
    // and a count of 2, the answer is 02 key0 key1, and the next read answers 01 key2.
    QByteArray out(1, '\0');
    int n = 0;
    while (n < quint8(d[1]) && s.photoListNext < s.photos.size()) {
        out += s.photos[s.photoListNext++].key;
        ++n;
    }
    out[0] = char(n);
    s.photoLastList = out;
    return SimReply::ok(out);
}

SimReply photoPiece(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    if (d.size() != 10)
        return SimReply::refuse();
    SimState &s = r.state;
    const int mode = quint8(d[0]);
    const QByteArray key = d.mid(1, 9);
    // The cached piece is resent only for the same key; with another key, Repeat reads like any
    // other mode.
    if (mode == cmd::mode::Repeat && key == s.photoPieceKey)
        return SimReply::ok(s.photoLastPiece);
    const auto photo = std::find_if(s.photos.begin(), s.photos.end(), [&](const SimPhoto &p) { return p.key == key; });
    if (photo == s.photos.end())
        return SimReply::refuse();
    // A new key restarts at offset 0; the same key in any other mode continues from photoPieceAt.
    if (mode == cmd::mode::FirstOfAll || key != s.photoPieceKey) {
        s.photoPieceKey = key;
        s.photoPieceAt = 0;
    }
    // Each piece is up to photoPieceSize bytes, behind a flag byte that is 1 on the last piece.
    // For example, a 2500-byte jpeg with size 1000 gives pieces of 1000, 1000 and 500, and the
    // flag is set on the third. Reading past the end gives an empty piece flagged 1.
    const QByteArray piece = photo->jpeg.mid(s.photoPieceAt, s.photoPieceSize);
    s.photoPieceAt += int(piece.size());
    const bool last = s.photoPieceAt >= photo->jpeg.size();
    s.photoLastPiece = QByteArray(1, char(last ? 1 : 0)) + piece;
    return SimReply::ok(s.photoLastPiece);
}

SimReply deletePhotos(SimRequest &r)
{
    const QByteArray &d = r.frame.data;
    if (d.size() != 9)
        return SimReply::refuse();
    std::vector<SimPhoto> &photos = r.state.photos;
    // Nine 0xFF bytes delete every photo. Otherwise the photos with that key are removed, and an
    // unknown key still answers ok.
    if (d == QByteArray(9, '\xFF'))
        photos.clear();
    else
        photos.erase(std::remove_if(photos.begin(), photos.end(), [&](const SimPhoto &p) { return p.key == d; }),
                     photos.end());
    return SimReply::ok();
}

} // namespace

void installFirmwareCommands(SimTerminal &t)
{
    t.registerCommand(cmd::FirmwareBlock, firmwareBlock);
    t.registerCommand(cmd::FirmwareStatus, firmwareStatus);
    // Accepts only the single byte 0x60 and just counts the restart; no state is reset.
    t.registerCommand(cmd::Restart, [](SimRequest &r) {
        if (r.frame.data != QByteArray(1, '\x60'))
            return SimReply::refuse();
        ++r.state.restarts;
        return SimReply::ok();
    });
    // Answers the number of photos as three bytes.
    t.registerCommand(cmd::PhotoInfo, [](SimRequest &r) { return SimReply::ok(threeBytes(int(r.state.photos.size()))); });
    t.registerCommand(cmd::PhotoList, photoList);
    t.registerCommand(cmd::ReadPhoto, photoPiece);
    t.registerCommand(cmd::DeletePhotos, deletePhotos);
}

} // namespace simterminal
