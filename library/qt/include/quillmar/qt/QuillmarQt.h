// QuillmarQt: the Qt module of Quillmar (CMake target Quillmar::qt, found
// with find_package(Quillmar COMPONENTS qt)). This header brings in all of
// it:
//
//   Keys.h         SendKey / SendMouseButton of QKeyEvent and QMouseEvent
//   ImageSends.h   Send of QImage, QPixmap, QIcon, QPicture and any drawing;
//                  screenshots of a widget's window and of the desktop
//   Reflection.h   any QObject for the object, property and component sends
//   Colors.h       system colours from the application palette
//   Windows.h      windows by native handle, and their style bits
//   ScreenShots.h  what the screens show
//
// A program creates one TQuillmarQt after its QApplication:
//
//   int main(int argc, char** argv) {
//     QApplication app(argc, argv);
//     quillmar::qt::TQuillmarQt quillmarQt;
//     ...
//   }
//
// While it lives, the core library's reports read Qt: the system colours
// come from the application palette, the system report's display lines
// from QScreen, SendWindowHandle describes windows by their native id (WId)
// and SendScreenShot(Msg, Wnd) grabs them (a handle that names no window,
// or a grab the platform refuses, gives the logger's "SendScreenShot Error:
// Not a valid HWND (Msg)"). Its destructor withdraws all of it. Create and destroy it on the GUI thread; only one may live at a time.
//
// A report sent from another thread waits while the GUI thread reads the
// screens or windows for it: such a send must not be made while the GUI
// thread waits for the sending thread.
#pragma once

#include <quillmar/qt/Colors.h>
#include <quillmar/qt/ImageSends.h>
#include <quillmar/qt/Images.h>
#include <quillmar/qt/Keys.h>
#include <quillmar/qt/Reflection.h>
#include <quillmar/qt/ScreenShots.h>
#include <quillmar/qt/Windows.h>

namespace quillmar::qt {

class TQuillmarQt {
 public:
  TQuillmarQt();
  ~TQuillmarQt();
  TQuillmarQt(const TQuillmarQt&) = delete;
  TQuillmarQt& operator=(const TQuillmarQt&) = delete;

 private:
  TPaletteColors FColors;
};

}  // namespace quillmar::qt
