#pragma once

// Legacy .xls workbooks made from bytes for the reader's tests: a compound file holding a BIFF8
// workbook stream whose sheets state any size (their DIMENSION records) and hold a few numbers.

#include <QByteArray>
#include <vector>

namespace testsupport {

struct XlsNumber {
    int row = 0;
    int column = 0;
    double value = 0;
};

struct XlsSheet {
    quint32 statedRows = 0;    // rows the sheet states (last row + 1)
    quint16 statedColumns = 0; // columns it states
    std::vector<XlsNumber> numbers;
};

// Where the workbook stream lies: in the file's ordinary sectors, or in its small-stream area (where
// a stream under 4,096 bytes belongs).
enum class XlsStreamPlace { Sectors, SmallStreams };

QByteArray craftedXls(const std::vector<XlsSheet> &sheets, XlsStreamPlace place = XlsStreamPlace::Sectors);

} // namespace testsupport
