// SendDynArray for each element type, checked on the message the dispatcher gets.
#include <quillmar/rtl/DynArray.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <initializer_list>
#include <vector>

#include "support/SendFixture.h"

namespace quillmar {
namespace {

// One table row: a label for SCOPED_TRACE, the send to make, and the Details and TypeName it must
// produce.
struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> send;
  std::string details;
  std::string typeName;
};

class ArraySends : public test::SendFixture {
 protected:
  // Each row clears what was received, makes its send, and expects exactly one qmmInfo/qmmStrings
  // message titled "Values". So only the element lines and the type name differ between rows.
  void ExpectRows(std::initializer_list<Case> Cases) {
    for (const Case& c : Cases) {
      SCOPED_TRACE(c.Name);
      Forget();
      c.send(Logger());
      const TQuillmarMessage m = Sent();
      EXPECT_EQ(m.MsgType(), qmmInfo);
      EXPECT_EQ(m.MsgContent(), qmmStrings);
      EXPECT_EQ(m.MsgText(), "Values");
      EXPECT_EQ(m.Details(), c.details);
      EXPECT_EQ(m.TypeName(), c.typeName);
    }
  }
};

template <class T>
using Limits = std::numeric_limits<T>;

// Each element type reports its own TypeName. Each extreme is printed in full decimal, with no
// sign bit lost and no wrap-around. The Int64 row passes a std::array, so a fixed array is
// accepted as well as a vector.
TEST_F(ArraySends, IntegerElementsInDecimalAtTheirExtremes) {
  const std::vector<std::int32_t> ints = {42, -1, Limits<std::int32_t>::min()};
  const std::vector<std::uint32_t> cardinals = {0, 0xFFFFFFFFu};
  const std::vector<std::uint16_t> words = {0, 65535};
  const std::vector<std::int16_t> smallInts = {-32768, 32767};
  const std::vector<std::uint8_t> bytes = {0, 255};
  const std::vector<std::int8_t> shortInts = {-128, 127};
  const std::array<std::int64_t, 2> int64s = {Limits<std::int64_t>::min(),
                                              Limits<std::int64_t>::max()};
  ExpectRows({
      {"Integer", [&](auto& l) { l.SendDynArray("Values", ints); }, "42\r\n-1\r\n-2147483648\r\n",
       "TIntegerDynArray"},
      {"Cardinal", [&](auto& l) { l.SendDynArray("Values", cardinals); }, "0\r\n4294967295\r\n",
       "TCardinalDynArray"},
      {"Word", [&](auto& l) { l.SendDynArray("Values", words); }, "0\r\n65535\r\n",
       "TWordDynArray"},
      {"SmallInt", [&](auto& l) { l.SendDynArray("Values", smallInts); }, "-32768\r\n32767\r\n",
       "TSmallIntDynArray"},
      {"Byte", [&](auto& l) { l.SendDynArray("Values", bytes); }, "0\r\n255\r\n", "TByteDynArray"},
      {"ShortInt", [&](auto& l) { l.SendDynArray("Values", shortInts); }, "-128\r\n127\r\n",
       "TShortIntDynArray"},
      {"Int64", [&](auto& l) { l.SendDynArray("Values", int64s); },
       "-9223372036854775808\r\n9223372036854775807\r\n", "TInt64DynArray"},
  });
}

// The fixture installs United States settings, hence the "," thousands separator. Precision -1 and
// 19 both come out as 2 decimals. Ties round away from zero: 2.5 gives 3 and -2.5 gives -3, while
// 0.125 at 0 decimals gives 0.
TEST_F(ArraySends, FloatElementsWithThePrecisionRule) {
  const std::vector<double> doubles = {1234567.891, -2.5, 0.0};
  const std::vector<double> ties = {2.5, -2.5, 0.125};
  const std::vector<float> singles = {0.1f, -1.5f};
  ExpectRows({
      {"Double, 3", [&](auto& l) { l.SendDynArray("Values", doubles, 3); },
       "1,234,567.891\r\n-2.500\r\n0.000\r\n", "TDoubleDynArray"},
      {"Double, ties away from zero", [&](auto& l) { l.SendDynArray("Values", ties, 0); },
       "3\r\n-3\r\n0\r\n", "TDoubleDynArray"},
      {"Double, -1 gives 2", [&](auto& l) { l.SendDynArray("Values", doubles, -1); },
       "1,234,567.89\r\n-2.50\r\n0.00\r\n", "TDoubleDynArray"},
      {"Double, 19 gives 2", [&](auto& l) { l.SendDynArray("Values", doubles, 19); },
       "1,234,567.89\r\n-2.50\r\n0.00\r\n", "TDoubleDynArray"},
      {"Single, 1", [&](auto& l) { l.SendDynArray("Values", singles, 1); }, "0.1\r\n-1.5\r\n",
       "TSingleDynArray"},
      // Widened before formatting: the float's own value shows, not 0.1.
      {"Single, 18", [&](auto& l) { l.SendDynArray("Values", std::span(singles).first(1), 18); },
       "0.100000001490116119\r\n", "TSingleDynArray"},
  });
}

// A plain bool array, a TBooleanDynArray built from bytes, and strings with an empty element are
// all checked. An empty element still ends with its own "\r\n". Empty arrays give empty Details
// but keep their TypeName.
TEST_F(ArraySends, BooleanStringAndEmptyArrays) {
  const bool flags[] = {true, false};
  const std::vector<std::uint8_t> stored = {0, 1, 2, 255};
  const std::vector<std::string> strings = {"alpha", "", "b c"};
  ExpectRows({
      {"Boolean", [&](auto& l) { l.SendDynArray("Values", flags); }, "True\r\nFalse\r\n",
       "TBooleanDynArray"},
      // Any non-zero byte is True, 2 included.
      {"Boolean bytes", [&](auto& l) { l.SendDynArray("Values", TBooleanDynArray(stored)); },
       "False\r\nTrue\r\nTrue\r\nTrue\r\n", "TBooleanDynArray"},
      {"String, empty element", [&](auto& l) { l.SendDynArray("Values", strings); },
       "alpha\r\n\r\nb c\r\n", "TStringDynArray"},
      {"empty Integer", [](auto& l) { l.SendDynArray("Values", std::vector<std::int32_t>()); }, "",
       "TIntegerDynArray"},
      {"empty String", [](auto& l) { l.SendDynArray("Values", std::span<const std::string>()); },
       "", "TStringDynArray"},
      {"empty Boolean bytes", [](auto& l) { l.SendDynArray("Values", TBooleanDynArray()); }, "",
       "TBooleanDynArray"},
  });
}

// Forms that take a message type send that type instead of qmmInfo. The Double row shows rounding
// again: 1.25 at 1 decimal gives "1.3".
TEST_F(ArraySends, MessageTypeFormsSendTheirType) {
  const std::vector<std::int32_t> ints = {7};
  const std::vector<double> doubles = {1.25};
  const std::vector<std::string> strings = {"x"};
  const std::vector<std::function<void(TQuillmarLogger&)>> sends = {
      [&](auto& l) { l.SendDynArray(qmmNote, "Values", ints); },
      [&](auto& l) { l.SendDynArray(qmmNote, "Values", doubles, 1); },
      [&](auto& l) { l.SendDynArray(qmmNote, "Values", strings); },
  };
  // Expected Details, matched to sends by index.
  const char* const details[] = {"7\r\n", "1.3\r\n", "x\r\n"};
  for (std::size_t i = 0; i < sends.size(); ++i) {
    SCOPED_TRACE(i);
    Forget();
    sends[i](Logger());
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmNote);
    EXPECT_EQ(m.MsgContent(), qmmStrings);
    EXPECT_EQ(m.Details(), details[i]);
  }
}

TEST_F(ArraySends, NothingIsSentWhenTheLoggerOrTheManagerIsOff) {
  const std::vector<std::int32_t> ints = {1};
  const std::vector<double> doubles = {1.0};
  const std::vector<std::string> strings = {"x"};
  const std::vector<std::uint8_t> bytes = {1};
  // The first pass has the logger off and the manager on, the second the reverse; either switch
  // alone must stop every form of the send.
  for (const bool loggerOn : {false, true}) {
    Logger().SetEnabled(loggerOn);
    QuillmarManager->SetEnabled(!loggerOn);
    Logger().SendDynArray("Values", ints);
    Logger().SendDynArray(qmmNote, "Values", doubles, 2);
    Logger().SendDynArray("Values", strings);
    Logger().SendDynArray(qmmNote, "Values", TBooleanDynArray(bytes));
  }
  QuillmarManager->SetEnabled(true);
  EXPECT_TRUE(SentMessages().empty());

  // One enabled send does arrive, so the empty result above comes from the switches and not from a
  // broken connection.
  Logger().SetEnabled(true);
  Logger().SendDynArray("Values", ints);
  EXPECT_EQ(SentMessages().size(), 1u);
}

}  // namespace
}  // namespace quillmar
