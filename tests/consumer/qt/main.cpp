// The README's Qt example, built against the installed package and run on
// the offscreen platform. With no dispatcher reachable the sends give 0;
// the program proves that the Qt component links and runs.
#include <quillmar/QuillmarLogging.h>
#include <quillmar/qt/QuillmarQt.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <cstdio>

namespace qt = quillmar::qt;
using quillmar::Quillmar;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  qt::TQuillmarQt quillmarQt;  // palette colours, screens and windows for the reports
  QWidget window;
  window.setObjectName("MainWindow");
  window.show();

  QPixmap logo(16, 16);
  logo.fill(Qt::red);
  qt::Send(*Quillmar, "Logo", logo);                      // QImage, QPixmap, QIcon, QPicture
  qt::SendScreenShot(*Quillmar, "Window", window);        // the window with its frame
  qt::SendDesktopScreenShot(*Quillmar, "Desktop");        // every screen
  Quillmar->SendScreenShot("By handle", window.winId());  // the logger's own, by native id
  Quillmar->SendWindowHandle("Window", window.winId());   // caption, geometry, class, styles
  Quillmar->Send("Window", qt::Reflect(&window));         // every Q_PROPERTY of any QObject
  Quillmar->SendControls("Widgets", qt::Reflect(&window));  // also SendComponents, SendParents
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
  qt::SendKey(*Quillmar, "Key", enter);                   // "Key = VK_RETURN ($000D, [ssShift])"

  const quillmar::TReflected view = qt::Reflect(&window);  // what the object sends take
  std::printf("png=%zu %s %s\n", qt::EncodePng(logo.toImage()).size(),
              std::string(view.ClassName()).c_str(),
              quillmar::ColorToRGBString(quillmar::clBtnFace).c_str());
  return 0;
}
