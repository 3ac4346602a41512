#pragma once

#include "personnel/enrol/TemplateTable.h"
#include "terminals/commands/TemplateCommands.h"

#include <QSqlDatabase>
#include <QString>

namespace personnel {

// UserFinger's template numbers.
namespace fingerid {
constexpr int First = 0;
constexpr int Second = 1;
constexpr int Face = 10;
} // namespace fingerid

// The stored form of a finger: the first 169 bytes of each press, 338 bytes.
QByteArray StoredFingerTemplate(const QByteArray &pressA, const QByteArray &pressB);

// Writes the enrolled template of slot 0, 1 (fingers) or 10 (face) as the person's UserFinger row,
// updating it when it exists. A finger whose record is zero in its first 337 bytes is not written.
// A written finger also goes into the table (when given and not full): the press whose first byte is
// greater, A when A's is greater than B's. False only when the database refused the write.
bool SaveEnrolledTemplate(QSqlDatabase db, const QString &userid, int slot, const terminals::EnrolmentBuffers &buffers,
                          TemplateTable *table);

} // namespace personnel
