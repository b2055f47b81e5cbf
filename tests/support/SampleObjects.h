// Classes of a small form, published the way an application publishes its
// own, shared by the object-model, streaming and object-send suites:
//
//   TfrmMain (frmMain)
//     TPanel pnlTop            Anchors, Caption, Color, Font, OnClick
//       TLabel (unnamed)       Caption
//       TButton btnOK          Caption, Cursor, Default, Font, PopupMenu
//
// TSampleValues publishes one property of every kind the listing knows.
#pragma once

#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/Graphics.h>
#include <quillmar/rtl/Strings.h>
#include <quillmar/rtl/TypeInfo.h>

#include <functional>
#include <memory>
#include <string>

namespace quillmar::test {

QUILLMAR_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
QUILLMAR_SET(TAnchors, TAnchorKind)
QUILLMAR_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient)

using TNotifyEvent = std::function<void(TObject*)>;

// A control with a caption and a font it owns.
class TCaptioned : public TWinControl {
 public:
  QUILLMAR_PUBLISHED_CLASS(TCaptioned)
  using TWinControl::TWinControl;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view v) { FCaption = v; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* v) { FFont->Assign(v); }

 private:
  std::string FCaption;
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

class TfrmMain : public TCaptioned {
 public:
  QUILLMAR_CLASS_NAME(TfrmMain)
  using TCaptioned::TCaptioned;
};

class TPanel : public TCaptioned {
 public:
  QUILLMAR_PUBLISHED_CLASS(TPanel)
  using TCaptioned::TCaptioned;
  TAnchors Anchors{akLeft, akTop};
  TAlign Align = alNone;
  TColor Color = clBtnFace;
  TNotifyEvent OnClick;
};

class TButton : public TCaptioned {
 public:
  QUILLMAR_PUBLISHED_CLASS(TButton)
  using TCaptioned::TCaptioned;
  bool Default = false;
  TComponent* PopupMenu = nullptr;
};

class TLabel : public TControl {
 public:
  QUILLMAR_PUBLISHED_CLASS(TLabel)
  using TControl::TControl;
  std::string Caption;
};

class TColumn : public TCollectionItem {
 public:
  QUILLMAR_PUBLISHED_CLASS(TColumn)
  std::string DisplayName() const override { return "Column"; }
  std::string Caption;
  int Width = 64;
};

// A grid with columns (a collection) and lines (a string list).
class TGrid : public TWinControl {
 public:
  QUILLMAR_PUBLISHED_CLASS(TGrid)
  using TWinControl::TWinControl;
  TCollection* Columns() const { return FColumns.get(); }
  TStrings* Lines() const { return FLines.get(); }

 private:
  std::unique_ptr<TCollection> FColumns =
      std::make_unique<TCollection>(&TCollection::Make<TColumn>);
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
};

// A class without published properties of its own or inherited.
class TPlain : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TPlain)
};

class TSizeConstraints : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TSizeConstraints)
};

// Declared out of name order, with one property of every kind.
class TSampleValues : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TSampleValues)
  std::string Text = "a\tb\r\nc";
  char Ch = '\t';
  std::int32_t Count = -5;
  std::int64_t Big = 9000000000;
  double Ratio = 2.5;
  TDateTime When = TDateTime(45000.5);
  TDateTime Day = TDateTime(45000.0);
  TDateTime Hour = TDateTime(0.75);
  TColor Color = clRed;
  TCursor Cursor = TCursor(-21);
  Variant Value = Variant(42);
  TAnchors Anchors;
  TAlign Align = alClient;
  bool Active = true;
  TFont* Font = nullptr;
  TComponent* Buddy = nullptr;
  TSizeConstraints* Constraints = nullptr;
  TNotifyEvent OnChange;
  int Secret = 0;
};

}  // namespace quillmar::test
