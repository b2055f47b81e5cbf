// SendVariant by type code, variant arrays, and SendPointer.
#include <quillmar/rtl/Variant.h>

#include <cstdint>
#include <string>

#include "support/SendFixture.h"

namespace quillmar {
namespace {

// No members of its own; the fixture supplies the logger, Forget and the sent-message checks.
class VariantSends : public test::SendFixture {};

struct Case {
  const char* Name;
  Variant Value;
  std::string Text;  // "" when nothing is sent
};

TEST_F(VariantSends, EachTypeCodeTakesItsValueSend) {
  // static so the address handed to the interface variants stays valid for every row.
  static int dummy = 0;
  // ref must outlive the ByRef row that points at it.
  Variant ref(7);
  // Signed and byte codes print in decimal, while Word and LongWord print as $ hex. Single, Double
  // and Date print with two decimals and grouping, a date as its day number. Empty, Null,
  // interface, Any and Error variants give a ": Variant ..." description, and Int64, UInt64 and
  // by-reference variants send nothing.
  const Case cases[] = {
      {"Empty", Variant(), "V: Variant is Not Assigned"},
      {"Null", Null(), "V: Variant is Null"},
      {"SmallInt", Variant(std::int16_t(-5)), "V = -5"},
      {"Integer", Variant(std::int32_t(255)), "V = 255"},
      {"ShortInt", Variant(std::int8_t(-128)), "V = -128"},
      {"Byte", Variant(std::uint8_t(200)), "V = 200"},
      {"Word", Variant(std::uint16_t(255)), "V = $FF"},
      {"LongWord", Variant(std::uint32_t(0xDEADBEEF)), "V = $DEADBEEF"},
      {"Single", Variant(1234.5f), "V = 1,234.50"},
      {"Double", Variant(-0.125), "V = -0.13"},
      {"DateAsItsDayNumber", Variant(TDateTime{45000.75}), "V = 45,000.75"},
      {"Currency", Variant(Currency(12345678)), "V = $1,234.57"},
      {"UString", Variant("text"), "V = text"},
      {"OleStr", Variant::FromString("ole", varOleStr), "V = ole"},
      {"StrArg", Variant::FromString("arg", varStrArg), "V = arg"},
      {"String", Variant::FromString("ansi", varString), "V = ansi"},
      {"Boolean", Variant(true), "V = True"},
      {"Dispatch", Variant::FromInterface(varDispatch, &dummy),
       "V: Variant contains an IDispatch reference"},
      {"Unknown", Variant::FromInterface(varUnknown, &dummy),
       "V: Variant contains an IUnknown reference"},
      {"Any", Variant::FromInterface(varAny, &dummy), "V: Variant is of type varAny"},
      {"Error", Variant::FromError(5), "V: Variant is of type varError"},
      {"Int64SendsNothing", Variant(std::int64_t(255)), ""},
      {"UInt64SendsNothing", Variant(std::uint64_t(255)), ""},
      {"ByRefSendsNothing", Variant::ByRef(ref), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Forget();
    Logger().SendVariant(qmmNote, "V", c.Value);
    // An empty expected text marks a row that must send nothing, so only the recorded list is
    // checked.
    if (c.Text.empty()) {
      EXPECT_TRUE(SentMessages().empty());
      continue;
    }
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmNote);
    EXPECT_EQ(m.MsgContent(), qmmText);
    EXPECT_EQ(m.MsgText(), c.Text);
    EXPECT_EQ(m.Details(), "");
    EXPECT_EQ(m.TypeName(), "");
  }
}

TEST_F(VariantSends, AnArrayIsOneLinePerElementAlwaysAsInfo) {
  // The requested qmmWarning is not kept: the array goes out as qmmInfo with qmmStrings content,
  // one CRLF-ended line per element and type name varArray.
  ExpectMessage([](auto& l) { l.SendVariant(qmmWarning, "A", VarArrayOf({1, 2, 3})); }, qmmInfo,
                qmmStrings, "A", "1\r\n2\r\n3\r\n", "varArray");
  Variant bounded = VarArrayCreate({2, 4}, varVariant);  // elements start empty
  VarArrayPut(bounded, Variant("x"), {3});
  VarArrayPut(bounded, Null(), {4});
  // Only index 3 holds text; index 2 stays empty and index 4 is Null, and both list as empty
  // lines, giving CRLF, x CRLF, CRLF.
  ExpectMessage([&](auto& l) { l.SendVariant("B", bounded); }, qmmInfo, qmmStrings, "B",
                "\r\nx\r\n\r\n", "varArray");
  // Bounds {0, -1} make a zero-length array, which sends empty details rather than an error.
  ExpectMessage([](auto& l) { l.SendVariant("E", VarArrayCreate({0, -1}, varInteger)); }, qmmInfo,
                qmmStrings, "E", "", "varArray");
}

TEST_F(VariantSends, ArraysItCannotListSendErrors) {
  // {0, 1, 0, 1} declares two dimensions, each running from 0 to 1.
  ExpectMessage([](auto& l) { l.SendVariant("M", VarArrayCreate({0, 1, 0, 1}, varInteger)); },
                qmmError, qmmText,
                "SendVariant Error: Multi-dimensional variant arrays not supported");
  static int dummy = 0;
  // An interface element has no text, so the whole array send turns into an error; only the start
  // of that error text is checked.
  Variant withInterface = VarArrayOf({1, Variant::FromInterface(varUnknown, &dummy)});
  Forget();
  Logger().SendVariant("I", withInterface);
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgType(), qmmError);
  EXPECT_TRUE(m.MsgText().starts_with("SendVariant Error: Could not convert variant of type"))
      << m.MsgText();
}

TEST_F(VariantSends, PointersInHexadecimalOrNotAssigned) {
  ExpectMessage([](auto& l) { l.SendPointer("P", nullptr); }, qmmInfo, qmmText,
                "P is *NOT* Assigned.");
  ExpectMessage([](auto& l) { l.SendPointer(qmmNote, "P", reinterpret_cast<void*>(0xABC0)); },
                qmmNote, qmmText, "P = $ABC0");
  // All 64 bits of a wide address.
  ExpectMessage([](auto& l) { l.SendPointer("P", reinterpret_cast<void*>(0x7FFF12345678)); },
                qmmInfo, qmmText, "P = $7FFF12345678");
}

TEST_F(VariantSends, NothingWhileDisabled) {
  ExpectNothingSentWhileDisabled({
      [](auto& l) { l.SendVariant("V", Variant(1)); },
      [](auto& l) { l.SendVariant("A", VarArrayOf({1})); },
      [](auto& l) { l.SendPointer("P", nullptr); },
  });
}

}  // namespace
}  // namespace quillmar
