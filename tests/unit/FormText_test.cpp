/*
 * Turns components into the indented "object … end" text notation and back. ComponentToText walks
 * a reflected component into lines, Join turns them into one text, and ReadComponentText builds a
 * new component of the class named in that text, or fills an existing one. The suite registers its
 * classes once, so the reader can create objects named by class in the text. Malformed text raises
 * EReadError whose message starts with the line number.
 */
#include "support/SampleObjects.h"

#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Filer.h>
#include <quillmar/rtl/FormText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::test {
namespace {

// Streams a blob of its own beside its properties.
class TBlob : public TComponent {
 public:
  // Data is streamed as a binary property: the reader callback copies the bytes into Data, the
  // writer returns them, and the property is written only when Data is not empty.
  QUILLMAR_CLASS_NAME(TBlob)
  using TComponent::TComponent;
  std::vector<std::uint8_t> Data;
  void DefineProperties(TFiler& Filer) override {
    TComponent::DefineProperties(Filer);
    Filer.DefineBinaryProperty(
        "Data", [this](std::span<const std::uint8_t> b) { Data.assign(b.begin(), b.end()); },
        [this] { return Data; }, !Data.empty());
  }
};

// Holds a TSampleValues and publishes it as Values with a getter and no setter, so the text
// addresses it as a sub-object.
class TSampleHolder : public TComponent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TSampleHolder)
  using TComponent::TComponent;
  TSampleValues* Values() const { return FValues.get(); }

 private:
  std::unique_ptr<TSampleValues> FValues = std::make_unique<TSampleValues>();
};

}  // namespace

QUILLMAR_PUBLISHED(TSampleHolder, TComponent,
  QUILLMAR_PROPERTY(Values, &TSampleHolder::Values, nullptr))

namespace {

// Puts "\n" after every line, the last one included, giving the text that ReadComponentText
// parses.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

class FormText : public ::testing::Test {
 protected:
  // Runs once for the suite; TQuillmarLogger is registered separately in the tests that use it.
  static void SetUpTestSuite() {
    RegisterComponentClass<TfrmMain>();
    RegisterComponentClass<TPanel>();
    RegisterComponentClass<TButton>();
    RegisterComponentClass<TLabel>();
    RegisterComponentClass<TGrid>();
    RegisterComponentClass<TBlob>();
    RegisterComponentClass<TSampleHolder>();
  }

