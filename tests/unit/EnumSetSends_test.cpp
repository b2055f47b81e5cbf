// SendEnum and SendSet, checked on the message the dispatcher gets.
#include <quillmar/rtl/TypeInfo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <initializer_list>
#include <vector>

#include "support/SendFixture.h"

namespace forms {

// Declared outside quillmar; the type names sent later appear without the forms:: prefix.
QUILLMAR_ENUM(TBorderStyle, bsNone, bsSingle, bsSizeable)
QUILLMAR_SET(TBorderStyles, TBorderStyle)
QUILLMAR_SET(TCharSet, char)

}  // namespace forms

namespace quillmar {
namespace {

using namespace forms;

// Elements 10..20: the storage starts at element 8, so 10 is bit 2 of byte 0.
constexpr TTypeInfo kTens = SubrangeType("TTens", TypeInfo<std::uint8_t>(), 10, 20);
// Set types over subranges: kTensSet spans elements 10..20 of a byte type, and kUpperSet spans
// elements 1..2 of TBorderStyle.
constexpr TTypeInfo kTensSet = SetType("TTensSet", &kTens);
constexpr TTypeInfo kUpper = SubrangeType("TUpper", TypeInfo<TBorderStyle>(), 1, 2);
constexpr TTypeInfo kUpperSet = SetType("TUpperSet", &kUpper);
// A set of bool, whose two elements read as False and True.
constexpr TTypeInfo kBooleans = SetType("TBooleans", TypeInfo<bool>());

// Descriptors no declaration macro would make, as a hand-written or
// corrupted descriptor could look.
TTypeInfo Descriptor(TTypeKind Kind, std::string_view Name, std::int64_t Low, std::int64_t High,
                     PTypeInfo Comp = nullptr) {
  // The fields are set one by one so that any kind, range or element type can be paired, always
  // with a one-byte ordinal size.
  TTypeInfo t;
  t.Kind = Kind;
  t.Name = Name;
  t.MinValue = Low;
  t.MaxValue = High;
  t.CompType = Comp;
  t.OrdSize = 1;
  return t;
}

struct Case {
  const char* Name;
  std::function<void(TQuillmarLogger&)> send;
  std::int32_t type;
  std::string text;
  std::string typeName;
};

class EnumSetSends : public test::SendFixture {
 protected:
  void ExpectRows(std::initializer_list<Case> Cases) {
    // Each case clears earlier messages, sends, and checks the message: the content is always text
    // with no details, enum sends carry no type name, and set sends carry their set type's name.
    for (const Case& c : Cases) {
      SCOPED_TRACE(c.Name);
      Forget();
      c.send(Logger());
      const TQuillmarMessage m = Sent();
      EXPECT_EQ(m.MsgType(), c.type);
      EXPECT_EQ(m.MsgContent(), qmmText);
      EXPECT_EQ(m.MsgText(), c.text);
      EXPECT_EQ(m.Details(), "");
      EXPECT_EQ(m.TypeName(), c.typeName);
    }
  }
};

TEST_F(EnumSetSends, EnumerationValuesByIdentifier) {
  // Range -1..0 marks a Boolean-like enumeration, so 5 reads as True.
  static const TTypeInfo boolLike = Descriptor(TTypeKind::tkEnumeration, "TBoolLike", -1, 0);
  // A value prints as its identifier when the descriptor has one; an integer kind prints the
  // number, and Boolean prints True or False.
  ExpectRows({
      {"typed", [](auto& l) { l.SendEnum("BorderStyle", bsSizeable); }, qmmInfo,
       "BorderStyle = bsSizeable", ""},
      {"descriptor", [](auto& l) { l.SendEnum("BorderStyle", TypeInfo<TBorderStyle>(), 0); },
       qmmInfo, "BorderStyle = bsNone", ""},
      {"message type", [](auto& l) { l.SendEnum(qmmNote, "BorderStyle", bsSingle); }, qmmNote,
       "BorderStyle = bsSingle", ""},
      {"integer kind", [](auto& l) { l.SendEnum("Count", TypeInfo<std::int32_t>(), -5); }, qmmInfo,
       "Count = -5", ""},
      {"Boolean", [](auto& l) { l.SendEnum("Visible", TypeInfo<bool>(), 1); }, qmmInfo,
       "Visible = True", ""},
      {"typed Boolean", [](auto& l) { l.SendEnum(qmmNote, "Visible", false); }, qmmNote,
       "Visible = False", ""},
      {"negative base reads as Boolean", [](auto& l) { l.SendEnum("Flag", &boolLike, 5); }, qmmInfo,
       "Flag = True", ""},
      {"subrange names from its base", [](auto& l) { l.SendEnum("Style", &kUpper, 2); }, qmmInfo,
       "Style = bsSizeable", ""},
      // Values without an identifier, and no descriptor at all, show the number.
      {"above the identifiers",
       [](auto& l) { l.SendEnum("BorderStyle", TypeInfo<TBorderStyle>(), 7); }, qmmInfo,
       "BorderStyle = 7", ""},
      {"negative", [](auto& l) { l.SendEnum("BorderStyle", TypeInfo<TBorderStyle>(), -1); },
       qmmInfo, "BorderStyle = -1", ""},
      {"no descriptor", [](auto& l) { l.SendEnum("BorderStyle", nullptr, 2); }, qmmInfo,
       "BorderStyle = 2", ""},
  });
}

// Members print by identifier in element order inside brackets; an empty set prints "[ ]", and a
// TSet with no declared name is named "set of" plus the element type.
TEST_F(EnumSetSends, SetsOfEnumerations) {
  ExpectRows({
      {"two members",
       [](auto& l) {
         l.SendSet("Styles", TBorderStyles{bsNone, bsSizeable});
       },
       qmmInfo, "Styles: [bsNone, bsSizeable]", "TBorderStyles"},
      {"empty", [](auto& l) { l.SendSet("Styles", TBorderStyles{}); }, qmmInfo, "Styles: [ ]",
       "TBorderStyles"},
      {"message type", [](auto& l) { l.SendSet(qmmNote, "Styles", TBorderStyles{bsSingle}); },
       qmmNote, "Styles: [bsSingle]", "TBorderStyles"},
      {"bare TSet", [](auto& l) { l.SendSet("Styles", TSet<TBorderStyle>{bsSizeable}); }, qmmInfo,
       "Styles: [bsSizeable]", "set of TBorderStyle"},
      {"Booleans",
       [](auto& l) {
         const std::uint8_t both = 0b11;
         l.SendSet("Flags", &kBooleans, &both);
       },
       qmmInfo, "Flags: [False, True]", "TBooleans"},
      // Bit 0 is element 0, outside 1..2: never a member.
      {"subrange",
       [](auto& l) {
         const std::uint8_t bits = 0b111;
         l.SendSet("Styles", &kUpperSet, &bits);
       },
       qmmInfo, "Styles: [bsSingle, bsSizeable]", "TUpperSet"},
  });
}

TEST_F(EnumSetSends, SetsOfNumbersAndCharacters) {
  // A 256-bit character set: code c is bit c % 8 of byte c / 8, so 'A' (65) is bit 1 of byte 8.
  std::array<std::uint8_t, 32> chars{};
  for (const int c : {9, 65, 0, 97, 200, 127, 32})
    chars[c / 8] = static_cast<std::uint8_t>(chars[c / 8] | 1u << (c % 8));
  // Characters print in code order, not insertion order; codes below 32 and code 200 appear as #n,
  // the others quoted, 127 included.
  ExpectRows({
      // 10 is bit 2 of the first byte, 20 bit 4 of the second; bit 0 (8) lies outside.
      {"elements from 10",
       [](auto& l) {
         const std::uint8_t bits[] = {0b101, 0b10000};
         l.SendSet("Tens", &kTensSet, bits);
       },
       qmmInfo, "Tens: [10, 20]", "TTensSet"},
      {"characters", [&](auto& l) { l.SendSet("Chars", TypeInfo<TCharSet>(), chars.data()); },
       qmmInfo, "Chars: [#0, #9, ' ', 'A', 'a', '\x7F', #200]", "TCharSet"},
      {"typed characters",
       [](auto& l) {
         l.SendSet("Chars", TCharSet{'\t', 'A'});
       },
       qmmInfo, "Chars: [#9, 'A']", "TCharSet"},
  });
}

// Members of a float kind print #invalid value# for each set bit: bits 0 and 2 give two of them.
TEST_F(EnumSetSends, MembersOfOtherKindsAreInvalidValues) {
  static const TTypeInfo floats = Descriptor(TTypeKind::tkFloat, "TOdd", 0, 3);
  static const TTypeInfo odds = Descriptor(TTypeKind::tkSet, "TOdds", 0, 0, &floats);
  const std::uint8_t bits = 0b0101;
  Logger().SendSet("Odds", &odds, &bits);
  EXPECT_EQ(Sent().MsgText(), "Odds: [#invalid value#, #invalid value#]");
}

// Each value that is not a readable set, and a null storage, produce the same error, with qmmError
// in place of the requested qmmNote and no type name.
TEST_F(EnumSetSends, WhatIsNotASetIsReportedAndNotRead) {
  // Set descriptors whose element types reach 65535 or go down to -128; both are reported as not a
  // set.
  static const TTypeInfo wide =
      Descriptor(TTypeKind::tkSet, "TWide", 0, 0, TypeInfo<std::uint16_t>());
  static const TTypeInfo below =
      Descriptor(TTypeKind::tkSet, "TBelow", 0, 0, TypeInfo<std::int8_t>());
  static const TTypeInfo noElement = Descriptor(TTypeKind::tkSet, "TNone", 0, 0);
  // Exactly one byte: any read past it shows under AddressSanitizer.
  const auto storage = std::make_unique<std::uint8_t[]>(1);
  const std::vector<std::pair<PTypeInfo, const void*>> cases = {
      {TypeInfo<TBorderStyle>(), storage.get()},  // an enumeration, not a set
      {nullptr, storage.get()},
      {&wide, storage.get()},   // elements up to 65535
      {&below, storage.get()},  // elements from -128
      {&noElement, storage.get()},
      {TypeInfo<TBorderStyles>(), nullptr},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    Forget();
    Logger().SendSet(qmmNote, "Styles", cases[i].first, cases[i].second);
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmError);
    EXPECT_EQ(m.MsgContent(), qmmText);
    EXPECT_EQ(m.MsgText(), "SendSet Error: Value is not a set");
    EXPECT_EQ(m.TypeName(), "");
  }
}

// Each pass turns off one of the two switches; neither alone may let a send through, not even the
// error path for the invalid set.
TEST_F(EnumSetSends, NothingIsSentWhenTheLoggerOrTheManagerIsOff) {
  for (const bool loggerOn : {false, true}) {
    Logger().SetEnabled(loggerOn);
    QuillmarManager->SetEnabled(!loggerOn);
    Logger().SendEnum("BorderStyle", bsSizeable);
    Logger().SendEnum(qmmNote, "BorderStyle", TypeInfo<TBorderStyle>(), 1);
    Logger().SendSet("Styles", TBorderStyles{bsNone});
    Logger().SendSet(qmmNote, "Styles", TypeInfo<TBorderStyle>(), nullptr);  // not even the error
  }
  QuillmarManager->SetEnabled(true);
  EXPECT_TRUE(SentMessages().empty());

  // Once both are on, a single send produces a single message, so the empty result above came from
  // the switches.
  Logger().SetEnabled(true);
  Logger().SendEnum("BorderStyle", bsSizeable);
  EXPECT_EQ(SentMessages().size(), 1u);
}

}  // namespace
}  // namespace quillmar
