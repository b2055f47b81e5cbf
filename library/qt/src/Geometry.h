// Rectangles between Qt (left, top, width, height) and the core library
// (left, top, right, bottom, the right and bottom edges outside).
#pragma once

#include <quillmar/rtl/Types.h>

#include <QRect>

namespace quillmar::qt::detail {

inline TRect ToTRect(const QRect& R) {
  return TRect{R.left(), R.top(), R.left() + R.width(), R.top() + R.height()};
}

inline QRect ToQRect(const TRect& R) {
  return QRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

}  // namespace quillmar::qt::detail
