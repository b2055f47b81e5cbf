// Qt images become PNG files that decode to the same pixels.
#include "qt/ScopedPalette.h"

#include <quillmar/qt/Colors.h>
#include <quillmar/qt/Images.h>
#include <quillmar/rtl/Colors.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmap>

#include <gtest/gtest.h>

namespace quillmar::qt {
namespace {

// Hands the PNG bytes to Qt's own decoder with the format named, so the round trip is checked by a
// reader other than the encoder under test; a malformed string comes back as a null QImage.
QImage Decode(const std::string& Png) {
  return QImage::fromData(reinterpret_cast<const uchar*>(Png.data()), int(Png.size()), "PNG");
}

// Converts clWindow through ColorToRGB and repacks it as an opaque QRgb, so it can be compared
// with pixels taken from a QImage.
QRgb WindowColor() {
  const TColor c = ColorToRGB(clWindow);
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

TEST(QtImages, EncodedImagesDecodeToTheSamePixels) {
  QImage image(3, 2, QImage::Format_ARGB32);
  // The six pixels include a fully transparent one and a half-transparent one. Format_ARGB32 is
  // not premultiplied, so even the alpha-128 colour must decode to exactly the same value.
  const QRgb pixels[] = {qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 255), qRgba(0, 0, 255, 255),
                         qRgba(1, 2, 3, 255),   qRgba(0, 0, 0, 0),     qRgba(200, 100, 50, 128)};
  // Pixels are laid out row by row: column i % 3, row i / 3. For example, i = 4 lands at (1, 1),
  // the fully transparent pixel.
  for (int i = 0; i < 6; ++i) image.setPixel(i % 3, i / 3, pixels[i]);
  const std::string png = EncodePng(image);
  ASSERT_GE(png.size(), 8u);
  // Every PNG starts with this fixed eight-byte signature. Length 8 is passed because the
  // signature holds control bytes.
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  const QImage back = Decode(png).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(back.size(), image.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(back.pixel(i % 3, i / 3), pixels[i]) << "pixel " << i;

  // A null image encodes to an empty string rather than to a PNG.
  EXPECT_TRUE(EncodePng(QImage()).empty());
}

TEST(QtImages, AnIconIsItsLargestSizeOverTheWindowColour) {
  QPalette palette = QGuiApplication::palette();
  palette.setColor(QPalette::Base, QColor(10, 200, 30));
  test::ScopedPalette scope(palette);
  TPaletteColors colors;
  QIcon icon;
  // The sizes are added out of order, so taking the last or first pixmap would give 32 or 16; only
  // choosing the largest gives 48.
  for (const int size : {16, 48, 32}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.fillRect(0, 0, size / 2, size, Qt::blue);  // the right half stays transparent
    painter.end();
    icon.addPixmap(pixmap);
  }
  const QImage image = ImageOfIcon(icon);
  ASSERT_EQ(image.size(), QSize(48, 48));
  // The left half keeps the opaque blue. The transparent right half shows the Base colour (10,
  // 200, 30) set on the scoped palette.
  EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(40, 5), qRgb(10, 200, 30));
  // This ties the palette's Base colour to what clWindow resolves to while the palette is in
  // force.
  EXPECT_EQ(image.pixel(40, 5), WindowColor());
  EXPECT_TRUE(ImageOfIcon(QIcon()).isNull());
}

TEST(QtImages, PicturesAndGraphicsAreDrawnOntoATransparentImage) {
  QPicture picture;
  {
    QPainter painter(&picture);
    painter.fillRect(QRect(10, 20, 4, 3), Qt::red);
  }
  const QImage replayed = ImageOfPicture(picture);
  ASSERT_EQ(replayed.size(), QSize(4, 3));
  EXPECT_EQ(replayed.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(replayed.pixel(3, 2), qRgb(255, 0, 0));
  EXPECT_TRUE(ImageOfPicture(QPicture()).isNull());

  const TGraphic graphic{QSize(5, 4), [](QPainter& p) { p.fillRect(0, 0, 2, 4, Qt::green); }};
  const QImage drawn = ImageOfGraphic(graphic);
  ASSERT_EQ(drawn.size(), QSize(5, 4));
  EXPECT_EQ(drawn.pixel(1, 3), qRgb(0, 255, 0));
  EXPECT_EQ(qAlpha(drawn.pixel(4, 0)), 0);
  EXPECT_TRUE(ImageOfGraphic(TGraphic{QSize(5, 4), {}}).isNull());
}

}  // namespace
}  // namespace quillmar::qt
