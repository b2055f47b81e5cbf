// StatusPanels: the editor status bar's panels as a collection the object
// sends can show, and the Qt status bar that displays them.
#pragma once

#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/TypeInfo.h>

#include <memory>
#include <string>

class QStatusBar;
class QWidget;

namespace quillmar::demo {

QUILLMAR_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

class TStatusPanel : public TCollectionItem {
 public:
  QUILLMAR_PUBLISHED_CLASS(TStatusPanel)
  std::string DisplayName() const override { return Text; }
  std::string Text;
  int Width = 50;
  TAlignment Alignment = taLeftJustify;
};

// The five panels of the Objects page's status bar.
std::unique_ptr<TCollection> EditorStatusPanels();

// A status bar named Name showing Panels (one fixed-width label each).
QStatusBar* MakeStatusBar(const TCollection& Panels, const char* Name, QWidget* Parent);

}  // namespace quillmar::demo
