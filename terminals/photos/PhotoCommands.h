#pragma once

#include "terminals/commands/CommandContext.h"

#include <functional>
#include <vector>

namespace terminals {

// The punch photos stored in a terminal. Listing and fetching repeat a request whose reply came
// broken (mode 16, at most three times); a missing reply or a third failure stops.
bool ReadPhotoCount(const CommandContext &ctx, int &count); // 0x2A
// 0x2B in requests of at most 50 keys (mode 1 first, then 0); progress(keys so far) after each
// request. False when a request failed; the keys received so far stay in keys.
bool ReadPhotoKeys(const CommandContext &ctx, int count, std::vector<QByteArray> &keys,
                   const std::function<void(int)> &progress = {});
// 0x2C piece by piece (mode 1 first, then 0) until the piece marked last. False, with jpeg
// emptied, when a piece failed or came without data.
bool ReadPhoto(const CommandContext &ctx, const QByteArray &key, QByteArray &jpeg);
// 0x2D with one key, or every photo; the terminal's answer is not looked at.
void DeletePhoto(const CommandContext &ctx, const QByteArray &key);
void DeleteAllPhotos(const CommandContext &ctx);

inline constexpr int kPhotoKeysPerRequest = 50;

} // namespace terminals
