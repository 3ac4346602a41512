#pragma once

#include "terminals/link/ScsiTransport.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace personnel {

// Reading a card serial through a terminal attached by USB as a drive, when no desktop reader is
// there: the request 0x79 is written and 64-byte replies are read until one carries a card.
QByteArray UsbCardRequest(); // A5, terminal id 0, 0x79, no data, checksum low byte first
// The card of a reply: bytes 10-13 when byte 9 is 2, bytes 24-27 when byte 9 is 0 and byte 19 is
// 8 (most significant first); nothing for other replies.
std::optional<quint32> CardFromUsbReply(const QByteArray &reply);

enum class UsbCardOutcome { Read, NoTerminal, LinkFailed, TimedOut };

// Opens the first drive that answers, asks until a card is read or 10 s have passed (by
// platform::Clock), and closes the drive. pause: between two turns (pumps events in the program).
UsbCardOutcome ReadCardThroughUsbTerminal(terminals::IScsiDriveSource &drives, quint32 &card,
                                          const std::function<void()> &pause);

} // namespace personnel
