// Cropping a photo: the width, the proportions and the resolution after a JPEG round trip.

#include "personnel/enrol/PhotoCrop.h"
#include "support/QtPrinters.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Checks the photo helpers on images built in memory. CropPhoto cuts a rectangle and resamples it
// to 150 pixels wide, and PhotoJpeg encodes the cut; the JPEG is then read back to check its size,
// resolution and colour. PhotoSelection turns a drag between two points into a rectangle 1.4 times
// as high as wide that lies inside the image. HasPhotoWidth accepts a 150-pixel width and refuses
// 151.
TEST(PhotoCrop, CutIsResampledTo150PixelsAt300DpiThroughJpeg)
{
    QImage source(800, 600, QImage::Format_RGB32);
    source.fill(Qt::white);
    QPainter(&source).fillRect(QRect(100, 50, 200, 280), Qt::darkBlue);
    const QImage cut = CropPhoto(source, QRect(100, 50, 200, 280));
    // A 200 x 280 cut scaled to 150 wide is a factor of 0.75, so the height becomes 280 * 0.75 =
    // 210.
    ASSERT_EQ(cut.width(), 150);
    EXPECT_EQ(cut.height(), 210);
    QImage back;
    ASSERT_TRUE(back.loadFromData(PhotoJpeg(cut), "JPEG"));
    EXPECT_EQ(back.size(), QSize(150, 210));
    // Dots per metre times 0.0254 gives dots per inch. Qt keeps dots per metre as an integer: 300
    // dpi is 11811.02 dots/m, stored as 11811, which reads back as 299.9994, hence the 0.5
    // tolerance.
    EXPECT_NEAR(back.dotsPerMeterX() * 0.0254, 300.0, 0.5);
    EXPECT_NEAR(back.dotsPerMeterY() * 0.0254, 300.0, 0.5);
    EXPECT_TRUE(HasPhotoWidth(back));
    // Pixel (75, 105) is the centre of the 150 x 210 cut. JPEG shifts colours, so the dark blue is
    // checked loosely: blue must exceed red, but by less than 200.
    EXPECT_LT(qBlue(back.pixel(75, 105)) - qRed(back.pixel(75, 105)), 200) << "still the cut area";
    EXPECT_GT(qBlue(back.pixel(75, 105)), qRed(back.pixel(75, 105)));
}

TEST(PhotoCrop, SelectionIsOnePointFourTimesAsHighAsWide)
{
    const QSize image(800, 600);
    const struct {
        QPoint from, to;
        QRect expected;
    } cases[] = {
        {{10, 20}, {110, 70}, QRect(10, 20, 100, 140)},
        {{110, 200}, {10, 150}, QRect(10, 60, 100, 140)},  // dragged up and left
        {{700, 500}, {790, 590}, QRect(700, 500, 71, 100)}, // the bottom cuts it: the ratio stays
        {{-20, 0}, {80, 10}, QRect(0, 0, 100, 140)},      // starts left of the picture
    };
    for (const auto &c : cases) {
        const QRect r = PhotoSelection(c.from, c.to, image);
        EXPECT_EQ(r, c.expected) << c.from.x() << "," << c.from.y();
        EXPECT_TRUE(QRect(QPoint(0, 0), image).contains(r));
    }
}

TEST(PhotoCrop, OnlyA150PixelWidePictureMayBeSaved)
{
    EXPECT_TRUE(HasPhotoWidth(QImage(150, 10, QImage::Format_RGB32)));
    EXPECT_FALSE(HasPhotoWidth(QImage(151, 211, QImage::Format_RGB32)));
    // A crop rectangle that lies wholly outside the image gives a null image.
    EXPECT_TRUE(CropPhoto(QImage(100, 100, QImage::Format_RGB32), QRect(200, 200, 10, 14)).isNull());
}

} // namespace