  // frmMain > pnlTop > (unnamed label, btnOK), with a reference forward to
  // a grid that comes later.
  std::unique_ptr<TfrmMain> MakeForm() {
    auto form = std::make_unique<TfrmMain>();
    form->SetName("frmMain");
    form->SetCaption("Main 'one'");
    // Each child is created with the form as its owner, which is how FindComponent on a read-back
    // copy locates it.
    auto* panel = new TPanel(form.get());
    panel->SetName("pnlTop");
    panel->Anchors = {};
    panel->Font()->SetStyle({fsBold, fsItalic});
    panel->SetCaption("a\tb\r\nc");
    // Left without a name, so it is written as "object TLabel" with no name before the class.
    auto* label = new TLabel(form.get());
    label->Caption = "Name:";
    auto* button = new TButton(form.get());
    button->SetName("btnOK");
    button->SetCursor(crHandPoint);
    auto* grid = new TGrid(form.get());
    grid->SetName("grdItems");
    // The button refers to the grid, which the text writes after it, so the reader has to resolve
    // the name later.
    button->PopupMenu = grid;
    static_cast<TColumn*>(grid->Columns()->Add())->Caption = "Last name";
    grid->Columns()->Add();
    grid->Lines()->Add("first");
    grid->Lines()->Add("it's");
    auto* blob = new TBlob(form.get());
    blob->SetName("blob");
    // The bytes are i * 7 reduced to 8 bits: 36 gives FC and 37 gives 259 − 256 = 03, as the
    // expected dump shows.
    for (int i = 0; i < 40; ++i) blob->Data.push_back(static_cast<std::uint8_t>(i * 7));
    return form;
  }
};

// Only fragments are searched for, so neither order outside a fragment nor other properties are
// checked. The fragments show the rules: quotes doubled, control characters as #9 or #13#10, sets
// in brackets, collections as <item … end>, string lists as Lines.Strings = (…), and binary data
// as hex in braces, 32 bytes per line.
TEST_F(FormText, WritesTheStandardNotations) {
  auto form = MakeForm();
  const std::string text = Join(ComponentToText(Reflect(*form)));
  const char* kExpected[] = {
      "object frmMain: TfrmMain\n  Tag = 0\n  Cursor = crDefault\n",
      "  Caption = 'Main ''one'''\n  Font.Color = clWindowText\n  Font.Name = 'Tahoma'\n"
      "  Font.Size = 8\n  Font.Style = []\n",
      "  object pnlTop: TPanel\n",
      "    Caption = 'a'#9'b'#13#10'c'\n",
      "    Font.Style = [fsBold, fsItalic]\n    Anchors = []\n    Align = alNone\n"
      "    Color = clBtnFace\n  end\n",
      "  object TLabel\n",
      "    Cursor = crHandPoint\n",
      "    PopupMenu = grdItems\n",
      "    Columns = <\n      item\n        Caption = 'Last name'\n        Width = 64\n      end\n"
      "      item\n        Caption = ''\n        Width = 64\n      end>\n"
      "    Lines.Strings = (\n      'first'\n      'it''s')\n",
      "    Data = {\n      00070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D9\n"
      "      E0E7EEF5FC030A11}\n  end\nend\n",
  };
  for (const char* part : kExpected) EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
}

TEST_F(FormText, ReadingBackAndWritingAgainGivesTheSameText) {
  auto form = MakeForm();
  const std::vector<std::string> first = ComponentToText(Reflect(*form));
  // This overload returns a new component whose class comes from the text.
  std::unique_ptr<TComponent> copy = ReadComponentText(Join(first));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(ComponentToText(Reflect(*copy)), first);

  auto* button = static_cast<TButton*>(copy->FindComponent("btnOK"));
  ASSERT_NE(button, nullptr);
  // The reference now points at the copy's own grid, not at the original's.
  EXPECT_EQ(button->PopupMenu, copy->FindComponent("grdItems"));
  EXPECT_EQ(static_cast<TBlob*>(copy->FindComponent("blob"))->Data.size(), 40u);
}

// Covers quoting and tabs in strings, a quote character, a null variant, a set, a colour, a
// negative cursor, 0.1 as a double and INT64_MIN; all of them must come back exactly and write the
// same text again.
TEST_F(FormText, EveryValueKindRoundTrips) {
  TSampleHolder holder;
  holder.SetName("holder");
  TSampleValues& v = *holder.Values();
  v.Text = "quote ' tab \t and \xC3\xA9";
  v.Ch = '\'';
  v.Value = Null();
  v.Anchors = {akRight};
  v.Color = TColor(0x123456);
  v.Cursor = TCursor(-1);
  v.Ratio = 0.1;
  v.Big = INT64_MIN;
  const auto first = ComponentToText(Reflect(holder));
  TSampleHolder copy;
  // This overload fills an existing component rather than creating one.
  ReadComponentText(Join(first), copy);
  EXPECT_EQ(ComponentToText(Reflect(copy)), first);
  EXPECT_EQ(copy.Values()->Text, v.Text);
  EXPECT_EQ(copy.Values()->Ratio, 0.1);
  EXPECT_TRUE(VarIsNull(copy.Values()->Value));
  EXPECT_EQ(copy.Values()->Big, INT64_MIN);
}

TEST_F(FormText, MalformedTextRaisesReadErrorNamingTheLine) {
  struct Case {
    const char* Name;
    const char* Text;
    const char* Message;
  };
  const Case kCases[] = {
      {"Empty", "", "Line 1: object expected"},
      {"NoEnd", "object f: TfrmMain\n  Caption = 'x'\n", "Line 3: end expected"},
      {"UnknownClass", "object f: TNope\nend", "Line 1: Class TNope not found"},
      {"UnknownChild", "object f: TfrmMain\n  object x: TNope\n  end\nend", "Line 2: Class TNope not found"},
      {"UnknownProperty", "object f: TfrmMain\n  Nope = 1\nend", "Line 2: Property Nope does not exist"},
      {"WrongKind", "object f: TfrmMain\n  Left = 'x'\nend", "Line 2: Invalid property value"},
      {"OutOfRange", "object f: TfrmMain\n  Left = 3000000000\nend", "Line 2: Invalid property value"},
      {"BadEnum", "object f: TPanel\n  Align = alMiddle\nend", "Line 2: Invalid property value"},
      {"BadSetMember", "object f: TPanel\n  Anchors = [akLeft, akNowhere]\nend", "Line 2: Invalid property value"},
      {"UnterminatedString", "object f: TfrmMain\n  Caption = 'abc\nend", "Line 2: Unterminated string"},
      {"BadCharCode", "object f: TfrmMain\n  Caption = #55296\nend", "Line 2: Invalid character code"},
      {"OddBinary", "object f: TBlob\n  Data = {ABC}\nend", "Line 2: Invalid binary value"},
      {"UnterminatedBinary", "object f: TBlob\n  Data = {AB\n", "Line 2: Unterminated binary value"},
      {"StrangeCharacter", "object f: TfrmMain\n  Left = 1 ;\nend", "Line 2: Invalid character"},
      {"TextAfterEnd", "object f: TfrmMain\nend\nend", "Line 3: Text after the final end"},
      {"ReadOnly", "object g: TGrid\n  Lines = 1\nend", "Line 2: Property Lines is read-only"},
      {"NumberForObject", "object f: TfrmMain\n  Font = 1\nend", "Line 2: Invalid property value"},
      {"PathThroughNothing", "object f: TfrmMain\n  Nope.Name = 'x'\nend", "Line 2: Property Nope does not exist"},
      {"CollectionOnScalar", "object f: TfrmMain\n  Left = <>\nend", "Line 2: Invalid property value"},
      {"NumberTooLarge", "object f: TButton\n  Tag = 99999999999999999999\nend", "Line 2: Number too large"},
      {"BadDestination", "object f: TfrmMain\n  object q: TQuillmarLogger\n    DestinationDetails = 'Nope[x'\n  end\nend", "Line 3: "},
  };
  RegisterComponentClass<TQuillmarLogger>();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    try {
      ReadComponentText(c.Text);
      ADD_FAILURE() << "no exception";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message().rfind(c.Message, 0), 0u) << e.Message();
    }
  }
}

