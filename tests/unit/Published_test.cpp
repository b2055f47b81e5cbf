/*
 * Checks the published-property reflection over sample objects. Reflect wraps an object into a
 * TReflected, whose property table gives each property's kind, declared type name and access
 * flags. Its IReflector reads and writes values and walks owners, parents, controls, collections
 * and fonts. Tests find a property record by name with FindProperty, then hand the reflected
 * object and that record back to the reflector, so a record is used together with the object it
 * was found on. ComparePropNames orders names without regard to case.
 */
#include "support/SampleObjects.h"

#include <quillmar/rtl/Published.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::test {
namespace {

// Walks indexes 0 to PropertyCount()-1, so the list keeps the table's order, which the ancestor
// test compares exactly.
std::vector<std::string> Names(const TReflected& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.PropertyCount(); ++i) out.emplace_back(v.Property(i).Name);
  return out;
}

TEST(Published, KindAndDeclaredTypeFollowTheValueType) {
  struct Case {
    const char* Name;
    TTypeKind Kind;
    const char* TypeName;
    bool Readable;
    bool Writable;
  };
  // Rows are looked up by name, including the upper-case COUNT and lower-case handle; Secret is
  // write-only, while Doubled and handle are read-only.
  const Case kCases[] = {
      {"Text", TTypeKind::tkUString, "string", true, true},
      {"Ch", TTypeKind::tkChar, "AnsiChar", true, true},
      {"COUNT", TTypeKind::tkInteger, "Integer", true, true},
      {"Big", TTypeKind::tkInt64, "Int64", true, true},
      {"Ratio", TTypeKind::tkFloat, "Double", true, true},
      {"When", TTypeKind::tkFloat, "TDateTime", true, true},
      {"Day", TTypeKind::tkFloat, "TDate", true, true},
      {"Color", TTypeKind::tkInteger, "TColor", true, true},
      {"Cursor", TTypeKind::tkInteger, "TCursor", true, true},
      {"Value", TTypeKind::tkVariant, "Variant", true, true},
      {"Anchors", TTypeKind::tkSet, "TAnchors", true, true},
      {"Align", TTypeKind::tkEnumeration, "TAlign", true, true},
      {"Active", TTypeKind::tkEnumeration, "Boolean", true, true},
      {"Font", TTypeKind::tkClass, "TFont", true, true},
      {"OnChange", TTypeKind::tkMethod, "TNotifyEvent", true, true},
      {"Secret", TTypeKind::tkInteger, "Integer", false, true},
      {"Doubled", TTypeKind::tkInteger, "Integer", true, false},
      {"handle", TTypeKind::tkPointer, "Pointer", true, false},
  };
  TSampleValues values;
  const TReflected v = Reflect(values);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // ASSERT_NE returns from the whole test, not just this row, so a missing property ends the
    // loop before the later rows are checked.
    const TPropInfo* p = v.FindProperty(c.Name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind, c.Kind);
    EXPECT_EQ(p->TypeName, c.TypeName);
    EXPECT_EQ(p->Readable, c.Readable);
    EXPECT_EQ(p->Writable, c.Writable);
  }
  // An unknown name and a 256-character name both give nullptr rather than throwing.
  EXPECT_EQ(v.FindProperty("Missing"), nullptr);
  EXPECT_EQ(v.FindProperty(std::string(256, 'a')), nullptr);
}

TEST(Published, ReadersAndWritersReachTheObject) {
  TSampleValues values;
  TFont font;
  values.Font = &font;
  const TReflected v = Reflect(values);
  // Values are read through the reflector with v.Object and a property record, not through the
  // typed object, so these checks show the getters reach the real fields.
  const IReflector& r = *v.Reflector;
  EXPECT_EQ(r.GetStrProp(v.Object, *v.FindProperty("Text")), "a\tb\r\nc");
  EXPECT_EQ(r.GetOrdProp(v.Object, *v.FindProperty("Doubled")), -10);
  EXPECT_EQ(r.GetInt64Prop(v.Object, *v.FindProperty("Big")), 9000000000);
  EXPECT_EQ(r.GetFloatProp(v.Object, *v.FindProperty("When")), 45000.5L);
  EXPECT_EQ(r.GetObjectProp(v.Object, *v.FindProperty("Font")).Object, &font);
  // Buddy is never assigned, so the object getter gives a result that converts to false.
  EXPECT_FALSE(r.GetObjectProp(v.Object, *v.FindProperty("Buddy")));

  // The cast to TPublishedProp reaches SetOrd and GetOrd, which take the TSampleValues itself.
  // 0b1010 sets bits 1 and 3, which must read back as the set {akTop, akBottom} and then as 0b1010
  // again.
  const auto& anchors = static_cast<const TPublishedProp&>(*v.FindProperty("Anchors"));
  anchors.SetOrd(values, 0b1010);
  EXPECT_EQ(values.Anchors, (TAnchors{akTop, akBottom}));
  EXPECT_EQ(anchors.GetOrd(values), 0b1010);
  // Secret is not Readable, yet its ordinal setter still writes the field, as the direct read of
  // values.Secret shows.
  const auto& secret = static_cast<const TPublishedProp&>(*v.FindProperty("Secret"));
  secret.SetOrd(values, 7);
  EXPECT_EQ(values.Secret, 7);
}

