// Sets the application palette for a scope, then restores it.
#pragma once

#include <QGuiApplication>
#include <QPalette>

namespace quillmar::test {

class ScopedPalette {
 public:
  explicit ScopedPalette(const QPalette& Palette) : FSaved(QGuiApplication::palette()) {
    QGuiApplication::setPalette(Palette);
  }
  ~ScopedPalette() { QGuiApplication::setPalette(FSaved); }
  ScopedPalette(const ScopedPalette&) = delete;
  ScopedPalette& operator=(const ScopedPalette&) = delete;

 private:
  QPalette FSaved;
};

}  // namespace quillmar::test
