// QuillmarQt: Qt images as the image messages carry them.
//
// Every image a send takes ends as one PNG file, encoded by Qt. These are
// the conversions the sends use; they are exposed so that a program can
// check what the viewer will show.
//
//   QImage    the image as it is (null: not assigned)
//   QPixmap   its QImage
//   QIcon     the largest size the icon has (a scalable icon without sizes:
//             256 x 256), drawn over the window background colour clWindow so
//             that its transparent parts show that colour
//   QPicture  its bounding rectangle, replayed onto a transparent image
//   TGraphic  any drawing: Draw paints onto a transparent image of Size
//
// Conversions run on any thread that may use QImage and QPainter (QPixmap
// and QIcon only on the GUI thread, as Qt requires).
#pragma once

#include <QSize>

#include <functional>
#include <string>

class QIcon;
class QImage;
class QPainter;
class QPicture;
class QPixmap;

namespace quillmar::qt {

// A graphic of any kind: Draw paints it at (0, 0) onto whatever device the
// painter is on. Without Draw the graphic is not assigned.
struct TGraphic {
  QSize Size;
  std::function<void(QPainter&)> Draw;
};

// The PNG file of Image; empty for a null image.
std::string EncodePng(const QImage& Image);

// The images the sends encode; a null QImage when there is nothing to draw.
QImage ImageOfIcon(const QIcon& Icon);
QImage ImageOfPicture(const QPicture& Picture);
QImage ImageOfGraphic(const TGraphic& Graphic);

}  // namespace quillmar::qt
