// The object sends, checked on the message the dispatcher gets.
#include "support/SampleObjects.h"
#include "support/SendFixture.h"

#include <quillmar/rtl/FormText.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quillmar::test {
namespace {

// A chain of nodes that can lead back to itself.
class TNode : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TNode)
  std::string Label;
  // Next is published below as a readable property, so a listing follows it into the node it
  // points at; the tests point it back at an earlier node to make a ring.
  TNode* Next = nullptr;
};

// Nothing readable: an event and a write-only value.
class TSilent : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TSilent)
  TNotifyEvent OnDone;
  // OnDone is an event and Sink is published only as write-only, so TSilent has no readable value
  // and its object message in ObjectErrorsAndCustomCodes carries empty details.
  int Sink = 0;
};

// Broken, registered below, has a getter that always throws std::runtime_error and no setter; the
// getter test uses it to show the exception leaves Send and SendProperty.
class TFaulty : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TFaulty)
};

}  // namespace

// The property names given here are the names the listings print before '=', for example Label and
// Next in "Label=a" and "Next=(TNode)".
QUILLMAR_PUBLISHED(TNode, TPersistent,
  QUILLMAR_PROPERTY(Label, &TNode::Label, &TNode::Label)
  QUILLMAR_PROPERTY(Next, &TNode::Next, &TNode::Next))
QUILLMAR_PUBLISHED(TSilent, TPersistent,
  QUILLMAR_PROPERTY(OnDone, &TSilent::OnDone, &TSilent::OnDone)
  QUILLMAR_PROPERTY_WRITEONLY(Sink, int, &TSilent::Sink))
QUILLMAR_PUBLISHED(TFaulty, TPersistent,
  QUILLMAR_PROPERTY(Broken, [](const TFaulty&) -> int { throw std::runtime_error("getter"); },
                    nullptr))

namespace {

// Ends every line with CRLF, the last one too, to match the detail text of the listings; {"A=1",
// "B=2"} gives "A=1\r\nB=2\r\n", and an empty list gives an empty string.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// Adds a small form and a filled TSampleValues to SendFixture; each test sends through Logger()
// and checks what the dispatcher recorded.
class ObjectSends : public SendFixture {
 protected:
  // The form of the design's example: frmMain > pnlTop > (unnamed label, btnOK).
  ObjectSends() {
    FForm.SetName("frmMain");
    // The form is the owner of all three children, but the label and button are parented to the
    // panel, so the control tree has three levels while the component tree has two.
    FPanel = new TPanel(&FForm);
    FPanel->SetName("pnlTop");
    FPanel->SetParent(&FForm);
    // The label is never named, so SendControls shows it as <Unnamed>, SendParents shows an empty
    // name, and SendComponents leaves it out.
    FLabel = new TLabel(&FForm);
    FLabel->SetParent(FPanel);
    FButton = new TButton(&FForm);
    FButton->SetName("btnOK");
    FButton->SetParent(FPanel);
    // FValues points at fixture members, so its Font, Buddy and Constraints stay valid for the
    // whole test; Buddy lists as the button's name, btnOK.
    FValues.Font = &FFont;
    FValues.Buddy = FButton;
    FValues.Constraints = &FConstraints;
  }

