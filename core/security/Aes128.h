#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace core {

// AES-128 encryption in ECB mode (OpenSSL). The person's QR code enciphers its payload with it;
// the terminals decrypt, so the program only encrypts.
using AesKey = std::array<std::uint8_t, 16>;

// Every 16 bytes of `plain` as one block; a last piece of 1 to 15 bytes is filled with zero bytes.
// No block is added when the length is a multiple of 16, so an empty input gives an empty output.
QByteArray AesEncryptEcb(const QByteArray &plain, const AesKey &key);

} // namespace core
