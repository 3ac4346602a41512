// Bells, status names, door, administrators, machine number, messages, status switching,
// enrolment and the management cards.

#include "support/simterminal/SimTerminal.h"

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"

#include <QtEndian>

using namespace terminals;

namespace simterminal {

namespace {

// Fills the id of an empty message slot in the message list.
const QByteArray kEmptyUid(5, '\xFF');

// Reads a 5-byte big-endian user id.
quint64 uidOf(QByteArrayView b)
{
    quint64 v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 8) | quint8(b[i]);
    return v;
}

QByteArray fourBytes(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Four 0xFF bytes mean no card; otherwise the number is big-endian.
std::optional<quint32> cardOf(QByteArrayView b)
{
    if (b.first(4) == QByteArrayView("\xFF\xFF\xFF\xFF", 4))
        return std::nullopt;
    return qFromBigEndian<quint32>(b.data());
}

// Answers the machine number as four big-endian bytes.
SimReply readNumber(SimRequest &r) { return SimReply::ok(fourBytes(r.state.machineNo)); }

SimReply writeNumber(SimRequest &r)
{
    if (r.frame.data.size() != 4)
        return SimReply::refuse();
    // The reply still goes out under the old id; the terminal answers to the new one afterwards.
    r.state.machineNo = qFromBigEndian<quint32>(r.frame.data.constData());
    return SimReply::ok();
}

} // namespace

void installUtilityCommands(SimTerminal &t)
{
    t.registerCommand(cmd::WriteBell, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // Bell numbers run from 1 to 30 and are stored at the index one lower; each keeps three
        // bytes.
        if (d.size() != 4 || quint8(d[0]) < 1 || quint8(d[0]) > 30)
            return SimReply::refuse();
        r.state.bells[size_t(quint8(d[0]) - 1)] = d.mid(1);
        return SimReply::ok();
    });
    t.registerCommand(cmd::WriteAccessZone, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // Zones run from 1 to 32, each with 28 bytes.
        if (d.size() != 29 || quint8(d[0]) < 1 || quint8(d[0]) > 32)
            return SimReply::refuse();
        r.state.accessZones[quint8(d[0])] = d.mid(1);
        return SimReply::ok();
    });
    t.registerCommand(cmd::WriteAccessGroup, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // Groups run from 0 to 16, each with four bytes.
        if (d.size() != 5 || quint8(d[0]) > 16)
            return SimReply::refuse();
        r.state.accessGroups[quint8(d[0])] = d.mid(1);
        return SimReply::ok();
    });
    t.registerCommand(cmd::WriteStatusNames, [](SimRequest &r) {
        // Either a 161-byte or a 321-byte block is accepted and stored verbatim.
        if (r.frame.data.size() != 161 && r.frame.data.size() != 321)
            return SimReply::refuse();
        r.state.statusNames = r.frame.data;
        return SimReply::ok();
    });
    t.registerCommand(cmd::OpenDoor, [](SimRequest &r) {
        // Only counts the request; its data is ignored.
        ++r.state.doorsOpened;
        return SimReply::ok();
    });
    t.registerCommand(cmd::ClearAdministrators, [](SimRequest &r) {
        // Counts the request and clears the admin flag of every user.
        ++r.state.adminClears;
        for (auto &[id, user] : r.state.users)
            user.admin = false;
        return SimReply::ok();
    });
    // Both codes of each pair share one handler.
    t.registerCommand(cmd::ReadMachineNo, readNumber);
    t.registerCommand(cmd::ReadMachineNoAlt, readNumber);
    t.registerCommand(cmd::WriteMachineNo, writeNumber);
    t.registerCommand(cmd::WriteMachineNoAlt, writeNumber);

    t.registerCommand(cmd::ReadMessageList, [](SimRequest &r) {
        // With a single page, the request carries no data; with more pages, it carries one page
        // byte. A page out of range is refused.
        const int page = r.frame.data.isEmpty() ? 0 : quint8(r.frame.data[0]);
        if (page >= r.state.messagePages || r.frame.data.size() != (r.state.messagePages == 1 ? 0 : 1))
            return SimReply::refuse();
        QByteArray d;
        // Fifty 11-byte entries make 550 bytes; entry j of page p is slot j + 50p. An empty slot
        // reads as five 0xFF bytes and six zeros; a used slot gives the first 11 bytes of its
        // message.
        for (int j = 0; j < 50; ++j) {
            const auto m = r.state.messages.find(j + 50 * page);
            d += m == r.state.messages.end() ? kEmptyUid + QByteArray(6, '\0') : m->second.left(11);
        }
        return SimReply::ok(d);
    });
    t.registerCommand(cmd::ReadMessage, [](SimRequest &r) {
        // The data is a single slot byte; a missing slot is refused.
        const auto m = r.frame.data.size() == 1 ? r.state.messages.find(quint8(r.frame.data[0])) : r.state.messages.end();
        return m == r.state.messages.end() ? SimReply::refuse() : SimReply::ok(m->second);
    });
    t.registerCommand(cmd::WriteMessage, [](SimRequest &r) {
        if (r.frame.data.size() != 59 && r.frame.data.size() != 107)
            return SimReply::refuse();
        // A message takes the lowest free slot across all pages; with slots 0 and 2 in use, it
        // goes to slot 1.
        for (int n = 0; n < 50 * r.state.messagePages; ++n) {
            if (!r.state.messages.count(n)) {
                r.state.messages[n] = r.frame.data;
                return SimReply::ok();
            }
        }
        return SimReply::refuse(); // full
    });
    t.registerCommand(cmd::DeleteMessage, [](SimRequest &r) {
        if (r.frame.data.size() != 1)
            return SimReply::refuse();
        const int n = quint8(r.frame.data[0]);
        // 255 clears every message; deleting an empty slot still answers ok.
        if (n == 255)
            r.state.messages.clear();
        else
            r.state.messages.erase(n);
        return SimReply::ok();
    });

    t.registerCommand(cmd::ReadStatusSwitch, [](SimRequest &r) {
        // Slots run from 1 to 16; without data the slot counts as 0 and is refused. An unset slot
        // reads as 29 zero bytes.
        const int slot = r.frame.data.size() == 1 ? quint8(r.frame.data[0]) : 0;
        if (slot < 1 || slot > 16)
            return SimReply::refuse();
        const auto s = r.state.switchSlots.find(slot);
        return SimReply::ok(s == r.state.switchSlots.end() ? QByteArray(29, '\0') : s->second);
    });
    t.registerCommand(cmd::WriteStatusSwitch, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        if (d.size() != 30 || quint8(d[0]) < 1 || quint8(d[0]) > 16)
            return SimReply::refuse();
        r.state.switchSlots[quint8(d[0])] = d.mid(1);
        return SimReply::ok();
    });
    t.registerCommand(cmd::ReadStatusSwitchEx, [](SimRequest &r) {
        // Days run from 0 to 6; without data the day counts as 7 and is refused.
        const int day = r.frame.data.size() == 1 ? quint8(r.frame.data[0]) : 7;
        if (day > 6)
            return SimReply::refuse();
        // With answerOtherWeekday set, the answer is for day + 3 mod 7 (day 5 answers for 1), and
        // the first byte echoes the day answered. An unset day reads as 40 zero bytes.
        const int answered = r.state.answerOtherWeekday ? (day + 3) % 7 : day;
        const auto w = r.state.switchWeekdays.find(answered);
        return SimReply::ok(QByteArray(1, char(answered))
                            + (w == r.state.switchWeekdays.end() ? QByteArray(40, '\0') : w->second));
    });
    t.registerCommand(cmd::WriteStatusSwitchEx, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // The data is the day, then 40 bytes.
        if (d.size() != 41 || quint8(d[0]) > 6)
            return SimReply::refuse();
        r.state.switchWeekdays[quint8(d[0])] = d.mid(1);
        return SimReply::ok();
    });

    t.registerCommand(cmd::Enrol, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        if (d.size() != 7)
            return SimReply::refuse();
        // The data is a 5-byte user id, a template number and a step.
        const quint64 uid = uidOf(d);
        const int number = quint8(d[5]);
        const int step = quint8(d[6]);
        const auto scripted = r.state.enrolScript.find({uid, number, step});
        // enrolScript sets a return code per user, number and step; an unscripted step succeeds
        // with 0.
        const quint8 rc = scripted == r.state.enrolScript.end() ? 0 : scripted->second;
        // A successful step 1 stores a 338-byte template filled with the low byte of uid + number;
        // uid 10 with number 2 fills it with 0x0C.
        if (rc == 0 && step == 1)
            r.state.templates[{uid, number}] = QByteArray(338, char(uid + quint64(number)));
        // For the face number this replaces any template stored by step 1 with one of
        // kFaceTemplateBytes.
        if (rc == 0 && number == kFaceTemplateNumber) // a face takes one step
            r.state.templates[{uid, number}] = QByteArray(kFaceTemplateBytes, char(uid + quint64(number)));
        // The scripted code goes back with no data.
        return SimReply{rc, {}, false};
    });
    t.registerCommand(cmd::WriteManagementCards, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // The data is 13 bytes: the add card, then the delete card, then bytes that are only kept
        // in lastCardsRequest.
        if (d.size() != 13)
            return SimReply::refuse();
        r.state.lastCardsRequest = d;
        r.state.addCard = cardOf(QByteArrayView(d).first(4));
        r.state.deleteCard = cardOf(QByteArrayView(d).sliced(4, 4));
        return SimReply::ok();
    });
}

} // namespace simterminal
