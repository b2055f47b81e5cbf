/*
 * Checks how TQuillmarMessage sorts type and content codes in its setters, how AsString writes
 * bar-separated Key=Value items with quoting and optional items, and how SetAsString reads plain
 * text or a framed transport packet back. Read parses into a fresh message, HelloWorld sets a few
 * fields and Full sets every one, and kFullText is the exact text Full must give. Most tests are
 * tables run in a loop, each row on a new message so rows share no state.
 */
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Exceptions.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quillmar {
namespace {

using namespace std::string_literals;

// Starts from a default message, so every field the text does not name keeps its default; an
// exception from SetAsString reaches the caller, since nothing catches it here.
TQuillmarMessage Read(std::string_view text) {
  TQuillmarMessage m;
  m.SetAsString(text);
  return m;
}

// Type and content stay at their defaults, which the writing test expects as MsgType=0 and
// MsgContent=7.
TQuillmarMessage HelloWorld() {
  TQuillmarMessage m;
  m.SetMsgText("Hello world");
  m.SetThreadName("5124");
  m.SetAppName("Demo");
  m.SetComputerName("PC1");
  m.SetProcessID(4711);
  m.SetTimeStamp({36000250, 693594});
  return m;
}

// Every field away from its default, colours included.
TQuillmarMessage Full() {
  TQuillmarMessage m;
  m.SetMsgType(qmmWarning);
  m.SetMsgContent(qmmStrings);
  m.SetDispatchID("6F9619FF-8B86-D011-B42D-00C04FC964FF");
  m.SetMsgText("t");
  m.SetDetails("l1\r\nl2\r\n");
  m.SetTimeStamp({5, 693594});
  // The largest unsigned 32-bit value, which must be written back unchanged as
  // ProcessID=4294967295.
  m.SetProcessID(4294967295u);
  m.SetThreadName("Main");
  m.SetAppName("App");
  m.SetComputerName("PC");
  m.SetTypeName("TColor");
  m.SetCategory("Cat");
  m.SetCategoryColor(TColor(255));
  // A negative colour whose low 24 bits differ from the default 0, so it is written, as the signed
  // decimal -2147483643.
  m.SetCategoryFontColor(TColor(INT32_MIN + 5));
  return m;
}

// Items come in a fixed order, and only Details is quoted, because of its CR LF. The timestamp is
// written as date, dot, then time as a plain integer: the initializer {5, 693594} puts time first,
// giving 693594.5, and reading 693594.5 gives back time 5, not a fraction.
constexpr const char* kFullText =
    "MsgType=1|MsgContent=6|DispatchID=6F9619FF-8B86-D011-B42D-00C04FC964FF|MsgText=t|"
    "\"Details=l1\r\nl2\r\n\"|TimeStamp=693594.5|ProcessID=4294967295|ThreadName=Main|"
    "AppName=App|ComputerName=PC|TypeName=TColor|Category=Cat|CategoryColor=255|"
    "CategoryFontColor=-2147483643";

// ---- codes and setters ------------------------------------------------------

TEST(QuillmarMessage, MsgTypeSetterKeepsTypesRedirectsContentsAndDropsTheRest) {
  // Each row gives the code passed to SetMsgType and the type and content expected afterwards.
  // Type codes keep content at 31. Content codes such as 4, 16 or 44 set type 0 and become the
  // content. All other codes, negatives and extremes included, give type 0 and leave the content
  // alone.
  struct Case {
    std::int32_t code, type, content;
  };
  // Content starts at 31 so that "untouched" is visible.
  const Case cases[] = {
      {0, 0, 31},   {3, 3, 31},   {8, 8, 31},   {14, 14, 31}, {23, 23, 31}, {30, 30, 31},
      {37, 37, 31}, {39, 39, 31}, {40, 40, 31}, {42, 42, 31}, {43, 43, 31}, {45, 45, 31},
      {91, 91, 31}, {93, 93, 31},
      {4, 0, 4},    {6, 0, 6},    {7, 0, 7},    {16, 0, 16},  {22, 0, 22},  {36, 0, 36},
      {38, 0, 38},  {41, 0, 41},  {44, 0, 44},
      {15, 0, 31},  {46, 0, 31},  {90, 0, 31},  {94, 0, 31},  {104, 0, 31}, {1000, 0, 31},
      {1001, 0, 31}, {33000, 0, 31}, {-1, 0, 31}, {INT32_MIN, 0, 31}, {INT32_MAX, 0, 31},
  };
  for (const auto& c : cases) {
    TQuillmarMessage m;
    m.SetMsgType(qmmError);
    m.SetMsgContent(qmmColor);
    m.SetMsgType(c.code);
    EXPECT_EQ(m.MsgType(), c.type) << c.code;
    EXPECT_EQ(m.MsgContent(), c.content) << c.code;
  }
}

// In these rows content codes and codes from 1000 up are stored as given. Every other code becomes
// 7, the default text content: type codes such as 3 or 8, negatives, 104 and 999.
TEST(QuillmarMessage, MsgContentSetterStoresContentsAndCustomCodesElseText) {
  struct Case {
    std::int32_t code, stored;
  };
  const Case cases[] = {
      {4, 4},     {5, 5},     {6, 6},       {16, 16},         {22, 22},           {31, 31},
      {36, 36},   {38, 38},   {41, 41},     {44, 44},         {1000, 1000},       {33004, 33004},
      {INT32_MAX, INT32_MAX}, {3, 7},       {0, 7},           {-5, 7},            {INT32_MIN, 7},
      {8, 7},     {15, 7},    {23, 7},      {30, 7},          {37, 7},            {45, 7},
      {104, 7},   {999, 7},
  };
  for (const auto& c : cases) {
    TQuillmarMessage m;
    // Presetting colour content shows that a refused code overwrites the earlier value with 7
    // instead of keeping it.
    m.SetMsgContent(qmmColor);
    m.SetMsgContent(c.code);
    EXPECT_EQ(m.MsgContent(), c.stored) << c.code;
  }
}

// Assign copies every field, and assigning a message to itself leaves it equal. Clear returns to a
// default-constructed message, whose colour is 0x00FFFFFF and whose font colour is 0.
TEST(QuillmarMessage, ClearAssignAndAlphaColors) {
  TQuillmarMessage m = Full();
  TQuillmarMessage copy;
  copy.Assign(m);
  EXPECT_EQ(copy, m);
  copy.Assign(copy);
  EXPECT_EQ(copy, m);

  m.Clear();
  EXPECT_EQ(m, TQuillmarMessage());
  EXPECT_EQ(m.MsgType(), qmmInfo);
  EXPECT_EQ(m.MsgContent(), qmmText);
  EXPECT_EQ(m.CategoryColor(), TColor(0x00FFFFFF));
  EXPECT_EQ(m.CategoryFontColor(), TColor(0));

  // The alpha setter drops the top byte and reverses the order of the other three: 0x80112233
  // becomes 0x00332211, and 0xFFAABBCC becomes 0x00CCBBAA.
  m.SetCategoryAlphaColors(0x80112233u, 0xFFAABBCCu);
  EXPECT_EQ(m.CategoryColor(), TColor(0x00332211));
  EXPECT_EQ(m.CategoryFontColor(), TColor(0x00CCBBAA));
}

// ---- writing ----------------------------------------------------------------

TEST(QuillmarMessage, HelloWorldTextAndPacketToTheByte) {
  // MsgText is quoted because of its blank. Nothing follows ComputerName, because the later fields
  // are empty or at their defaults.
  const std::string text =
      "MsgType=0|MsgContent=7|\"MsgText=Hello world\"|TimeStamp=693594.36000250|"
      "ProcessID=4711|ThreadName=5124|AppName=Demo|ComputerName=PC1";
  EXPECT_EQ(HelloWorld().AsString(), text);
  EXPECT_EQ(HelloWorld().AsTransportPacket(), "<BOM>" + text + "<EOM>");

  // The framed text goes after what the buffer already holds and does not replace it.
  std::string buffer = "kept";
  HelloWorld().AppendTransportPacket(buffer);
  EXPECT_EQ(buffer, "kept<BOM>" + text + "<EOM>");
}

TEST(QuillmarMessage, EveryFieldInOrderAndOptionalItemsOnlyWhenSet) {
  EXPECT_EQ(Full().AsString(), kFullText);
  // A default message still writes the eight core items, with empty values and TimeStamp=0.0.
  // DispatchID, Details, TypeName, Category and the two colours are left out while empty or at
  // their defaults.
  EXPECT_EQ(TQuillmarMessage().AsString(),
            "MsgType=0|MsgContent=7|MsgText=|TimeStamp=0.0|ProcessID=0|ThreadName=|AppName=|"
            "ComputerName=");
}

TEST(QuillmarMessage, ColoursAreWrittenOnlyWhenTheirLow24BitsDiffer) {
  struct Case {
    std::int32_t color, font;
    const char* tail;
  };
  // A colour is compared with its default, 0x00FFFFFF or 0, on its low 24 bits only. A colour that
  // is written keeps its full signed value, so INT32_MIN + 15 appears as -2147483633.
  const Case cases[] = {
      {0x00FFFFFF, 0, ""},
      {-1, 0x01000000, ""},  // high bytes alone do not count
      {0x00FFFFFE, 0, "|CategoryColor=16777214"},
      {0x00FFFFFF, 1, "|CategoryFontColor=1"},
      {INT32_MIN + 15, INT32_MIN + 8, "|CategoryColor=-2147483633|CategoryFontColor=-2147483640"},
  };
  const std::string head =
      "MsgType=0|MsgContent=7|MsgText=|TimeStamp=0.0|ProcessID=0|ThreadName=|AppName=|"
      "ComputerName=";
  for (const auto& c : cases) {
    TQuillmarMessage m;
    m.SetCategoryColor(TColor(c.color));
    m.SetCategoryFontColor(TColor(c.font));
    EXPECT_EQ(m.AsString(), head + c.tail) << c.color << " " << c.font;
  }
}

TEST(QuillmarMessage, ItemsAreQuotedForBlanksQuotesAndBarsOnly) {
  struct Case {
    std::string text, item;
  };
  // A value is quoted when it holds a control code from 1 to 31, a blank, a bar or a double quote,
  // and a quote inside it is doubled. Code 127, multibyte UTF-8, single quotes and '=' stay bare.
  const Case cases[] = {
      {"Hello", "MsgText=Hello"},
      {"", "MsgText="},
      {"a=b", "MsgText=a=b"},
      {"a b", "\"MsgText=a b\""},
      {"a|b", "\"MsgText=a|b\""},
      {"say \"hi\"", "\"MsgText=say \"\"hi\"\"\""},
      {"\"", "\"MsgText=\"\"\""},
      {"a\tb", "\"MsgText=a\tb\""},
      {"l1\r\nl2", "\"MsgText=l1\r\nl2\""},
      {"\x01", "\"MsgText=\x01\""},
      {"\x1F", "\"MsgText=\x1F\""},
      {"a\x7F" "b", "MsgText=a\x7F" "b"},
      {"Größe€日本", "MsgText=Größe€日本"},
      {"'x'", "MsgText='x'"},
      // Code 0 is not a delimiter when reading, so it needs no quotes.
      {"a\0b"s, "MsgText=a\0b"s},
  };
  for (const auto& c : cases) {
    TQuillmarMessage m;
    m.SetMsgText(c.text);
    EXPECT_EQ(m.AsString(), "MsgType=0|MsgContent=7|" + c.item +
                                "|TimeStamp=0.0|ProcessID=0|ThreadName=|AppName=|ComputerName=")
        << c.text;
    // Each written text must read back to exactly the same value, NUL included, so the quoting
    // covers everything the reader would split on.
    EXPECT_EQ(Read(m.AsString()).MsgText(), c.text);
  }
}

// ---- reading ----------------------------------------------------------------

TEST(QuillmarMessage, EveryFieldSurvivesTheTextAndThePacket) {
  TQuillmarMessage odd = Full();
  // Each awkward value is put into every string field at once: blank edges, lone and doubled
  // quotes, a bar, NUL, '=' and CR LF. Both the plain text and the packet must parse back to an
  // equal message.
  for (const std::string& text :
       {""s, " lead"s, "trail "s, "\""s, "\"\"x\"\""s, "|"s, "a\0b"s, "\0"s, "="s, "\r\n"s}) {
    odd.SetDispatchID(text);
    odd.SetMsgText(text);
    odd.SetDetails(text);
    odd.SetThreadName(text);
    odd.SetAppName(text);
    odd.SetComputerName(text);
    odd.SetTypeName(text);
    odd.SetCategory(text);
    EXPECT_EQ(Read(odd.AsString()), odd) << odd.AsString();
    EXPECT_EQ(Read(odd.AsTransportPacket()), odd) << odd.AsString();
  }
  const TQuillmarMessage full = Full();
  EXPECT_EQ(Read(kFullText), full);
  EXPECT_EQ(Read(HelloWorld().AsTransportPacket()), HelloWorld());
}

TEST(QuillmarMessage, ReadingClearsFirstAndOmittedItemsKeepDefaults) {
  TQuillmarMessage m = Full();
  // SetAsString clears first, so all of Full's fields are lost and only MsgText comes from the
  // text.
  m.SetAsString("MsgText=x");
  TQuillmarMessage expected;
  expected.SetMsgText("x");
  EXPECT_EQ(m, expected);

  // A colour whose low 24 bits are the default is not written, so it comes
  // back as the default.
  TQuillmarMessage system;
  system.SetCategoryColor(TColor(-1));
  system.SetCategoryFontColor(TColor(0x7F000000));
  EXPECT_EQ(Read(system.AsString()), TQuillmarMessage());
}

TEST(QuillmarMessage, FramingMarkers) {
  struct Case {
    const char* text;
    std::int32_t type;
    const char* msgText;
  };
  // A leading <BOM> is removed only in exact case and only at the very start. Only then is one
  // trailing <EOM> removed, matched in any case. Otherwise both markers stay in the text, so "
  // <BOM>MsgType=1" is an unknown key and the type stays 0.
  const Case cases[] = {
      {"<BOM>MsgType=1|MsgText=x<EOM>", 1, "x"},
      {"<BOM>MsgType=1|MsgText=x<eom>", 1, "x"},
      {"<BOM>MsgType=1|MsgText=x<EoM>", 1, "x"},
      {"<BOM>MsgType=1|MsgText=x", 1, "x"},
      {"<BOM>MsgType=1|MsgText=x<EOM><EOM>", 1, "x<EOM>"},
      {"MsgType=1|MsgText=x<EOM>", 1, "x<EOM>"},
      {" <BOM>MsgType=1|MsgText=x<EOM>", 0, "x<EOM>"},
      {"<bom>MsgType=1|MsgText=x<EOM>", 0, "x<EOM>"},
      {"<BOM><EOM>", 0, ""},
      {"<BOM>", 0, ""},
      {"<BOM>EOM>", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const TQuillmarMessage m = Read(c.text);
    EXPECT_EQ(m.MsgType(), c.type) << c.text;
    EXPECT_EQ(m.MsgText(), c.msgText) << c.text;
  }
}

TEST(QuillmarMessage, DelimitedTextSplitting) {
  struct Case {
    std::string text, msgText, appName;
  };
  // Outside quotes, blanks and codes 1 to 31 split items just like a bar, and empty items are
  // skipped. A quoted item ends at its closing quote, and an unclosed one runs to the end. Keys
  // match whole, in any case. Items with no '=' or with an empty key are ignored, and a repeated
  // key keeps its last value. NUL is an ordinary character, so a leading NUL becomes part of the
  // key.
  const Case cases[] = {
      {" \t\r\nMsgText=x|AppName=z", "x", "z"},
      {"MsgText=x  \r\n|  \tAppName=z", "x", "z"},
      {"MsgText=a b|AppName=z", "a", "z"},       // a blank ends an unquoted item
      {"MsgText=a\x01" "AppName=z", "a", "z"},   // ... and starts the next one
      {"\"MsgText=say \"\"hi\"\"\"|AppName=z", "say \"hi\"", "z"},
      {"\"MsgText=a|b\"AppName=z", "a|b", "z"},  // text after a closing quote is an item
      {"\"MsgText=ab\"cd|AppName=z", "ab", "z"},
      {"\"MsgText=open \"\" end", "open \" end", ""},
      {"\"MsgText=", "", ""},
      {"\"", "", ""},
      {"MsgText=a||AppName=z", "a", "z"},
      {"MsgText=x|", "x", ""},
      {"|||", "", ""},
      {"MsgText=a=b=c", "a=b=c", ""},
      {"=v|MsgText=x|novalue|AppName", "x", ""},
      {"MsgText=1|MsgText=2", "2", ""},
      {"msgtext=x|APPNAME=z", "x", "z"},
      {"MsgTextX=x|AppNam=z|Msg Text=y", "", ""},
      {"MsgText=a\0b|AppName=\0"s, "a\0b"s, "\0"s},
      {"\0MsgText=x"s, "", ""},
  };
  for (const auto& c : cases) {
    const TQuillmarMessage m = Read(c.text);
    EXPECT_EQ(m.MsgText(), c.msgText) << c.text;
    EXPECT_EQ(m.AppName(), c.appName) << c.text;
  }
}

TEST(QuillmarMessage, NumericFieldsReadThroughTheValidatingSetters) {
  struct Case {
    const char* text;
    std::int32_t type, content;
    std::uint32_t pid;
    std::int32_t color;
  };
  // Read numbers go through the same setters, so item order decides: MsgType=6 moves 6 into the
  // content, but a MsgContent item read after it overrides that. A '$' prefix reads hexadecimal
  // ($2D is 45). CategoryColor takes the full signed range, with $FFFFFFFF giving -1.
  const Case cases[] = {
      {"MsgType=6", 0, 6, 0, 0xFFFFFF},
      {"MsgType=6|MsgContent=31", 0, 31, 0, 0xFFFFFF},
      {"MsgContent=31|MsgType=6", 0, 6, 0, 0xFFFFFF},
      {"MsgType=1001|MsgContent=104", 0, 7, 0, 0xFFFFFF},
      {"MsgType=-1|MsgContent=33004", 0, 33004, 0, 0xFFFFFF},
      {"MsgType=$2D|ProcessID=4294967295", 45, 7, 4294967295u, 0xFFFFFF},
      {"CategoryColor=-2147483648", 0, 7, 0, INT32_MIN},
      {"CategoryColor=$FFFFFFFF", 0, 7, 0, -1},
  };
  for (const auto& c : cases) {
    const TQuillmarMessage m = Read(c.text);
    EXPECT_EQ(m.MsgType(), c.type) << c.text;
    EXPECT_EQ(m.MsgContent(), c.content) << c.text;
    EXPECT_EQ(m.ProcessID(), c.pid) << c.text;
    EXPECT_EQ(m.CategoryColor(), TColor(c.color)) << c.text;
  }
}

TEST(QuillmarMessage, TimeStampRules) {
  struct Case {
    const char* text;
    std::int32_t date, time;
  };
  // The value splits at the first dot, and each side is read as an integer. A side that does not
  // parse or does not fit in 32 bits gives 0, and with no dot both sides are 0. Thus 1.2.3 gives
  // time 0, and 5.99999999999 gives time 0. The key must match in exact case.
  const Case cases[] = {
      {"TimeStamp=693594.5", 693594, 5},
      {"TimeStamp=693594.43200000", 693594, 43200000},
      {"TimeStamp=abc.12", 0, 12},
      {"TimeStamp=12.abc", 12, 0},
      {"TimeStamp=693594", 0, 0},
      {"TimeStamp=.7", 0, 7},
      {"TimeStamp=7.", 7, 0},
      {"TimeStamp=1.2.3", 1, 0},
      {"TimeStamp=-1.-5", -1, -5},
      {"TimeStamp=5.99999999999", 5, 0},
      {"TimeStamp=99999999999.5", 0, 5},
      {"TimeStamp=5.000000000000000000012", 5, 1},  // only 20 characters count
      {"TimeStamp=5.00000000000000000001", 5, 1},
      {"timestamp=693594.5", 0, 0},                  // exact case only
      {"TIMESTAMP=693594.5", 0, 0},
  };
  for (const auto& c : cases) {
    const TQuillmarMessage m = Read(c.text);
    EXPECT_EQ(m.TimeStamp().Date, c.date) << c.text;
    EXPECT_EQ(m.TimeStamp().Time, c.time) << c.text;
  }
}

TEST(QuillmarMessage, BadNumberRaisesAndStopsWithEarlierItemsApplied) {
  // Each bad item sits quoted between MsgText=a and AppName=z. EConvertError is thrown at that
  // item, after the clear and after MsgText=a but before AppName=z. Leading blanks, decimals, a
  // negative ProcessID and values past 32 bits are all refused.
  const char* bad[] = {
      "MsgType=abc",         "MsgType=",           "MsgContent=1.5",   "MsgType= 1",
      "ProcessID=-1",        "ProcessID=4294967296", "MsgType=2147483648",
      "CategoryColor=2147483648", "categoryfontcolor=red",
  };
  for (const char* item : bad) {
    TQuillmarMessage m = Full();
    const std::string text = "MsgText=a|\"" + std::string(item) + "\"|AppName=z";
    EXPECT_THROW(m.SetAsString(text), EConvertError) << text;
    TQuillmarMessage expected;
    expected.SetMsgText("a");
    EXPECT_EQ(m, expected) << text;
  }
}

TEST(QuillmarMessage, LongInputsOfQuotesAndRepeatedItems) {
  // A quoted value of 200000 quote characters must collapse pairwise to 100000. Then 200000 items
  // with repeated keys must leave the last MsgText and the one Details value.
  std::string quotes = "\"MsgText=";
  for (int i = 0; i < 100000; ++i) quotes += "\"\"";
  EXPECT_EQ(Read(quotes).MsgText(), std::string(100000, '"'));

  std::string repeated;
  for (int i = 0; i < 100000; ++i) repeated += "|\"Details=a b\"|MsgText=" + std::to_string(i);
  const TQuillmarMessage m = Read(repeated);
  EXPECT_EQ(m.MsgText(), "99999");
  EXPECT_EQ(m.Details(), "a b");
}

}  // namespace
}  // namespace quillmar
