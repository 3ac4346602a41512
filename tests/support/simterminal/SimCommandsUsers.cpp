// Users and templates: user reads and writes in the terminal's layout, template reads and writes of
// the model's size, user deletion.

#include "support/simterminal/SimTerminal.h"

#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"
#include "terminals/protocol/UserRecord.h"

using namespace terminals;

namespace simterminal {

namespace {

// The terminal decides its layout by the same rules as the program.
UserCodecContext codecOf(const SimState &s)
{
    // Gathers the model, the firmware and the extra user bytes derived from both.
    return {s.model, s.firmware(), ExtraUserBytesFor(s.model, s.firmware())};
}

UserLayoutInfo layoutOf(const SimState &s)
{
    const UserCodecContext c = codecOf(s);
    return UserLayoutFor(c.model, c.firmware, c.extraUserBytes);
}

// Reads a 5-byte big-endian user id.
quint64 readUid(const QByteArray &d)
{
    quint64 v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 8) | quint8(d[i]);
    return v;
}

// The user's record as the terminal reports it, with the template flags from its templates.
QByteArray recordOf(const SimState &s, const SimUser &u)
{
    const UserLayoutInfo layout = layoutOf(s);
    const auto written = s.userRecords.find(u.id);
    // A record the program wrote is reused when its size fits the current layout; otherwise it is
    // rebuilt from the user's fields.
    QByteArray record = written == s.userRecords.end() ? QByteArray() : written->second;
    if (record.size() != layout.recordSize()) {
        TerminalUser t;
        t.userId = u.id;
        t.password = u.pin;
        t.card = u.card ? QString::number(*u.card) : QString();
        t.administrator = u.admin;
        EncodeUserRecord(codecOf(s), t, record);
        // The name sits from byte 12 on, padded or cut to the layout's name size.
        record.replace(12, layout.nameBytes(), u.name.leftJustified(layout.nameBytes(), '\0', true));
    }
    quint16 flags = 0;
    // Sets bit n-1 for each template number n from 1 to 16; for example, templates 1 and 3 give
    // 0x0005. Other numbers are ignored.
    for (const auto &[key, bytes] : s.templates)
        if (key.first == u.id && key.second >= 1 && key.second <= 16)
            flags |= quint16(1u << (key.second - 1));
    const int e = layout.extraBytes;
    // The flags go big-endian at byte 25 plus the extra bytes and override whatever the written
    // record held there.
    record[25 + e] = char(flags >> 8);
    record[26 + e] = char(flags & 0xFF);
    return record;
}

SimReply readUsers(SimRequest &r, quint8 command)
{
    const QByteArray &d = r.frame.data;
    const UserLayoutInfo layout = layoutOf(r.state);
    // A command that is not the layout's read command is refused, so each model answers only one
    // of the two reads. The count runs from 1 to perRequest.
    if (command != layout.readCommand || d.size() != 2 || quint8(d[1]) < 1 || quint8(d[1]) > layout.perRequest)
        return SimReply::refuse();
    SimUserCursor &c = r.state.userCursor;
    switch (quint8(d[0])) {
    case cmd::mode::Repeat:
        return SimReply::ok(c.lastBatch.isEmpty() ? QByteArray(1, '\0') : c.lastBatch);
    case cmd::mode::FirstOfAll:
        // The user ids are snapshotted in the container's order; users added later are only seen
        // after the next FirstOfAll.
        c.ids.clear();
        for (const auto &[id, user] : r.state.users)
            c.ids.push_back(id);
        c.next = 0;
        break;
    case cmd::mode::Next:
        break;
    default:
        return SimReply::refuse();
    }
    QByteArray records;
    int count = 0;
    while (count < quint8(d[1]) && c.next < c.ids.size()) {
        const auto it = r.state.users.find(c.ids[c.next++]);
        // Users deleted since the snapshot are skipped and not counted.
        if (it == r.state.users.end())
            continue;
        records += recordOf(r.state, it->second);
        ++count;
    }
    // A count byte, then the records; kept so that Repeat can resend it.
    c.lastBatch = QByteArray(1, char(count)) + records;
    return SimReply::ok(c.lastBatch);
}

SimReply writeUsers(SimRequest &r, quint8 command)
{
    const QByteArray &d = r.frame.data;
    const UserLayoutInfo layout = layoutOf(r.state);
    const int size = layout.recordSize();
    // A count byte followed by exactly that many records of the layout's size. A count of 0 with
    // no records is accepted.
    if (command != layout.writeCommand || d.isEmpty() || d.size() != 1 + quint8(d[0]) * size)
        return SimReply::refuse();
    // userWriteAnswer scripts the reply: first is the return code, second is the mask of records
    // to store. Without it, every mask bit is set.
    quint16 taken = 0xFFFF;
    if (r.state.userWriteAnswer)
        taken = r.state.userWriteAnswer->second;
    // Code 1 refuses the write before anything is stored.
    if (r.state.userWriteAnswer && r.state.userWriteAnswer->first == 1)
        return SimReply::refuse();
    for (int h = 0; h < quint8(d[0]); ++h) {
        // Record h is stored only if bit h of the mask is set; for example, mask 0x0005 stores
        // records 0 and 2.
        if (!((taken >> h) & 1))
            continue;
        const QByteArray record = d.mid(1 + h * size, size);
        const TerminalUser t = DecodeUserRecord(codecOf(r.state), record);
        // An existing user is overwritten, and the raw record is kept so that reads return it as
        // written.
        SimUser &u = r.state.users[t.userId];
        u.id = t.userId;
        u.pin = t.password;
        // An empty card text means no card.
        u.card = t.card.isEmpty() ? std::nullopt : std::optional<quint32>(t.card.toUInt());
        u.name = record.mid(12, layout.nameBytes());
        u.admin = t.administrator;
        r.state.userRecords[t.userId] = record;
    }
    // With no script or code 0, the answer is a plain ok; otherwise it is the scripted code with
    // the mask big-endian.
    if (!r.state.userWriteAnswer || r.state.userWriteAnswer->first == 0)
        return SimReply::ok();
    QByteArray mask(2, '\0');
    mask[0] = char(taken >> 8);
    mask[1] = char(taken & 0xFF);
    return {r.state.userWriteAnswer->first, mask, false};
}

} // namespace

