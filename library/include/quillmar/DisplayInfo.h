// DisplayInfo: what the system report says about the screens.
//
// The core library has no window system of its own. A toolkit module (the
// Qt module) installs a source that reads its screens; SendSystemInfo asks
// it once per report. Without a source, or when it answers nullopt, the
// report still has its display lines, each with an empty value:
//
//   Monitors=
//   Primary Screen=
//   Virtual Screen=
//   Pixels Per Inch=
//   Small Fonts=
//   Color Depth=
//
//   quillmar::SetDisplayInfoSource([]() -> std::optional<TDisplayInfo> {
//     return TDisplayInfo{1, {1920, 1080}, {0, 0, 1920, 1080}, 96, 32};
//   });
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <optional>

namespace quillmar {

struct TDisplaySize {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  friend constexpr bool operator==(TDisplaySize, TDisplaySize) = default;
};

struct TDisplayInfo {
  std::int32_t Monitors = 0;   // number of screens
  TDisplaySize PrimaryScreen;  // the primary screen, in device pixels
  // The union of all screens: left, top, right, bottom in the desktop's
  // coordinates (the report shows left, top, width, height).
  TRect VirtualScreen;
  std::int32_t PixelsPerInch = 0;  // logical vertical dots per inch of the primary screen
  std::int32_t BitsPerPixel = 0;   // colour depth of the primary screen
};

// Called on the thread that sends the report, while the report is built;
// may throw (the exception reaches the caller of the send) but must not
// log. nullopt: no display is known.
using TDisplayInfoSource = std::optional<TDisplayInfo> (*)();

// Installs Source (null: none). Any thread may install or read; a report
// already asking the previous source finishes with it.
void SetDisplayInfoSource(TDisplayInfoSource Source) noexcept;
TDisplayInfoSource DisplayInfoSource() noexcept;

}  // namespace quillmar
