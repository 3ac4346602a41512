// Greeting, handshake counters and login.

#include "support/simterminal/SimTerminal.h"

#include "terminals/protocol/CommandCodes.h"

using namespace terminals;

namespace simterminal {

namespace {

// Writes 24 bits big-endian; higher bits are dropped.
void appendCount(QByteArray &out, qsizetype n)
{
    out.append(char((n >> 16) & 0xFF));
    out.append(char((n >> 8) & 0xFF));
    out.append(char(n & 0xFF));
}

// A zero-terminated text in a fixed field.
QByteArray fieldText(QByteArrayView field)
{
    // Without a zero byte, the whole field is the text.
    const qsizetype end = field.indexOf('\0');
    return field.first(end < 0 ? field.size() : end).toByteArray();
}

} // namespace

void installLinkCommands(SimTerminal &t)
{
    // The greeting answers six zero bytes, whatever data it carries.
    t.registerCommand(cmd::Greeting, [](SimRequest &) { return SimReply::ok(QByteArray(6, '\0')); });

    t.registerCommand(cmd::ReadCounts, [](SimRequest &r) {
        const SimState &s = r.state;
        qsizetype pins = 0, cards = 0;
        // A user counts as a PIN when the pin is not empty, and as a card when a card number is
        // set.
        for (const auto &[id, user] : s.users) {
            pins += !user.pin.isEmpty();
            cards += user.card.has_value();
        }
        // Six 3-byte counts make an 18-byte answer: users, templates, PINs, cards, records and new
        // records.
        QByteArray data;
        appendCount(data, qsizetype(s.users.size()));
        appendCount(data, qsizetype(s.templates.size()));
        appendCount(data, pins);
        appendCount(data, cards);
        appendCount(data, qsizetype(s.records.size()));
        appendCount(data, s.newRecordCount());
        return SimReply::ok(data);
    });

    t.registerCommand(cmd::Login, [](SimRequest &r) {
        const QByteArray &d = r.frame.data;
        if (d.size() != 24)
            return SimReply::refuse();
        // The data is a 12-byte name field followed by a 12-byte password field. The name must
        // read admin, and the password is compared on at most its first 12 Latin-1 bytes.
        const QByteArray password = r.state.commPassword.toLatin1().left(12);
        if (fieldText(QByteArrayView(d).first(12)) != "admin" || fieldText(QByteArrayView(d).sliced(12)) != password)
            return SimReply::refuse();
        // The login is kept in the session, not in the shared state.
        r.session.loggedIn = true;
        return SimReply::ok();
    });
}

} // namespace simterminal
