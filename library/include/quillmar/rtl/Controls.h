// Quillmar runtime layer: controls, the components shown on a screen.
//
// A TControl sits inside a windowed control, its Parent; a TWinControl holds
// its child controls in order. Parent and ownership are separate trees: a
// form usually owns every control on it while each control's parent is the
// panel or form it sits on. Setting a parent appends the control to the new
// parent's children and takes it out of the old one's; destroying either
// side unhooks it from the other. Neither tree is thread-safe.
//
// Published by TControl: Cursor, Height, Hint, Left, Top, Visible, Width.
#pragma once

#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

inline constexpr TCursor crDefault = TCursor(0);
inline constexpr TCursor crArrow = TCursor(-2);
inline constexpr TCursor crCross = TCursor(-3);
inline constexpr TCursor crIBeam = TCursor(-4);
inline constexpr TCursor crSizeNESW = TCursor(-6);
inline constexpr TCursor crSizeNS = TCursor(-7);
inline constexpr TCursor crSizeNWSE = TCursor(-8);
inline constexpr TCursor crSizeWE = TCursor(-9);
inline constexpr TCursor crUpArrow = TCursor(-10);
inline constexpr TCursor crHourGlass = TCursor(-11);
inline constexpr TCursor crDrag = TCursor(-12);
inline constexpr TCursor crNoDrop = TCursor(-13);
inline constexpr TCursor crHSplit = TCursor(-14);
inline constexpr TCursor crVSplit = TCursor(-15);
inline constexpr TCursor crMultiDrag = TCursor(-16);
inline constexpr TCursor crSQLWait = TCursor(-17);
inline constexpr TCursor crNo = TCursor(-18);
inline constexpr TCursor crAppStart = TCursor(-19);
inline constexpr TCursor crHelp = TCursor(-20);
inline constexpr TCursor crHandPoint = TCursor(-21);
inline constexpr TCursor crSizeAll = TCursor(-22);

// The stock name of a cursor ("crHandPoint"), or an empty view.
std::string_view CursorName(TCursor Cursor) noexcept;
// The cursor of a stock name (letter case ignored); false when none.
bool CursorFromName(std::string_view Name, TCursor& Cursor) noexcept;

class TWinControl;

class TControl : public TComponent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TControl)

  explicit TControl(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TControl() override;

  TWinControl* Parent() const noexcept { return FParent; }
  // Raises EInvalidOperation when Value is this control or one of its children.
  void SetParent(TWinControl* Value);

  std::int32_t Left() const noexcept { return FLeft; }
  void SetLeft(std::int32_t Value) noexcept { FLeft = Value; }
  std::int32_t Top() const noexcept { return FTop; }
  void SetTop(std::int32_t Value) noexcept { FTop = Value; }
  std::int32_t Width() const noexcept { return FWidth; }
  void SetWidth(std::int32_t Value) noexcept { FWidth = Value; }
  std::int32_t Height() const noexcept { return FHeight; }
  void SetHeight(std::int32_t Value) noexcept { FHeight = Value; }
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value) noexcept { FVisible = Value; }
  TCursor Cursor() const noexcept { return FCursor; }
  void SetCursor(TCursor Value) noexcept { FCursor = Value; }
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(std::string_view Value) { FHint = Value; }

 private:
  friend class TWinControl;

  TWinControl* FParent = nullptr;
  std::int32_t FLeft = 0;
  std::int32_t FTop = 0;
  std::int32_t FWidth = 0;
  std::int32_t FHeight = 0;
  bool FVisible = true;
  TCursor FCursor = crDefault;
  std::string FHint;
};

class TWinControl : public TControl {
 public:
  QUILLMAR_CLASS_NAME(TWinControl)

  explicit TWinControl(TComponent* AOwner = nullptr) : TControl(AOwner) {}
  // Children are not freed here (their owner frees them): they lose their parent.
  ~TWinControl() override;

  int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const { return FControls.at(static_cast<std::size_t>(Index)); }

 private:
  friend class TControl;

  std::vector<TControl*> FControls;  // not owned
};

}  // namespace quillmar
