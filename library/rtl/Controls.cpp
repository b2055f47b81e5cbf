/*
 * Maps cursor values to names and back. It keeps each control's parent link in step with its
 * parent's child list and refuses any link that would close a cycle. Destroying a windowed control
 * detaches its remaining children without deleting them.
 */
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/StrUtils.h>

#include <algorithm>
#include <array>
#include <utility>

namespace quillmar {

namespace {

constexpr std::array<std::pair<std::int32_t, std::string_view>, 21> kCursors{{
    {0, "crDefault"},     {-2, "crArrow"},     {-3, "crCross"},     {-4, "crIBeam"},
    {-6, "crSizeNESW"},   {-7, "crSizeNS"},    {-8, "crSizeNWSE"},  {-9, "crSizeWE"},
    {-10, "crUpArrow"},   {-11, "crHourGlass"}, {-12, "crDrag"},    {-13, "crNoDrop"},
    {-14, "crHSplit"},    {-15, "crVSplit"},   {-16, "crMultiDrag"}, {-17, "crSQLWait"},
    {-18, "crNo"},        {-19, "crAppStart"}, {-20, "crHelp"},     {-21, "crHandPoint"},
    {-22, "crSizeAll"},
}};

}  // namespace

std::string_view CursorName(TCursor Cursor) noexcept {
  // An unknown value gives an empty view.
  for (const auto& [value, name] : kCursors)
    if (value == Cursor) return name;
  return {};
}

bool CursorFromName(std::string_view Name, TCursor& Cursor) noexcept {
  // On a miss, Cursor keeps its old value.
  for (const auto& [value, name] : kCursors) {
    if (SameText(name, Name)) {
      Cursor = TCursor(value);
      return true;
    }
  }
  return false;
}

TControl::~TControl() {
  BeforeDestruction();
  // Runs after BeforeDestruction, so owned components are gone before the control leaves its
  // parent.
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* Value) {
  if (Value == FParent) return;
  // A cycle in the parent chain would make every walk up it endless.
  for (const TControl* up = Value; up != nullptr; up = up->FParent)
    if (up == this) throw EInvalidOperation("A control cannot have itself or a child as its parent");
  if (FParent != nullptr) {
    auto& list = FParent->FControls;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  FParent = Value;
  if (FParent != nullptr) FParent->FControls.push_back(this);
}

TWinControl::~TWinControl() {
  BeforeDestruction();
  // Clearing each child's parent makes the child's later SetParent(nullptr) return at once instead
  // of touching this control's list.
  for (TControl* child : FControls) child->FParent = nullptr;
  FControls.clear();
}

QUILLMAR_PUBLISHED(TControl, TComponent,
  QUILLMAR_PROPERTY(Cursor, &TControl::Cursor, &TControl::SetCursor)
  QUILLMAR_PROPERTY(Height, &TControl::Height, &TControl::SetHeight)
  QUILLMAR_PROPERTY(Hint, &TControl::Hint, &TControl::SetHint)
  QUILLMAR_PROPERTY(Left, &TControl::Left, &TControl::SetLeft)
  QUILLMAR_PROPERTY(Top, &TControl::Top, &TControl::SetTop)
  QUILLMAR_PROPERTY(Visible, &TControl::Visible, &TControl::SetVisible)
  QUILLMAR_PROPERTY(Width, &TControl::Width, &TControl::SetWidth))

}  // namespace quillmar
