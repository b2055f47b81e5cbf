/*
 * Publishes the properties of the sample classes declared in SampleObjects.h. Each
 * QUILLMAR_PUBLISHED names a class, the class it derives from, and its properties as a name with a
 * reader and a writer. TSampleValues also uses the macro variants: a stated type name for Day
 * ("TDate") and Hour ("TTime"), a write-only Secret, a lambda reader for Doubled, and an opaque
 * Handle of kind tkPointer. Property names are written as given, so Count is published as count.
 */
#include "support/SampleObjects.h"

namespace quillmar::test {

// TCaptioned goes through its accessor methods, and SetFont assigns into the font it owns. Most
// later entries give the same data member as both reader and writer. Columns, Lines and Doubled
// give nullptr as their writer.
QUILLMAR_PUBLISHED(TCaptioned, TWinControl,
  QUILLMAR_PROPERTY(Caption, &TCaptioned::Caption, &TCaptioned::SetCaption)
  QUILLMAR_PROPERTY(Font, &TCaptioned::Font, &TCaptioned::SetFont))

QUILLMAR_PUBLISHED(TPanel, TCaptioned,
  QUILLMAR_PROPERTY(Anchors, &TPanel::Anchors, &TPanel::Anchors)
  QUILLMAR_PROPERTY(Align, &TPanel::Align, &TPanel::Align)
  QUILLMAR_PROPERTY(Color, &TPanel::Color, &TPanel::Color)
  QUILLMAR_PROPERTY(OnClick, &TPanel::OnClick, &TPanel::OnClick))

QUILLMAR_PUBLISHED(TButton, TCaptioned,
  QUILLMAR_PROPERTY(Default, &TButton::Default, &TButton::Default)
  QUILLMAR_PROPERTY(PopupMenu, &TButton::PopupMenu, &TButton::PopupMenu))

QUILLMAR_PUBLISHED(TLabel, TControl,
  QUILLMAR_PROPERTY(Caption, &TLabel::Caption, &TLabel::Caption))

QUILLMAR_PUBLISHED(TColumn, TCollectionItem,
  QUILLMAR_PROPERTY(Caption, &TColumn::Caption, &TColumn::Caption)
  QUILLMAR_PROPERTY(Width, &TColumn::Width, &TColumn::Width))

QUILLMAR_PUBLISHED(TGrid, TWinControl,
  QUILLMAR_PROPERTY(Columns, &TGrid::Columns, nullptr)
  QUILLMAR_PROPERTY(Lines, &TGrid::Lines, nullptr))

QUILLMAR_PUBLISHED(TSampleValues, TPersistent,
  QUILLMAR_PROPERTY(Text, &TSampleValues::Text, &TSampleValues::Text)
  QUILLMAR_PROPERTY(Ch, &TSampleValues::Ch, &TSampleValues::Ch)
  QUILLMAR_PROPERTY(count, &TSampleValues::Count, &TSampleValues::Count)
  QUILLMAR_PROPERTY(Big, &TSampleValues::Big, &TSampleValues::Big)
  QUILLMAR_PROPERTY(Ratio, &TSampleValues::Ratio, &TSampleValues::Ratio)
  QUILLMAR_PROPERTY(When, &TSampleValues::When, &TSampleValues::When)
  QUILLMAR_PROPERTY_AS(Day, "TDate", &TSampleValues::Day, &TSampleValues::Day)
  QUILLMAR_PROPERTY_AS(Hour, "TTime", &TSampleValues::Hour, &TSampleValues::Hour)
  QUILLMAR_PROPERTY(Color, &TSampleValues::Color, &TSampleValues::Color)
  QUILLMAR_PROPERTY(Cursor, &TSampleValues::Cursor, &TSampleValues::Cursor)
  QUILLMAR_PROPERTY(Value, &TSampleValues::Value, &TSampleValues::Value)
  QUILLMAR_PROPERTY(Anchors, &TSampleValues::Anchors, &TSampleValues::Anchors)
  QUILLMAR_PROPERTY(Align, &TSampleValues::Align, &TSampleValues::Align)
  QUILLMAR_PROPERTY(Active, &TSampleValues::Active, &TSampleValues::Active)
  QUILLMAR_PROPERTY(Font, &TSampleValues::Font, &TSampleValues::Font)
  QUILLMAR_PROPERTY(Buddy, &TSampleValues::Buddy, &TSampleValues::Buddy)
  QUILLMAR_PROPERTY(Constraints, &TSampleValues::Constraints, &TSampleValues::Constraints)
  QUILLMAR_PROPERTY(OnChange, &TSampleValues::OnChange, &TSampleValues::OnChange)
  QUILLMAR_PROPERTY_WRITEONLY(Secret, int, &TSampleValues::Secret)
  QUILLMAR_PROPERTY(Doubled, [](const TSampleValues& v) { return v.Count * 2; }, nullptr)
  QUILLMAR_PROPERTY_OPAQUE(Handle, tkPointer, "Pointer"))

}  // namespace quillmar::test
