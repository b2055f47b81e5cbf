/*
 * Describes the editor status bar as a collection of TStatusPanel items with text, width and
 * alignment, then builds a QStatusBar whose labels copy those values. EditorStatusPanels fills
 * five panels from a fixed table, and MakeStatusBar turns each item into a sunken, fixed-width
 * label in collection order; later changes to the collection do not reach the bar.
 */
#include "StatusPanels.h"

#include <QLabel>
#include <QStatusBar>

namespace quillmar::demo {

// Lists Alignment, Text and Width as the item's published properties, each read and written
// through the same data member.
QUILLMAR_PUBLISHED(TStatusPanel, TCollectionItem,
  QUILLMAR_PROPERTY(Alignment, &TStatusPanel::Alignment, &TStatusPanel::Alignment)
  QUILLMAR_PROPERTY(Text, &TStatusPanel::Text, &TStatusPanel::Text)
  QUILLMAR_PROPERTY(Width, &TStatusPanel::Width, &TStatusPanel::Width))

std::unique_ptr<TCollection> EditorStatusPanels() {
  struct TRow {
    const char* Text;
    int Width;
    TAlignment Alignment;
  };
  static constexpr TRow kRows[] = {{"Line: 30", 75, taLeftJustify},
                                   {"Col: 1", 75, taLeftJustify},
                                   {"Insert", 50, taCenter},
                                   {"Modified", 60, taCenter},
                                   {"Printing Complete", 50, taLeftJustify}};
  // The factory makes Add create TStatusPanel items, which is why the casts here and in
  // MakeStatusBar hold.
  auto panels = std::make_unique<TCollection>(&TCollection::Make<TStatusPanel>);
  for (const TRow& row : kRows) {
    auto* panel = static_cast<TStatusPanel*>(panels->Add());
    panel->Text = row.Text;
    panel->Width = row.Width;
    panel->Alignment = row.Alignment;
  }
  return panels;
}

QStatusBar* MakeStatusBar(const TCollection& Panels, const char* Name, QWidget* Parent) {
  auto* bar = new QStatusBar(Parent);
  bar->setObjectName(QString::fromLatin1(Name));
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < Panels.Count(); ++i) {
    const auto* panel = static_cast<const TStatusPanel*>(Panels.Items(i));
    auto* label = new QLabel(QString::fromStdString(panel->Text), bar);
    label->setFixedWidth(panel->Width);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // taCenter centres both ways, taRightJustify aligns right and any other value aligns left, all
    // vertically centred.
    label->setAlignment(panel->Alignment == taCenter ? Qt::AlignCenter
                        : panel->Alignment == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                             : Qt::AlignLeft | Qt::AlignVCenter);
    bar->addWidget(label);
  }
  return bar;
}

}  // namespace quillmar::demo
