#pragma once

// The two format readers behind readFirstSheet.

#include "platform/spreadsheet/SheetReader.h"

namespace platform::spreadsheet::detail {

// Where a reader tells its cause; `refusal` is set when a limit refused the sheet.
struct ReadOutcome {
    QString error;
    SheetRefusal refusal = SheetRefusal::None;
    void refuse(SheetRefusal why, const QString &text)
    {
        refusal = why;
        error = text;
    }
    void stop() { refuse(SheetRefusal::Stopped, QStringLiteral("stopped")); }
};

std::optional<SheetRows> readXlsxSheet(const QString &path, const SheetLimits &limits, const SheetProgress &progress,
                                       ReadOutcome &outcome);
std::optional<SheetRows> readXlsSheet(const QString &path, const SheetLimits &limits, const SheetProgress &progress,
                                      ReadOutcome &outcome);

// Gathers a sheet's values cell by cell, in any order, keeping only what the limits allow.
class SheetBuilder {
public:
    explicit SheetBuilder(const SheetLimits &limits) : limits_(limits) {}
    // False (with the refusal in `outcome`) when the value goes beyond the limits; an empty text
    // and a cell right of maxColumns are passed over.
    bool set(int row, int column, const QString &text, ReadOutcome &outcome);
    SheetRows take(); // the rows, each ending at its last value, the sheet at its last row with one

private:
    const SheetLimits &limits_;
    SheetRows rows_;
    qint64 cells_ = 0; // the sum of the rows' lengths
};

// Whether an Excel number format (its id and, for ids of the workbook's own, its code) shows a date.
bool isDateFormat(int numFmtId, const QString &formatCode);

} // namespace platform::spreadsheet::detail
