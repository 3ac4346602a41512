#include "codepage/CodeTables.h"

namespace codepage {

// Until the code-pair tables exist, text passes through unchanged.
void InitCodeTables() {}

QByteArray GbkToBig5(const QByteArray &gbk) { return gbk; }

QByteArray Big5ToGbk(const QByteArray &big5) { return big5; }

} // namespace codepage