  TfrmMain FForm;
  TPanel* FPanel;
  TLabel* FLabel;
  TButton* FButton;
  TFont FFont;
  TSizeConstraints FConstraints;
  TSampleValues FValues;
};

// Lines are ordered by name ignoring case, so "count" falls between "Constraints" and "Cursor";
// nested objects and sets add dotted lines after their own line, such as Font.Style.fsBold.
TEST_F(ObjectSends, ObjectListsEveryReadablePropertyInNameOrder) {
  ExpectMessage([&](TQuillmarLogger& l) { l.Send("Values", &FValues); }, qmmInfo, qmmObject,
                "Values",
                Lines({"Active=True", "Align=alClient", "Anchors=[TAnchors]",
                       "Anchors.akLeft=False", "Anchors.akTop=False", "Anchors.akRight=False",
                       "Anchors.akBottom=False", "Big=9000000000", "Buddy=btnOK", "Ch=#9",
                       "Color=clRed", "Constraints=(TSizeConstraints)", "count=-5",
                       "Cursor=crHandPoint", "Day=3/15/2023", "Doubled=-10",
                       "Font=Tahoma, 8 , Normal", "Font.Color=clWindowText", "Font.Name=Tahoma",
                       "Font.Size=8", "Font.Style=[TFontStyles]", "Font.Style.fsBold=False",
                       "Font.Style.fsItalic=False", "Font.Style.fsUnderline=False",
                       "Font.Style.fsStrikeOut=False", "Handle=<<Not Implemented Yet>>",
                       "Hour=6:00:00 PM", "Ratio=2.5", "Text=a[TAB]b[CR][LF]c", "Value=42",
                       "When=3/15/2023 12:00:00 PM"}),
                "TSampleValues");
}

// Each case changes one field of a fresh TSampleValues and only checks that the listing contains
// its line; the rest of the listing is not compared.
TEST_F(ObjectSends, ValueEdgeCasesInTheListing) {
  struct Case {
    const char* Name;
    std::function<void(TSampleValues&)> Change;
    const char* Line;
  };
  // Styles are printed after name and size, so this font lists as "Segoe UI, 9 , Bold, Italic".
  TFont bold;
  bold.SetStyle({fsBold, fsItalic});
  bold.SetName("Segoe UI");
  bold.SetSize(9);
  const Case kCases[] = {
      {"NilReference", [](TSampleValues& v) { v.Buddy = nullptr; }, "Buddy=nil\r\n"},
      {"UnnamedComponent", [&](TSampleValues& v) { v.Buddy = FLabel; }, "Buddy=\r\n"},
      {"StyledFont", [&](TSampleValues& v) { v.Font = &bold; }, "Font=Segoe UI, 9 , Bold, Italic\r\n"},
      {"SetMembers", [](TSampleValues& v) { v.Anchors = {akLeft, akBottom}; },
       "Anchors.akLeft=True\r\nAnchors.akTop=False\r\nAnchors.akRight=False\r\nAnchors.akBottom=True\r\n"},
      {"UnnamedColor", [](TSampleValues& v) { v.Color = TColor(0x00123456); }, "Color=$00123456\r\n"},
      {"UnknownCursor", [](TSampleValues& v) { v.Cursor = TCursor(-1); }, "Cursor=-1\r\n"},
      {"NullVariant", [](TSampleValues& v) { v.Value = Null(); }, "Value=Null\r\n"},
      {"EmptyVariant", [](TSampleValues& v) { v.Value = Unassigned(); }, "Value=\r\n"},
      {"PrintableChar", [](TSampleValues& v) { v.Ch = 'x'; }, "Ch=x\r\n"},
      {"OtherControlChar", [](TSampleValues& v) { v.Text = std::string("a\x01", 2); }, "Text=a[#1]\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    TSampleValues values;
    // The font is set before the case's change, so the StyledFont case can still replace it.
    values.Font = &FFont;
    c.Change(values);
    Forget();
    Logger().Send("V", &values);
    // A substring search, so the line may appear anywhere in the details; the full details are
    // printed on failure.
    EXPECT_NE(Sent().Details().find(c.Line), std::string::npos) << Sent().Details();
  }
}

TEST_F(ObjectSends, ChainsBackToAnObjectBeingListedStopThere) {
  TNode a, b;
  a.Label = "a";
  b.Label = "b";
  a.Next = &b;
  b.Next = &a;
  // a.Next is expanded into b's lines, but b.Next leads back to a, which is still being listed, so
  // it gets only its "(TNode)" line.
  ExpectMessage([&](TQuillmarLogger& l) { l.Send("Ring", &a); }, qmmInfo, qmmObject, "Ring",
                Lines({"Label=a", "Next=(TNode)", "Next.Label=b", "Next.Next=(TNode)"}), "TNode");
  a.Next = &a;
  // A node that points to itself stops at the first level: "Next=(TNode)" with no Next.Label.
  ExpectMessage([&](TQuillmarLogger& l) { l.Send("Self", &a); }, qmmInfo, qmmObject, "Self",
                Lines({"Label=a", "Next=(TNode)"}), "TNode");
  // The same object twice side by side is not a cycle: both are listed.
  TNode leaf;
  leaf.Label = "leaf";
  // pair never gets a Label, so its empty string lists as "Label=" with nothing after it.
  TNode pair;
  pair.Next = &leaf;
  leaf.Next = nullptr;
  ExpectMessage([&](TQuillmarLogger& l) { l.Send("Leaf", &pair); }, qmmInfo, qmmObject, "Leaf",
                Lines({"Label=", "Next=(TNode)", "Next.Label=leaf", "Next.Next=nil"}), "TNode");
}

TEST_F(ObjectSends, ObjectErrorsAndCustomCodes) {
  TPlain plain;
  TSilent silent;
  // A nil object gives no object message; the send becomes an error text message that names the
  // title.
  ExpectMessage([](TQuillmarLogger& l) { l.Send("Obj", static_cast<const TObject*>(nullptr)); },
                qmmError, qmmText, "Send Data Error:  Obj: Object is nil");
  // For TPlain the send gives the "Object has no RTTI" error instead of a listing.
  ExpectMessage([&](TQuillmarLogger& l) { l.Send("Obj", &plain); }, qmmError, qmmText,
                "Send Data Error:  Obj: Object has no RTTI");
  // Type 1001 has no registered formatter, and the error names the type as an offset from qmmUser.
  ExpectMessage([&](TQuillmarLogger& l) { l.Send(1001, "Obj", &FValues); }, qmmError, qmmText,
                "SendCustomData Error: MsgType (qmmUser + 1) has no registered formatter");
  // With nothing readable, TSilent is still sent as an object message of the given type, with
  // empty details.
  ExpectMessage([&](TQuillmarLogger& l) { l.Send(qmmWarning, "Quiet", &silent); }, qmmWarning,
                qmmObject, "Quiet", "", "TSilent");
  Forget();
  // Type 100, unlike 1001, is sent as an ordinary object listing; the rfind(..., 0) check below
  // asserts that the details start with the first property, Active.
  Logger().Send(100, "Obj", &FValues);
  EXPECT_EQ(Sent().MsgContent(), qmmObject);
  EXPECT_EQ(Sent().Details().rfind("Active=True\r\n", 0), 0u);
}

TEST_F(ObjectSends, AGetterThatRaisesReachesTheCallerAndNothingIsSent) {
  TFaulty faulty;
  // Both calls run Broken's getter; its exception propagates and nothing is recorded, unlike nil
  // or no-RTTI input, which become error messages.
  EXPECT_THROW(Logger().Send("F", &faulty), std::runtime_error);
  EXPECT_THROW(Logger().SendProperty("F", &faulty, "Broken"), std::runtime_error);
  EXPECT_TRUE(SentMessages().empty());
}

// Each case sends one property by name as qmmNote and checks "P: " plus the value and the type
// name; names match ignoring case, as "cursor" and "COUNT" show.
TEST_F(ObjectSends, PropertyTextsByKind) {
  struct Case {
    const char* Name;
    const char* PropName;
    const char* Text;
    const char* TypeName;
  };
  // Gives the Set case two members; Anchors is cleared again below to check that an empty set
  // prints as "[]".
  FValues.Anchors = {akLeft, akTop};
  // A colour shows its name and then its red, green and blue parts. Char, Int64 and pointer
  // properties give the not-implemented marker, although the object listing printed Ch and Big.
  // Event, missing and write-only properties give no type name.
  const Case kCases[] = {
      {"Colour", "Color", "P: clRed( 255, 0, 0 )", "TColor"},
      {"Cursor", "cursor", "P: crHandPoint", "TCursor"},
      {"Integer", "COUNT", "P: -5", "Integer"},
      {"Enumeration", "Align", "P: alClient", "TAlign"},
      {"Boolean", "Active", "P: True", "Boolean"},
      {"Set", "Anchors", "P: [akLeft, akTop]", "TAnchors"},
      {"Float", "Ratio", "P: 2.5", "Double"},
      {"Date", "Day", "P: 3/15/2023", "TDate"},
      {"String", "Text", "P: a[TAB]b[CR][LF]c", "string"},
      {"Variant", "Value", "P: 42", "Variant"},
      {"Char", "Ch", "P: <<Not Implemented Yet>>", "AnsiChar"},
      {"Int64", "Big", "P: <<Not Implemented Yet>>", "Int64"},
      {"Pointer", "Handle", "P: <<Not Implemented Yet>>", "Pointer"},
      {"Event", "OnChange", "P: ", ""},
      {"Missing", "Nope", "P: Nope property does not exist or is not published.", ""},
      {"WriteOnly", "Secret", "P: Secret is a write-only property.", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage([&](TQuillmarLogger& l) { l.SendProperty(qmmNote, "P", &FValues, c.PropName); },
                  qmmNote, qmmText, c.Text, "", c.TypeName);
  }
  FValues.Anchors = {};
  ExpectMessage([&](TQuillmarLogger& l) { l.SendProperty("P", &FValues, "Anchors"); }, qmmInfo,
                qmmText, "P: []", "", "TAnchors");
  const std::string longName(256, 'a');
  // A 256-character name that is no property is echoed in full in the error text.
  ExpectMessage([&](TQuillmarLogger& l) { l.SendProperty("P", &FValues, longName); }, qmmInfo,
                qmmText, "P: " + longName + " property does not exist or is not published.");
}

TEST_F(ObjectSends, PropertyHoldingAnObjectSendsThatObject) {
  TPlain plain;
  // The font is sent as an object of its own, with its properties not prefixed by "Font.", and the
  // message is expected as qmmInfo even though qmmWarning was given.
  ExpectMessage([&](TQuillmarLogger& l) { l.SendProperty(qmmWarning, "P", &FValues, "Font"); },
                qmmInfo, qmmObject, "P",
                Lines({"Color=clWindowText", "Name=Tahoma", "Size=8", "Style=[TFontStyles]",
                       "Style.fsBold=False", "Style.fsItalic=False", "Style.fsUnderline=False",
                       "Style.fsStrikeOut=False"}),
                "TFont");
  FValues.Font = nullptr;
  // With Font null the text takes Send's nil-object form, not a SendProperty prefix.
  ExpectMessage([&](TQuillmarLogger& l) { l.SendProperty("P", &FValues, "Font"); }, qmmError,
                qmmText, "Send Data Error:  P: Object is nil");
  // For an object without RTTI the SendProperty prefix is used and the title goes in parentheses
  // at the end.
  ExpectMessage([&](TQuillmarLogger& l) { l.SendProperty("P", &plain, "Font"); }, qmmError,
                qmmText, "SendProperty Error: Object has no RTTI (P)");
}

TEST_F(ObjectSends, CollectionGivesOneLinePerItem) {
  // Add builds its items with Make<TColumn>, which is why its results are cast to TColumn.
  TCollection columns(&TCollection::Make<TColumn>);
  ExpectMessage([&](TQuillmarLogger& l) { l.Send("None", &columns); }, qmmInfo, qmmCollection,
                "None", "", "TCollection");
  static_cast<TColumn*>(columns.Add())->Caption = "say \"hi\"";
  static_cast<TColumn*>(columns.Add())->Width = 7;
  auto* last = static_cast<TColumn*>(columns.Add());
  last->Caption = "Last name";
  last->Width = 80;
  // Each item is "index - Column|" and then its properties joined by ';'. A pair containing a
  // space or a quote is quoted whole, with inner quotes doubled. The first item shows Width=64
  // although it never set Width.
  ExpectMessage([&](TQuillmarLogger& l) { l.Send(qmmNote, "Cols", &columns); }, qmmNote,
                qmmCollection, "Cols",
                Lines({"0 - Column|\"Caption=say \"\"hi\"\"\";Width=64",
                       "1 - Column|Caption=;Width=7",
                       "2 - Column|\"Caption=Last name\";Width=80"}),
                "TCollection");
  TCollection plain;
  // An item of a plain TCollection has no RTTI, so an error message is sent first; the collection
  // message still lists the item, with nothing after the bar.
  plain.Add();
  Forget();
  Logger().Send("Plain", &plain);
  const auto sent = SentMessages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].MsgText(), "Send Data Error:  Object has no RTTI");
  EXPECT_EQ(sent[1].Details(), "0 - TCollectionItem|\r\n");
}

TEST_F(ObjectSends, TreesOfTheExampleForm) {
  // SendControls walks the parents to children with one tab per level, SendComponents lists the
  // named components the form owns, and SendParents goes from the form down to the given control.
  ExpectMessage([&](TQuillmarLogger& l) { l.SendControls("C", &FForm); }, qmmInfo, qmmHierarchy,
                "C",
                Lines({"frmMain: TfrmMain", "\tpnlTop: TPanel", "\t\t<Unnamed>: TLabel",
                       "\t\tbtnOK: TButton"}),
                "Controls");
  ExpectMessage([&](TQuillmarLogger& l) { l.SendComponents(qmmNote, "K", &FForm); }, qmmNote,
                qmmHierarchy, "K", Lines({"frmMain: TfrmMain", "\tpnlTop: TPanel", "\tbtnOK: TButton"}),
                "Components");
  ExpectMessage([&](TQuillmarLogger& l) { l.SendParents("P", FButton); }, qmmInfo, qmmHierarchy,
                "P", Lines({"frmMain: TfrmMain", "\tpnlTop: TPanel", "\t\tbtnOK: TButton"}),
                "Parents");
  ExpectMessage([&](TQuillmarLogger& l) { l.SendParents("P", &FForm); }, qmmInfo, qmmHierarchy,
                "P", Lines({"frmMain: TfrmMain"}), "Parents");
  ExpectMessage([&](TQuillmarLogger& l) { l.SendParents("P", FLabel); }, qmmInfo, qmmHierarchy,
                "P", Lines({"frmMain: TfrmMain", "\tpnlTop: TPanel", "\t\t: TLabel"}), "Parents");
  // With the form's name cleared, SendComponents sends empty details.
  FForm.SetName("");
  ExpectMessage([&](TQuillmarLogger& l) { l.SendComponents("K", &FForm); }, qmmInfo, qmmHierarchy,
                "K", "", "Components");
}

TEST_F(ObjectSends, TreeErrorsAndComponentText) {
  ExpectMessage([](TQuillmarLogger& l) { l.SendControls("C", static_cast<TControl*>(nullptr)); },
                qmmError, qmmText, "SendControls Error: Control is Not Assigned");
  ExpectMessage([](TQuillmarLogger& l) { l.SendComponents("C", static_cast<TComponent*>(nullptr)); },
                qmmError, qmmText, "SendComponents Error: Component is Not Assigned");
  ExpectMessage([](TQuillmarLogger& l) { l.SendParents("C", static_cast<TControl*>(nullptr)); },
                qmmError, qmmText, "SendParents Error: Control is Not Assigned");

  std::string text;
  // The expected text comes from ComponentToText, with CRLF after each line, so this only ties
  // SendComponentAsText to that function; the check below pins the first line.
  for (const std::string& line : ComponentToText(Reflect(*FButton))) text += line + "\r\n";
  ExpectMessage([&](TQuillmarLogger& l) { l.SendComponentAsText("Form", FButton); }, qmmInfo,
                qmmComponentAsText, "Form", text, "TButton");
  EXPECT_EQ(text.rfind("object btnOK: TButton\r\n", 0), 0u);
}

TEST_F(ObjectSends, SendIfWithAnObject) {
  Logger().SendIf(false, "No", &FValues);
  Logger().SendIf(false, qmmWarning, "No", &FValues);
  // A false condition sends nothing with either overload.
  EXPECT_TRUE(SentMessages().empty());
  Logger().SendIf(true, qmmWarning, "Yes", &FValues);
  EXPECT_EQ(Sent().MsgType(), qmmWarning);
  EXPECT_EQ(Sent().MsgContent(), qmmObject);
  Forget();
  // SendIf also accepts the reflection of an object, and the type name is still the class name.
  Logger().SendIf(true, "Yes", Reflect(FValues));
  EXPECT_EQ(Sent().TypeName(), "TSampleValues");
}

TEST_F(ObjectSends, NothingAtAllWhileDisabled) {
  // Every call here, including the error paths with null arguments and an unregistered type, must
  // send nothing while the logger is disabled.
  ExpectNothingSentWhileDisabled({
      [](TQuillmarLogger& l) { l.Send("x", static_cast<const TObject*>(nullptr)); },
      [&](TQuillmarLogger& l) { l.Send(1001, "x", &FValues); },
      [](TQuillmarLogger& l) { l.Send("x", static_cast<const TCollection*>(nullptr)); },
      [](TQuillmarLogger& l) { l.SendProperty("x", static_cast<const TObject*>(nullptr), "A"); },
      [](TQuillmarLogger& l) { l.SendComponentAsText("x", static_cast<TComponent*>(nullptr)); },
      [](TQuillmarLogger& l) { l.SendControls("x", static_cast<TControl*>(nullptr)); },
      [](TQuillmarLogger& l) { l.SendComponents("x", static_cast<TComponent*>(nullptr)); },
      [](TQuillmarLogger& l) { l.SendParents("x", static_cast<TControl*>(nullptr)); },
      [&](TQuillmarLogger& l) { l.SendIf(true, "x", &FValues); },
  });
}

}  // namespace
}  // namespace quillmar::test
