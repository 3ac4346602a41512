#pragma once

#include "core/database/BackupRows.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace core {

// Ids are `integer` on PostgreSQL and read as int by the program, so a generated id may never pass
// 2,147,483,647. A restore leaves at least this many ids free above every counter and every id,
// room for a long life of downloads.
inline constexpr qint64 kIdHeadroom = 100'000'000;

// The highest counter or id a restore takes.
inline constexpr qint64 kHighestRestoredId = qint64{2'147'483'647} - kIdHeadroom;

// The refusal when `table`'s counter or highest id (`value`) leaves too few ids for the downloads
// to come; nullopt when it fits.
std::optional<RestoreRefusal> idLimitRefusal(const QString &table, qint64 value);

} // namespace core
