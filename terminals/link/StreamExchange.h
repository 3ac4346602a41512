#pragma once

#include "terminals/link/Link.h"

#include <QIODevice>

namespace terminals {

// One attempt over a byte stream (TCP socket, serial port): write the request, wait until it has
// left, then read frames until the reply comes. The time-out counts from the end of sending and
// starts again whenever bytes arrive, so a long frame on a slow line is not cut short. Bytes that do
// not begin a frame are skipped; pushed records and status reports that nobody asked for are
// discarded; a frame with a wrong checksum ends the attempt.
//
// writeBoundMs bounds the wait for the request to leave; isUp tells whether the device still works
// (a socket that disconnected fails at once).
AttemptResult ExchangeOverStream(QIODevice &device, const QByteArray &request, int responseTimeoutMs,
                                 int writeBoundMs, const LinkEnv &env, const std::function<bool()> &isUp);

} // namespace terminals