void installUserCommands(SimTerminal &t)
{
    // Both read commands share one handler, and readUsers refuses the one that does not match the
    // layout.
    for (quint8 command : {cmd::ReadUsers, cmd::ReadLongUsers})
        t.registerCommand(command, [command](SimRequest &r) { return readUsers(r, command); });
    for (quint8 command : {cmd::WriteUsers, cmd::WriteLongUsers})
        t.registerCommand(command, [command](SimRequest &r) { return writeUsers(r, command); });

    t.registerCommand(cmd::ReadTemplate, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        if (d.size() != 6)
            return SimReply::refuse();
        // The data is a 5-byte user id and a template number; a missing template is refused with
        // code 7.
        const auto it = r.state.templates.find({readUid(d), quint8(d[5])});
        if (it == r.state.templates.end())
            return SimReply::refuse(7);
        return SimReply::ok(it->second);
    });
    t.registerCommand(cmd::WriteTemplate, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        // The template must be the model's size and belong to an existing user; writing again
        // replaces it.
        if (d.size() != 6 + TemplateSizeFor(r.state.model) || !r.state.users.count(readUid(d)))
            return SimReply::refuse();
        r.state.templates[{readUid(d), quint8(d[5])}] = d.mid(6);
        return SimReply::ok();
    });
    t.registerCommand(cmd::DeleteUser, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        if (d.size() != 6)
            return SimReply::refuse();
        const quint64 id = readUid(d);
        // An unknown user is refused. Deleting a user also drops the stored record and every
        // template of that user.
        if (!r.state.users.erase(id))
            return SimReply::refuse();
        r.state.userRecords.erase(id);
        std::erase_if(r.state.templates, [id](const auto &entry) { return entry.first.first == id; });
        return SimReply::ok();
    });
}

} // namespace simterminal
