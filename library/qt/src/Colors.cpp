/*
 * Mirrors the application palette into a table of system colours that the core library reads
 * through SetSysColorSource. kRoles gives, for each element index, the palette group and role to
 * read. Snapshot copies every element into the atomic array gColors, and the watcher repeats the
 * copy whenever the application's palette changes. TPaletteColors fills the array before it
 * registers PaletteSource, and its destructor withdraws the source before the watcher is
 * destroyed.
 */
#include <quillmar/qt/Colors.h>

#include <quillmar/rtl/Colors.h>

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPalette>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace quillmar::qt {
namespace {

struct TRole {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

constexpr auto A = QPalette::Active;
constexpr auto I = QPalette::Inactive;

// By element; nullopt keeps the fixed palette's colour.
const std::optional<TRole> kRoles[] = {
    TRole{A, QPalette::Button},          std::nullopt,
    TRole{A, QPalette::Highlight},       TRole{I, QPalette::Highlight},
    TRole{A, QPalette::Window},          TRole{A, QPalette::Base},
    TRole{A, QPalette::Shadow},          TRole{A, QPalette::WindowText},
    TRole{A, QPalette::Text},            TRole{A, QPalette::HighlightedText},
    TRole{A, QPalette::Window},          TRole{I, QPalette::Window},
    TRole{A, QPalette::Dark},            TRole{A, QPalette::Highlight},
    TRole{A, QPalette::HighlightedText}, TRole{A, QPalette::Button},
    TRole{A, QPalette::Dark},            TRole{QPalette::Disabled, QPalette::Text},
    TRole{A, QPalette::ButtonText},      TRole{I, QPalette::HighlightedText},
    TRole{A, QPalette::Light},           TRole{A, QPalette::Shadow},
    TRole{A, QPalette::Midlight},        TRole{A, QPalette::ToolTipText},
    TRole{A, QPalette::ToolTipBase},     std::nullopt,
    TRole{A, QPalette::Link},            TRole{A, QPalette::Highlight},
    TRole{I, QPalette::Highlight},       TRole{A, QPalette::Highlight},
    TRole{A, QPalette::Window},
};
// The element count is the table's length, so indices outside 0..kElements-1 fall back to the core
// defaults in both PaletteSource and PaletteSysColor.
constexpr int kElements = static_cast<int>(std::size(kRoles));

// The colours sends read, on any thread.
std::array<std::atomic<std::uint32_t>, kElements> gColors{};

// May run on any thread. Each element is loaded on its own, so during a palette change a reader
// may get some colours from the old palette and some from the new.
std::uint32_t PaletteSource(int Index) noexcept {
  if (Index < 0 || Index >= kElements) return DefaultSysColor(Index);
  return gColors[static_cast<std::size_t>(Index)].load(std::memory_order_relaxed);
}

void Snapshot(const QPalette& Palette) {
  for (int i = 0; i < kElements; ++i)
    gColors[static_cast<std::size_t>(i)].store(PaletteSysColor(Palette, i),
                                               std::memory_order_relaxed);
}

}  // namespace

std::uint32_t PaletteSysColor(const QPalette& Palette, int Index) {
  // QColor components are 0..255, so the byte casts lose nothing. A nullopt role, such as element
  // 1, gives DefaultSysColor(1).
  if (Index < 0 || Index >= kElements || !kRoles[Index]) return DefaultSysColor(Index);
  const QColor c = Palette.color(kRoles[Index]->Group, kRoles[Index]->Role);
  return static_cast<std::uint32_t>(RGB(static_cast<std::uint8_t>(c.red()),
                                        static_cast<std::uint8_t>(c.green()),
                                        static_cast<std::uint8_t>(c.blue())));
}

// Copies the palette again when the application's changes.
class TPaletteColors::TWatcher : public QObject {
 public:
  TWatcher() {
    Snapshot(QGuiApplication::palette());
    // The snapshot is taken even without an application object; in that case no filter is
    // installed and the colours stay as first read.
    if (qApp != nullptr) qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == qApp && Event->type() == QEvent::ApplicationPaletteChange)
      Snapshot(QGuiApplication::palette());
    // Returning false lets the palette change reach every other receiver.
    return false;
  }
};

// FWatcher is built in the initializer list, so gColors already holds the palette when
// PaletteSource goes live.
TPaletteColors::TPaletteColors() : FWatcher(std::make_unique<TWatcher>()) {
  SetSysColorSource(&PaletteSource);
}

TPaletteColors::~TPaletteColors() { SetSysColorSource(nullptr); }

}  // namespace quillmar::qt
