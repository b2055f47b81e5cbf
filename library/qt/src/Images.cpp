/*
 * Turns icons, pictures and drawings into QImages, and encodes a QImage as PNG bytes in memory.
 * Pictures and drawings are painted onto a transparent premultiplied ARGB image; icons are painted
 * onto an opaque image filled with the current clWindow colour.
 */
#include <quillmar/qt/Images.h>

#include <quillmar/rtl/Colors.h>

#include <QBuffer>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>

#include <algorithm>

namespace quillmar::qt {
namespace {

// Scalable icons report no sizes; this is the size they are drawn at.
constexpr int kScalableIconSize = 256;

QImage TransparentImage(QSize Size) {
  QImage image(Size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QColor WindowBackground() {
  const TColor c = ColorToRGB(clWindow);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

std::string EncodePng(const QImage& Image) {
  if (Image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "PNG");
  // A failed write returns empty, the same result as a null image.
  if (!writer.write(Image)) return {};
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QImage ImageOfIcon(const QIcon& Icon) {
  if (Icon.isNull()) return {};
  const QList<QSize> sizes = Icon.availableSizes();
  QSize size(kScalableIconSize, kScalableIconSize);
  if (!sizes.isEmpty()) {
    // Sizes are compared by area in 64 bits. Of 16x16, 32x32 and 48x48 the icon is drawn at 48x48,
    // and equal areas keep the first one listed.
    size = *std::max_element(sizes.begin(), sizes.end(), [](QSize a, QSize b) {
      return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
    });
  }
  QImage image(size, QImage::Format_RGB32);
  image.fill(WindowBackground());
  QPainter painter(&image);
  Icon.paint(&painter, QRect(QPoint(0, 0), size));
  return image;
}

QImage ImageOfPicture(const QPicture& Picture) {
  const QRect bounds = Picture.boundingRect();
  if (Picture.isNull() || bounds.isEmpty()) return {};
  QImage image = TransparentImage(bounds.size());
  QPainter painter(&image);
  // Shifting by the negated top-left moves the drawing to the origin: bounds at (10, 20) of 30 x
  // 40 give a 30 x 40 image holding all of it.
  painter.drawPicture(-bounds.topLeft(), Picture);
  return image;
}

QImage ImageOfGraphic(const TGraphic& Graphic) {
  // A size with zero or negative width or height makes no image, which the send reports as not
  // assigned.
  if (!Graphic.Draw || Graphic.Size.isEmpty()) return {};
  QImage image = TransparentImage(Graphic.Size);
  QPainter painter(&image);
  Graphic.Draw(painter);
  return image;
}

}  // namespace quillmar::qt
