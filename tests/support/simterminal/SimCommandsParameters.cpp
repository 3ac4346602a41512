// Model, serial number, management cards and the parameter pages.

#include "support/simterminal/SimTerminal.h"

#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"

#include <QtEndian>

using namespace terminals;

namespace simterminal {

namespace {

// The text is cut to size in Latin-1, then zero-filled; for example, "AB" with size 4 gives 41 42
// 00 00.
QByteArray zeroPadded(const QString &text, int size)
{
    return text.toLatin1().left(size).leftJustified(size, '\0');
}

// A missing card reads as FF FF FF FF; otherwise the number is big-endian.
QByteArray card(const std::optional<quint32> &number)
{
    QByteArray bytes(4, '\xFF');
    if (number)
        qToBigEndian(*number, bytes.data());
    return bytes;
}

} // namespace

void installParameterCommands(SimTerminal &t)
{
    t.registerCommand(cmd::ReadModel, [](SimRequest &r) { return SimReply::ok(zeroPadded(r.state.model, 16)); });
    t.registerCommand(cmd::ReadInfoPage, [](SimRequest &r) { return SimReply::ok(zeroPadded(r.state.serial, 16)); });
    // Eight bytes: the add card, then the delete card.
    t.registerCommand(cmd::ReadManagementCards,
                      [](SimRequest &r) { return SimReply::ok(card(r.state.addCard) + card(r.state.deleteCard)); });

    t.registerCommand(cmd::ReadParamPage1, [](SimRequest &r) { return SimReply::ok(r.state.page1); });
    t.registerCommand(cmd::WriteParamPage1, [](SimRequest &r) {
        if (r.frame.data.size() != 10)
            return SimReply::refuse();
        // Of the 10 bytes written, only the first 8 are kept, and they replace bytes 8–15 of page
        // 1; bytes 0–7 of the page stay as they are.
        r.state.page1.replace(8, 8, r.frame.data.left(8));
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadParamPage2, [](SimRequest &r) { return SimReply::ok(r.state.page2); });
    t.registerCommand(cmd::WriteParamPage2, [](SimRequest &r) {
        if (r.frame.data.size() != 15)
            return SimReply::refuse();
        // Of the 15 bytes written, the first 13 replace the whole page.
        r.state.page2 = r.frame.data.left(13);
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadParamPage3, [](SimRequest &r) {
        // Models with NoParamPage3 refuse the read, but the write below is still accepted.
        if (ModelHasFeature(r.state.model, feature::NoParamPage3))
            return SimReply::refuse();
        return SimReply::ok(r.state.page3);
    });
    t.registerCommand(cmd::WriteParamPage3, [](SimRequest &r) {
        if (r.frame.data.size() != 15)
            return SimReply::refuse();
        // Only offsets 0, 3, 5, 12 and 14 can be written, and 0xFF leaves a byte unchanged. For
        // example, data[3] = 0xFF keeps the old page3[3].
        for (int at : {0, 3, 5, 12, 14})
            if (quint8(r.frame.data[at]) != 0xFF)
                r.state.page3[at] = r.frame.data[at];
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadExtendedPage, [](SimRequest &r) { return SimReply::ok(r.state.extendedPage); });
    t.registerCommand(cmd::WriteExtendedPage, [](SimRequest &r) {
        // Exactly 320 bytes are stored verbatim.
        if (r.frame.data.size() != 320)
            return SimReply::refuse();
        r.state.extendedPage = r.frame.data;
        return SimReply::ok();
    });
}

} // namespace simterminal
