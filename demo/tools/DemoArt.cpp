// QMDemoArt: draws the demo's images at build time, so that no picture in
// the repository comes from elsewhere.
//
//   QMDemoArt <folder>   writes TabImages.bmp (the tab image list: 28 cells
//                        of 16 x 16 in one strip), FamilyPhoto.png and
//                        MsgGen.png (the application icon)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The strip is kCell * kCells = 448 pixels wide and one cell high.
constexpr int kCell = 16;
constexpr int kCells = 28;

// A glyph per cell; the pages use 2, 6, 8, 9, 10, 12, 17, 18, 22, 23 and 27.
constexpr const char* kGlyphs[kCells] = {"?", "!", "{}", "i", "#", "%", "\u25A3", "=", "\u25A6", "\u25A1",
                                         "<>", "@", "C", "$", "&", "*", "+", "\u2192", "f", "~",
                                         "\u00B6", "\u2261", "\u2713", "\u270E", "\u2022", "\u00A7", "\u03A3", "A"};

// Each cell gets a rounded square inset by one pixel on every side (14 x 14), with its glyph drawn
// in white at the centre.
QImage TabImages() {
  QImage strip(kCell * kCells, kCell, QImage::Format_RGB32);
  strip.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  for (int i = 0; i < kCells; ++i) {
    const QRectF cell(i * kCell + 1, 1, kCell - 2, kCell - 2);
    // The hue steps by 47 degrees per cell, modulo 360, so cell 8 gets hue 16; the outline is the
    // same colour darkened.
    const QColor face = QColor::fromHsv((i * 47) % 360, 150, 210);
    p.setPen(face.darker(150));
    p.setBrush(face);
    p.drawRoundedRect(cell, 3, 3);
    p.setPen(Qt::white);
    p.drawText(cell, Qt::AlignCenter, QString::fromUtf8(kGlyphs[i]));
  }
  return strip;
}

// Draws one standing figure whose feet rest on the line y = 205. Every part is sized from Height
// through the head radius, which is 16 percent of Height.
void Person(QPainter& P, double X, double Height, const QColor& Shirt) {
  const double ground = 205;
  const double head = Height * 0.16;
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0xF2, 0xC8, 0xA0));
  // For Height 118 the radius is 18.88 and the head's centre lies at y 105.88.
  P.drawEllipse(QPointF(X, ground - Height + head), head, head);
  P.setBrush(Shirt);
  P.drawRoundedRect(QRectF(X - head * 1.1, ground - Height + head * 2.1, head * 2.2, Height * 0.45), 6, 6);
  P.setBrush(QColor(0x3A, 0x44, 0x66));
  // Each leg's top plus its height comes to exactly 205, so both legs end on the ground line; they
  // stand 0.2 head radii apart around X.
  P.drawRect(QRectF(X - head * 0.9, ground - Height * 0.45 + head * 1.9, head * 0.8, Height * 0.45 - head * 1.9));
  P.drawRect(QRectF(X + head * 0.1, ground - Height * 0.45 + head * 1.9, head * 0.8, Height * 0.45 - head * 1.9));
}

QImage FamilyPhoto() {
  QImage photo(320, 240, QImage::Format_RGB32);
  QPainter p(&photo);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 170);
  sky.setColorAt(0, QColor(0x6C, 0xA6, 0xE8));
  sky.setColorAt(1, QColor(0xD8, 0xEC, 0xFF));
  // The gradient ends at y 170 and the fill below it keeps the last colour; the hills and ground
  // then cover that part.
  p.fillRect(photo.rect(), sky);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xD8, 0x4A));
  p.drawEllipse(QPointF(262, 52), 26, 26);
  QPainterPath hills;
  hills.moveTo(0, 170);
  hills.cubicTo(80, 120, 140, 190, 220, 150);
  hills.cubicTo(260, 130, 300, 140, 320, 150);
  hills.lineTo(320, 240);
  hills.lineTo(0, 240);
  p.setBrush(QColor(0x5C, 0xA0, 0x4E));
  p.drawPath(hills);
  p.setBrush(QColor(0x4A, 0x86, 0x3E));
  p.drawRect(0, 200, 320, 40);
  // The figures are drawn last, so they stand in front of the hills and the ground.
  Person(p, 90, 118, QColor(0xC0, 0x39, 0x2B));
  Person(p, 140, 108, QColor(0x8E, 0x44, 0xAD));
  Person(p, 185, 74, QColor(0xF3, 0x9C, 0x12));
  Person(p, 222, 58, QColor(0x16, 0xA0, 0x85));
  return photo;
}

QImage Icon() {
  QImage icon(64, 64, QImage::Format_ARGB32);
  // The image is filled with transparency first, so the corners outside the rounded square stay
  // see-through in the PNG.
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1E, 0x3A, 0x6E), 3));
  p.setBrush(QColor(0x3C, 0x78, 0xD8));
  p.drawRoundedRect(QRectF(3, 3, 58, 58), 12, 12);
  QPainterPath quill;
  quill.moveTo(16, 50);
  quill.cubicTo(22, 30, 36, 14, 52, 10);
  quill.cubicTo(46, 24, 34, 40, 16, 50);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(quill);
  return icon;
}

bool Save(const QImage& Image, const QDir& Folder, const char* Name, const char* Format) {
  const QString path = Folder.filePath(QString::fromLatin1(Name));
  // On failure the path is printed to stderr and false is returned.
  if (Image.save(path, Format)) return true;
  std::fprintf(stderr, "QMDemoArt: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Lets the tool run without a display, unless the caller has already chosen a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object exists before any drawing, since the text in the tab strip needs fonts.
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: QMDemoArt <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  // A missing folder is created together with its parents; the exit code is 1 if that fails.
  if (!folder.exists() && !QDir().mkpath(folder.path())) return 1;
  // The && chain stops at the first file that cannot be written, so the images after it are not
  // attempted.
  const bool ok = Save(TabImages(), folder, "TabImages.bmp", "BMP") &&
                  Save(FamilyPhoto(), folder, "FamilyPhoto.png", "PNG") &&
                  Save(Icon(), folder, "MsgGen.png", "PNG");
  return ok ? 0 : 1;
}
