// Formatters, their registry and SendCustomData, checked on the messages
// the dispatcher gets.
#include <quillmar/QuillmarFormatter.h>

#include <atomic>
#include <limits>
#include <string>

#include "support/SendFixture.h"

namespace quillmar {
namespace {

// The value the formatter tests send; TPlayerFormatter turns it into Name= and Hits= lines.
struct TPlayer {
  std::string Name;
  std::int32_t Hits;
};

// Counts TPlayerFormatter constructions, TPlayerTable's included, so
// NoFormatterIsMadeWhileDisabled can show that a disabled send never builds one.
std::atomic<int> gFormattersMade{0};

class TPlayerFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TPlayerFormatter)
  TPlayerFormatter() { ++gFormattersMade; }
  // Data.As<TPlayer> must match the type that was sent; with {"Ruth", 714} the two pairs become
  // "Name=Ruth\r\nHits=714\r\n".
  void FormatData(const TQuillmarFormatterData& Data) override {
    const TPlayer& p = Data.As<TPlayer>();
    AddNameValuePair("Name", p.Name);
    AddNameValuePair("Hits", p.Hits);
  }
  TQuillmarInspectorType InspectorType() override { return itCustom; }
  std::string TypeName() override { return "TPlayer"; }
};

// The same lines shown as a table.
class TPlayerTable : public TPlayerFormatter {
 public:
  // Only the inspector type changes, and that alone turns the content from the registered code
  // into qmmTable.
  QUILLMAR_FORMATTER_CLASS(TPlayerTable)
  TQuillmarInspectorType InspectorType() override { return itStockTable; }
};

class TSilentFormatter : public TQuillmarFormatter {
 public:
  // Overrides no FormatData, so its details stay empty; only the type name is set, here through
  // SetTypeName rather than by an override.
  QUILLMAR_FORMATTER_CLASS(TSilentFormatter)
  TSilentFormatter() { SetTypeName("Silent"); }
};

// Reads objects of the model, sent as themselves or by pointer.
class TObjectFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TObjectFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override {
    // AsObject accepts a TStrings passed as an object or as a pointer; for a list holding "a",
    // Text() is "a\r\n" and AddLine ends the line again, giving "a\r\n\r\n".
    AddLine(Data.AsObject<TStrings>().Text());
  }
};

class TComponentFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TComponentFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override {
    AddLine(Data.AsObject<TComponent>().Name());
  }
};

class CustomData : public test::SendFixture {
 protected:
  // Each test starts with an empty registry, a copy-data connection and the logger enabled; the
  // destructor clears the registry again and returns to the manager's connection, so no
  // registration carries into the next test.
  CustomData() {
    QuillmarManager->GetFormatterList().Clear();
    Quillmar->UseConnection(std::make_unique<TQuillmarCopyDataConnection>());
    Quillmar->SetEnabled(true);
  }
  ~CustomData() override {
    QuillmarManager->GetFormatterList().Clear();
    Quillmar->UseQuillmarManagerConnection();
  }
  static TQuillmarFormatterList& Registry() { return QuillmarManager->GetFormatterList(); }
};

TEST_F(CustomData, TheFormatterPathSendsTheFormattersLinesAndContent) {
  // qmmUser + 1 is expected back as content 1001; one class may serve several codes, and a code in
  // the reserved range may be registered as well.
  QuillmarManager->RegisterCustomFormatter<TPlayerFormatter>(qmmUser + 1);
  QuillmarManager->RegisterCustomFormatter<TPlayerTable>(qmmUser + 2);
  QuillmarManager->RegisterCustomFormatter<TPlayerFormatter>(qmmReserved + 50);
  QuillmarManager->RegisterCustomFormatter<TSilentFormatter>(qmmUser + 3);
  const TPlayer player{"Ruth", 714};
  const std::string lines = "Name=Ruth\r\nHits=714\r\n";
  ExpectMessage([&](auto& l) { l.SendCustomData(qmmUser + 1, "P", player); }, qmmInfo, 1001, "P",
                lines, "TPlayer");
  // When a message type is given it comes first; TPlayerTable's stock table inspector makes the
  // content qmmTable instead of qmmUser + 2.
  ExpectMessage([&](auto& l) { l.SendCustomData(qmmNote, qmmUser + 2, "P", player); }, qmmNote,
                qmmTable, "P", lines, "TPlayer");
  // A custom code of the reserved range is no message content: it travels as text.
  ExpectMessage([&](auto& l) { l.SendCustomData(qmmReserved + 50, "P", player); }, qmmInfo,
                qmmText, "P", lines, "TPlayer");
  // A literal 0 is a value to format, not a null self-formatting pointer.
  ExpectMessage([&](auto& l) { l.SendCustomData(qmmUser + 3, "S", 0); }, qmmInfo, qmmStockText,
                "S", "", "Silent");
}

