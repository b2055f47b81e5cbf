// The sources the core library's reports ask, answered from Qt on the GUI
// thread.
#include <quillmar/qt/QuillmarQt.h>

#include <quillmar/DisplayInfo.h>
#include <quillmar/WindowInfo.h>

#include "Geometry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QThread>

#include <optional>
#include <string>

namespace quillmar::qt {
namespace {

// Runs Read on the GUI thread, waiting for it from any other; a default
// answer when there is no application.
template <class T, class F>
T OnGuiThread(F Read) {
  // Without an application there is no GUI thread, so the caller gets T's default: nullopt or an
  // empty string.
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return T();
  // On the GUI thread itself Read runs directly; a blocking queued call to the thread's own event
  // loop would deadlock.
  if (QThread::currentThread() == app->thread()) return Read();
  T result{};
  // The caller blocks until the application's thread has run the lambda, so capturing result by
  // reference points at live storage throughout.
  QMetaObject::invokeMethod(app, [&] { result = Read(); }, Qt::BlockingQueuedConnection);
  return result;
}

std::optional<TDisplayInfo> DisplaySource() {
  return OnGuiThread<std::optional<TDisplayInfo>>([]() -> std::optional<TDisplayInfo> {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) return std::nullopt;
    // Geometry is in device-independent pixels; multiplying by devicePixelRatio gives physical
    // pixels. For example, 1440x900 at ratio 2 reports 2880x1800.
    const QSize pixels = primary->geometry().size() * primary->devicePixelRatio();
    TDisplayInfo info;
    info.Monitors = static_cast<std::int32_t>(QGuiApplication::screens().size());
    info.PrimaryScreen = {pixels.width(), pixels.height()};
    info.VirtualScreen = detail::ToTRect(DesktopRect());
    info.PixelsPerInch = qRound(primary->logicalDotsPerInchY());
    info.BitsPerPixel = primary->depth();
    return info;
  });
}

std::optional<TWindowInfo> WindowSource(std::uint32_t Wnd) {
  return OnGuiThread<std::optional<TWindowInfo>>([Wnd] { return WindowInfo(WId(Wnd)); });
}

std::string ScreenShotSource(std::uint32_t Wnd) {
  return OnGuiThread<std::string>([Wnd]() -> std::string {
    const std::optional<QRect> area = WindowRect(WId(Wnd));
    return area ? EncodePng(GrabScreenArea(*area)) : std::string();
  });
}

}  // namespace

// Registers the three sources with the core library for as long as this object lives.
TQuillmarQt::TQuillmarQt() {
  SetDisplayInfoSource(&DisplaySource);
  SetWindowInfoSource(&WindowSource);
  SetScreenShotSource(&ScreenShotSource);
}

TQuillmarQt::~TQuillmarQt() {
  // Unregisters the sources in the reverse order of registration.
  SetScreenShotSource(nullptr);
  SetWindowInfoSource(nullptr);
  SetDisplayInfoSource(nullptr);
}

}  // namespace quillmar::qt
