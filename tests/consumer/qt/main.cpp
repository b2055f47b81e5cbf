// The README's Qt example, built against the installed package. With no
// dispatcher reachable the sends give 0; the program proves that the Qt
// component links and runs.
#include <quillmar/QuillmarLogging.h>
#include <quillmar/qt/Colors.h>
#include <quillmar/qt/Images.h>
#include <quillmar/qt/Keys.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quillmar::qt::TPaletteColors colors;  // system colours from the application palette

  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
  quillmar::qt::SendKey(*quillmar::Quillmar, "Key", enter);

  QImage dot(1, 1, QImage::Format_RGB32);
  dot.fill(Qt::red);
  const std::string png = quillmar::qt::EncodePng(dot);
  std::printf("png=%zu %s\n", png.size(), quillmar::ColorToRGBString(quillmar::clBtnFace).c_str());
  return png.empty() ? 1 : 0;
}
