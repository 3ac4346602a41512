#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

namespace platform {

// One piece of a picture copied, stretched where the sizes differ, onto a target area.
struct BandCopy {
    QRect source;
    QRect target;
};

// The three bands of one axis: the start margin keeps its size, the middle stretches, the end
// margin keeps its size. Each pair is (first, last + 1) on the source and on the target.
struct AxisBand {
    int sourceFrom, sourceTo;
    int targetFrom, targetTo;
};
std::vector<AxisBand> axisBands(int sourceSize, int targetSize, int startMargin, int endMargin);

// The nine pieces that draw a picture of `source` size onto `target` size with the given margins
// (in source pixels) kept unscaled, in drawing order: rows top to bottom, in each row the columns
// left to right, so that where margins overlap the later band covers the earlier one. Pieces with
// no area on either side are left out.
std::vector<BandCopy> stretchBands(QSize source, QSize target, QMargins margins);

} // namespace platform
