#pragma once

#include <QByteArray>

namespace codepage {

// Fills the code-pair tables; called once at start-up before any conversion.
void InitCodeTables();

// Converts GBK text to Big5 and back, code pair by code pair; bytes below 0x80 pass unchanged and
// the length never changes.
QByteArray GbkToBig5(const QByteArray &gbk);
QByteArray Big5ToGbk(const QByteArray &big5);

} // namespace codepage
