/*
 * Splits each axis into a fixed start margin, a stretched middle and a fixed end margin, then
 * crosses rows with columns to form the nine pieces of the draw.
 */
#include "platform/StretchBands.h"

namespace platform {

std::vector<AxisBand> axisBands(int sourceSize, int targetSize, int startMargin, int endMargin)
{
    // Source 30, target 100 and margins 5 and 5 give (0,5,0,5), (5,25,5,95) and (25,30,95,100).
    return {{0, startMargin, 0, startMargin},
            {startMargin, sourceSize - endMargin, startMargin, targetSize - endMargin},
            {sourceSize - endMargin, sourceSize, targetSize - endMargin, targetSize}};
}

std::vector<BandCopy> stretchBands(QSize source, QSize target, QMargins margins)
{
    const auto rows = axisBands(source.height(), target.height(), margins.top(), margins.bottom());
    const auto columns = axisBands(source.width(), target.width(), margins.left(), margins.right());
    std::vector<BandCopy> copies;
    for (const AxisBand &row : rows) {
        for (const AxisBand &column : columns) {
            const QRect from(column.sourceFrom, row.sourceFrom, column.sourceTo - column.sourceFrom, row.sourceTo - row.sourceFrom);
            const QRect to(column.targetFrom, row.targetFrom, column.targetTo - column.targetFrom, row.targetTo - row.targetFrom);
            // A zero margin, or margins that fill the target, leave empty bands, which are dropped
            // here.
            if (from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0)
                copies.push_back({from, to});
        }
    }
    return copies;
}

} // namespace platform