// 5000 levels of nested objects, and 5000 levels of nested collection items, must each raise
// EReadError.
TEST_F(FormText, NestingIsBounded) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "object x: TfrmMain\n";
  EXPECT_THROW(ReadComponentText(deep), EReadError);
  std::string items = "object g: TGrid\n";
  for (int i = 0; i < 5000; ++i) items += "Columns = < item ";
  EXPECT_THROW(ReadComponentText(items), EReadError);
}

// The second Columns assignment replaces the first: it leaves two items, and the first has width 2
// rather than 1.
TEST_F(FormText, ARereadCollectionForgetsReferencesOfItsOldItems) {
  // Columns hold no references, but reading a collection twice must not
  // leave the first read's items behind.
  auto grid = ReadComponentText(
      "object g: TGrid\n  Columns = <\n    item\n      Width = 1\n    end>\n"
      "  Columns = <\n    item\n      Width = 2\n    end\n    item\n    end>\nend\n");
  auto* columns = static_cast<TGrid&>(*grid).Columns();
  ASSERT_EQ(columns->Count(), 2);
  EXPECT_EQ(static_cast<TColumn*>(columns->Items(0))->Width, 2);
}

// Each DestinationDetails read creates a destination owned by the form, named QMDestination1,
// QMDestination2 in reading order, whose AsString gives back the details text.
TEST_F(FormText, LoggersReadDestinationDetailsIntoNumberedDestinations) {
  RegisterComponentClass<TQuillmarLogger>();
  auto form = ReadComponentText(
      "object frm: TfrmMain\n"
      "  object Log1: TQuillmarLogger\n    DestinationDetails = 'Viewer'\n    HexViewWidth = 16\n"
      "    QuoteChar = '\"'\n  end\n"
      "  object Log2: TQuillmarLogger\n    DestinationDetails = 'File[Path=/tmp/x.qlg]'\n  end\n"
      "end\n");
  auto* log1 = static_cast<TQuillmarLogger*>(form->FindComponent("Log1"));
  auto* log2 = static_cast<TQuillmarLogger*>(form->FindComponent("Log2"));
  ASSERT_NE(log1->Destination(), nullptr);
  EXPECT_EQ(log1->Destination()->Name(), "QMDestination1");
  EXPECT_EQ(log2->Destination()->Name(), "QMDestination2");
  EXPECT_EQ(log1->Destination()->Owner(), form.get());
  EXPECT_EQ(log2->Destination()->AsString(), "File[Path=/tmp/x.qlg]");
  // Only ever read: writing leaves it out.
  const std::string text = Join(ComponentToText(Reflect(*log1)));
  EXPECT_EQ(text.find("DestinationDetails"), std::string::npos);
}

}  // namespace
}  // namespace quillmar::test