TEST_F(CustomData, AnUnregisteredCodeSendsAnErrorNamingItsRange) {
  struct Case {
    const char* Name;
    std::int32_t Code;
    const char* Text;
  };
  // Each code is named against the base of its range: 1005 is qmmUser + 5, 33001 is qmmPublic + 1
  // and 150 is qmmReserved + 50; 7 lies below every base and is still written against qmmReserved,
  // as 7 - 100 = -93.
  const Case kCases[] = {
      {"User", 1005, "SendCustomData Error: MsgType (qmmUser + 5) has no registered formatter"},
      {"Public", 33001, "SendCustomData Error: MsgType (qmmPublic + 1) has no registered formatter"},
      {"Reserved", 150, "SendCustomData Error: MsgType (qmmReserved + 50) has no registered formatter"},
      {"BelowReserved", 7, "SendCustomData Error: MsgType (qmmReserved + -93) has no registered formatter"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage([&](auto& l) { l.SendCustomData(c.Code, "X", 1); }, qmmError, qmmText, c.Text);
  }
}

TEST_F(CustomData, RegistrationRules) {
  QuillmarManager->RegisterCustomFormatter<TPlayerFormatter>(1001);
  EXPECT_TRUE(SentMessages().empty());
  // A second class for the code: the first stays, with a warning naming both.
  ExpectMessage([](auto&) { QuillmarManager->RegisterCustomFormatter<TPlayerTable>(1001); },
                qmmWarning, qmmText,
                "TPlayerTable warning: TPlayerFormatter is already registered for MsgType 1001");
  EXPECT_EQ(Registry().Count(), 1);
  EXPECT_EQ(Registry().FindFormatterClass(1001), FormatterClass<TPlayerFormatter>());
  // Below 100: an error, and registered all the same.
  Forget();
  QuillmarManager->RegisterCustomFormatter<TSilentFormatter>(50);
  // Sent is read only after Forget dropped the warning above, so this is the error from
  // registering code 50.
  const TQuillmarMessage error = Sent();
  EXPECT_EQ(error.MsgType(), qmmError);
  EXPECT_NE(error.MsgText().find("TSilentFormatter"), std::string::npos) << error.MsgText();
  EXPECT_NE(error.MsgText().find("50"), std::string::npos) << error.MsgText();
  EXPECT_EQ(Registry().FindFormatterClass(50), FormatterClass<TSilentFormatter>());
  // A null formatter class is refused with an exception instead of a message.
  EXPECT_THROW(QuillmarManager->RegisterCustomFormatter(2000, nullptr), EInvalidOperation);
}

TEST_F(CustomData, TheListOwnsItsItems) {
  TQuillmarFormatterList list;
  // Add returns the new index and keeps duplicate codes, so the raw list holds both classes for
  // 1001; FindFormatterClass returns the earliest one.
  EXPECT_EQ(list.Add(1001, FormatterClass<TPlayerFormatter>()), 0);
  EXPECT_EQ(list.Add(1001, FormatterClass<TPlayerTable>()), 1);
  EXPECT_EQ(list.Add(1002, FormatterClass<TSilentFormatter>()), 2);
  EXPECT_EQ(list.FindFormatterClass(1001), FormatterClass<TPlayerFormatter>());  // the first
  EXPECT_EQ(list.FindFormatterClass(1003), nullptr);
  // Replacing an item frees the one it replaces (the leak checker watches).
  list.SetItems(0, std::make_unique<TQuillmarFormatterItem>(1004, FormatterClass<TPlayerTable>()));
  EXPECT_EQ(list.Items(0).MsgType(), 1004);
  // Item 0 now carries 1004, so the earliest 1001 left is the TPlayerTable at index 1, which
  // Delete(1) then removes.
  EXPECT_EQ(list.FindFormatterClass(1001), FormatterClass<TPlayerTable>());
  list.Delete(1);
  EXPECT_EQ(list.FindFormatterClass(1001), nullptr);
  // Two items remain, so index 2 is out of range, as is -1.
  EXPECT_THROW(list.Items(2), EListError);
  EXPECT_THROW(list.Delete(-1), EListError);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(CustomData, AValueOfTheWrongTypeRaisesAClearErrorAndSendsNothing) {
  QuillmarManager->RegisterCustomFormatter<TPlayerFormatter>(1001);
  Forget();
  try {
    Logger().SendCustomData(1001, "P", 42);
    FAIL() << "no exception";
  } catch (const EQuillmarFormatterError& e) {
    // The message gives the expected type by its full C++ name, anonymous namespace included, and
    // the exception leaves SendCustomData before anything is sent.
    EXPECT_EQ(e.Message(), "Formatter expects quillmar::(anonymous namespace)::TPlayer, got int");
  }
  EXPECT_TRUE(SentMessages().empty());
}

TEST_F(CustomData, ObjectsOfTheModelAreReadByTheirClass) {
  QuillmarManager->RegisterCustomFormatter<TObjectFormatter>(1010);
  TStringList list{"a"};
  const TStringList* pointer = &list;
  ExpectMessage([&](auto& l) { l.SendCustomData(1010, "O", list); }, qmmInfo, qmmStockText, "O",
                "a\r\n\r\n");
  ExpectMessage([&](auto& l) { l.SendCustomData(1010, "O", pointer); }, qmmInfo, qmmStockText,
                "O", "a\r\n\r\n");
  // A std::string is no TStrings, so AsObject raises.
  EXPECT_THROW(Logger().SendCustomData(1010, "O", std::string("a")), EQuillmarFormatterError);
}

TEST_F(CustomData, TheObjectSendHandsACustomCodeToItsFormatter) {
  QuillmarManager->RegisterCustomFormatter<TComponentFormatter>(1011);
  TComponent component;
  component.SetName("Button1");
  ExpectMessage([&](auto& l) { l.Send(1011, "C", &component); }, qmmInfo,
                qmmStockText, "C", "Button1\r\n");
  // Type information is checked first: a string list has none.
  TStringList list{"a"};
  // The component reaches its formatter, while the string list is stopped by the type-information
  // check, and the send becomes an error whose text keeps the double space after the colon.
  ExpectMessage([&](auto& l) { l.Send(1011, "L", &list); }, qmmError, qmmText,
                "Send Data Error:  L: Object has no RTTI");
}

TEST_F(CustomData, NoFormatterIsMadeWhileDisabled) {
  QuillmarManager->RegisterCustomFormatter<TPlayerFormatter>(1001);
  const int made = gFormattersMade;
  const TPlayer player{"Ruth", 714};
  // The formatter count is read before and after, so building a TPlayerFormatter during a disabled
  // send would show up as a change.
  ExpectNothingSentWhileDisabled({[&](auto& l) { l.SendCustomData(1001, "P", player); }});
  EXPECT_EQ(gFormattersMade, made);
}

// ---- Values that format themselves ----

class TSelfFormatting : public IQuillmarCustomData {
 public:
  explicit TSelfFormatting(TQuillmarInspectorType Type) : FType(Type) {}
  void FormatData(TStrings& Details) override { Details.AddStrings({"x=1", "y=2"}); }
  TQuillmarInspectorType InspectorType() override { return FType; }
  // With the itCustom inspector type this code becomes the content, so qmmUser + 7 arrives as
  // 1007; with the stock inspector types the stock content codes replace it.
  std::int32_t MsgContent() override { return qmmUser + 7; }
  std::string TypeName() override { return "TSelf"; }

 private:
  TQuillmarInspectorType FType;
};

TEST_F(CustomData, TheInterfacePathUsesTheValuesOwnCodes) {
  TSelfFormatting custom(itCustom), properties(itStockProperties), hierarchy(itStockHierarchy);
  ExpectMessage([&](auto& l) { l.SendCustomData("C", &custom); }, qmmInfo, 1007, "C",
                "x=1\r\ny=2\r\n", "TSelf");
  ExpectMessage([&](auto& l) { l.Send(qmmNote, "C", &properties); }, qmmNote,
                qmmStockProperties, "C", "x=1\r\ny=2\r\n", "TSelf");
  ExpectMessage([&](auto& l) { l.SendCustomData(qmmWarning, "C", &hierarchy); }, qmmWarning,
                qmmHierarchy, "C", "x=1\r\ny=2\r\n", "TSelf");
  Forget();
  // A null self-formatting pointer sends nothing at all, not even an error.
  Logger().Send("C", static_cast<IQuillmarCustomData*>(nullptr));
  EXPECT_TRUE(SentMessages().empty());
}

}  // namespace
}  // namespace quillmar