TEST(Published, AncestorsComeFirstAndAClassWithoutTableInheritsOne) {
  TfrmMain form;
  const TReflected v = Reflect(form);
  EXPECT_EQ(v.ClassName(), "TfrmMain");
  // Inherited properties come before TfrmMain's own Caption and Font, in exactly this order.
  EXPECT_EQ(Names(v), (std::vector<std::string>{"Name", "Tag", "Cursor", "Height", "Hint", "Left",
                                                "Top", "Visible", "Width", "Caption", "Font"}));
  // Name is reflected but marked as not Stored.
  EXPECT_FALSE(v.FindProperty("Name")->Stored);

  TPlain plain;
  // A class with no property table reflects without type info, and reflecting nullptr gives a
  // TReflected that converts to false.
  EXPECT_FALSE(Reflect(plain).HasTypeInfo());
  EXPECT_FALSE(Reflect(nullptr));
}

TEST(Published, ComponentModelThroughTheReflector) {
  TfrmMain form;
  form.SetName("frmMain");
  auto* panel = new TPanel(&form);
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetParent(panel);
  auto* button = new TButton(&form);
  button->SetName("btnOK");
  button->SetParent(panel);

  const TReflected v = Reflect(panel);
  EXPECT_TRUE(v.Reflector->IsControl(v.Object));
  EXPECT_TRUE(v.Reflector->Parent(v.Object).SameObject(Reflect(form)));
  ASSERT_EQ(v.Reflector->ControlCount(v.Object), 2);
  // Label and button are the panel's two controls in the order they were parented, so index 1 is
  // the button.
  EXPECT_EQ(v.Reflector->Control(v.Object, 1).Object, button);
  EXPECT_EQ(Reflect(label).Reflector->ControlCount(label), 0);
  EXPECT_EQ(v.Reflector->Owner(v.Object).Object, &form);
  // ComponentCount counts what the form owns: panel, label and button make 3, whatever their
  // parent is.
  EXPECT_EQ(Reflect(form).Reflector->ComponentCount(&form), 3);

  TFontSummary summary;
  panel->Font()->SetStyle({fsBold});
  // FontSummary fills Name and Bold for a font object; handed the panel, which is no font, it
  // gives false.
  ASSERT_TRUE(v.Reflector->FontSummary(panel->Font(), summary));
  EXPECT_EQ(summary.Name, "Tahoma");
  EXPECT_TRUE(summary.Bold);
  EXPECT_FALSE(v.Reflector->FontSummary(panel, summary));

  delete label;  // leaves the panel's children
  // Deleting label leaves only the button among the panel's controls.
  EXPECT_EQ(panel->ControlCount(), 1);
  // Parenting the form under its own child panel, or the panel under itself, would form a loop,
  // and both throw EInvalidOperation.
  EXPECT_THROW(form.SetParent(panel), EInvalidOperation);
  EXPECT_THROW(panel->SetParent(panel), EInvalidOperation);
}

TEST(Published, CollectionItemsKnowTheirIndexAndDisplayName) {
  // The collection is built with a factory for TColumn, so Add makes columns, while a default
  // TCollection makes plain TCollectionItem ones.
  TCollection columns(&TCollection::Make<TColumn>);
  columns.Add();
  auto* second = columns.Add();
  const TReflected v = Reflect(columns);
  ASSERT_TRUE(v.Reflector->IsCollection(v.Object));
  EXPECT_EQ(v.Reflector->CollectionCount(v.Object), 2);
  EXPECT_EQ(v.Reflector->CollectionItem(v.Object, 1).Object, second);
  EXPECT_EQ(second->Index(), 1);
  // A TColumn shows as Column, whereas the plain item falls back to its class name.
  EXPECT_EQ(v.Reflector->DisplayName(second), "Column");
  TCollection plain;
  EXPECT_EQ(v.Reflector->DisplayName(plain.Add()), "TCollectionItem");
  // Index 2 is past the two added items, and Items throws instead of returning null.
  EXPECT_THROW(columns.Items(2), EInvalidOperation);
}

TEST(Published, NamesCompareIgnoringCaseShorterFirst) {
  EXPECT_LT(ComparePropNames("abc", "ABD"), 0);
  EXPECT_EQ(ComparePropNames("Caption", "CAPTION"), 0);
  // When the names are equal up to the shorter length, the shorter one sorts first.
  EXPECT_LT(ComparePropNames("Font", "Font_"), 0);
  EXPECT_GT(ComparePropNames("b", "A"), 0);
  // Letters fold to upper case, so '_' sorts after them.
  EXPECT_GT(ComparePropNames("_x", "Z"), 0);
}

}  // namespace
}  // namespace quillmar::test
