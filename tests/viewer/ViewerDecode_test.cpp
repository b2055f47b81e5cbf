// The details decoders: every content kind to its view data, and details
// that cannot be shown say so instead of failing.
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>

#include <string>
#include <vector>

#include "DetailsView.h"

namespace quillmar::viewer {
namespace {

using TRows = std::vector<std::vector<std::string>>;

TEST(ViewerDecodeTest, LineFormsBecomeRowsAndTrees) {
  struct Case {
    const char* Name;
    std::int32_t Content;
    std::string Details;
    TDetailsKind Kind;
    std::vector<std::string> Header;
    TRows Rows;
  };
  // Properties split at the first '=' only, so "OK = fine" stays whole, and a line without '='
  // gets an empty value. In a table the first line is the header; it is widened with "" to the
  // widest row, and short rows are padded the same way. Lone LF and lone CR each end a line, and
  // no empty last row is made.
  const Case kCases[] = {
      {"object properties", qmmObject, "Name=Button1\r\nCaption=OK = fine\r\nTag\r\n",
       TDetailsKind::dkProperties, {"Name", "Value"},
       {{"Name", "Button1"}, {"Caption", "OK = fine"}, {"Tag", ""}}},
      {"table widens to its widest row", qmmTable, "A\tB\r\n1\t2\t3\r\n4\r\n",
       TDetailsKind::dkTable, {"A", "B", ""}, {{"1", "2", "3"}, {"4", "", ""}}},
      {"string list, lone LF and CR", qmmStrings, "one\ntwo\rthree", TDetailsKind::dkLines, {},
       {{"one"}, {"two"}, {"three"}}},
      {"hex dump", qmmStream,
       "00000000: 48 65 6C 6C 6F 2C 20 57  | Hello, W\r\n00000008: 6F                       | o\r\n"
       "00000010: 7C 20 7C                 | | |\r\n",
       TDetailsKind::dkHex, {"Offset", "Bytes", "Characters"},
       {{"00000000", "48 65 6C 6C 6F 2C 20 57", "Hello, W"}, {"00000008", "6F", "o"}, {"00000010", "7C 20 7C", "| |"}}},
      {"report of Name=Value lines", qmmSystemInfo, "OS=Linux\r\nCPUs=2\r\n",
       TDetailsKind::dkProperties, {"Name", "Value"}, {{"OS", "Linux"}, {"CPUs", "2"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // In a dump, the bytes column loses the padding before the separator. The characters column
    // keeps everything after the first " | ", so "| |" survives intact.
    const TDetailsView v = DecodeDetails(c.Content, c.Details, "");
    EXPECT_EQ(v.Kind, c.Kind);
    EXPECT_EQ(v.Header, c.Header);
    EXPECT_EQ(v.Rows, c.Rows);
  }
}

TEST(ViewerDecodeTest, TabIndentedLinesBecomeATreeThatNeverSkipsALevel) {
  // A dump line cut short of its hex field is kept whole.
  const TDetailsView cut = DecodeDetails(qmmStream, "00000000: 48 6F | Ho", "");
  ASSERT_EQ(cut.Kind, TDetailsKind::dkHex);
  EXPECT_EQ(cut.Rows, (TRows{{"00000000", "48 6F", "Ho"}}));

  // Depth is the tab count clamped to one more than the previous node's depth. Button1 has three
  // tabs under Panel1 at depth 1, so it gets depth 2, and Edit1 returns to 1.
  const TDetailsView v = DecodeDetails(qmmHierarchy, "Form1\r\n\tPanel1\r\n\t\t\tButton1\r\n\tEdit1\r\n", "");
  ASSERT_EQ(v.Kind, TDetailsKind::dkTree);
  std::vector<std::pair<std::string, int>> nodes;
  for (const TTreeNode& n : v.Nodes) nodes.emplace_back(n.Text, n.Depth);
  EXPECT_EQ(nodes, (std::vector<std::pair<std::string, int>>{
                       {"Form1", 0}, {"Panel1", 1}, {"Button1", 2}, {"Edit1", 1}}));
}

TEST(ViewerDecodeTest, XmlBecomesElementsAttributesAndText) {
  const TDetailsView v = DecodeDetails(
      qmmXml,
      "<?xml version=\"1.0\"?>\r\n<employees>\r\n  <!-- staff -->\r\n"
      "  <employee id='7' name=\"A &amp; B\">\r\n    <age>42</age>\r\n  </employee>\r\n"
      "  <empty/>\r\n</employees>\r\n",
      "Xml Data");
  // Declarations lose "<?" and "?>", and comments are trimmed. Attributes become "name = value"
  // children one level below their element, with &amp; decoded to & and either quote kind
  // accepted. Whitespace-only text makes no node, and <empty/> is an element with no children.
  ASSERT_EQ(v.Kind, TDetailsKind::dkXml) << v.Text;
  std::vector<std::tuple<std::string, int, TNodeRole>> nodes;
  for (const TTreeNode& n : v.Nodes) nodes.emplace_back(n.Text, n.Depth, n.Role);
  using R = TNodeRole;
  EXPECT_EQ(nodes, (std::vector<std::tuple<std::string, int, TNodeRole>>{
                       {"xml version=\"1.0\"", 0, R::nrDeclaration},
                       {"employees", 0, R::nrElement},
                       {"staff", 1, R::nrComment},
                       {"employee", 1, R::nrElement},
                       {"id = 7", 2, R::nrAttribute},
                       {"name = A & B", 2, R::nrAttribute},
                       {"age", 2, R::nrElement},
                       {"42", 3, R::nrText},
                       {"empty", 1, R::nrElement}}));
}

TEST(ViewerDecodeTest, ImagesColoursAndTextKinds) {
  // Hex digits are accepted in either case, and every decoded byte, including those after the
  // signature, is kept in Bytes.
  const TDetailsView png = DecodeDetails(qmmImage, "89504e470D0A1A0A0001FF", "PngImage");
  ASSERT_EQ(png.Kind, TDetailsKind::dkImage);
  EXPECT_EQ(png.Bytes, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00,
                                                  0x01, 0xFF}));

  // Channels are one decimal number per line. Three numbers give no alpha; four set HasAlpha and
  // put the fourth in Channels[3].
  const TDetailsView rgb = DecodeDetails(qmmColor, "255\r\n128\r\n0\r\n", "TColor");
  ASSERT_EQ(rgb.Kind, TDetailsKind::dkColor);
  EXPECT_EQ(std::vector<int>(rgb.Channels, rgb.Channels + 3), (std::vector<int>{255, 128, 0}));
  EXPECT_FALSE(rgb.HasAlpha);
  const TDetailsView argb = DecodeDetails(qmmColor, "1\r\n2\r\n3\r\n4\r\n", "ARGB_Color");
  EXPECT_TRUE(argb.HasAlpha);
  EXPECT_EQ(argb.Channels[3], 4);

  struct Case {
    const char* Name;
    std::int32_t Content;
    std::string TypeName;
    std::string Title;
  };
  // Every case decodes the same text to dkText. Only the custom codes get a title: "<type name>
  // (code N)", or "Custom data (code N)" when the type name is empty. With type name "Stream",
  // qmmStream details that are not a dump show as plain text.
  const Case kCases[] = {
      {"component text", qmmComponentAsText, "TButton", ""},
      {"text file", qmmTextFile, "", ""},
      {"text stream", qmmStream, "Stream", ""},
      {"custom code", 1001, "TBaseballPlayer", "TBaseballPlayer (code 1001)"},
      {"custom code without a type name", 33004, "", "Custom data (code 33004)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TDetailsView v = DecodeDetails(c.Content, "object Button1: TButton\r\n  Left = 8\r\nend", c.TypeName);
    EXPECT_EQ(v.Kind, TDetailsKind::dkText);
    EXPECT_EQ(v.Title, c.Title);
    EXPECT_EQ(v.Text, "object Button1: TButton\r\n  Left = 8\r\nend");
  }
  // Empty details give dkEmpty rather than an empty table.
  EXPECT_EQ(DecodeDetails(qmmObject, "", "").Kind, TDetailsKind::dkEmpty);
}

TEST(ViewerDecodeTest, DetailsThatCannotBeShownSayWhy) {
  struct Case {
    const char* Name;
    std::int32_t Content;
    std::string Details;
    const char* Reason;
  };
  // Each reason must appear inside the message. "channel 2" counts channels from 1; 256 is out of
  // range, while 255 is accepted in the colour test above.
  const Case kCases[] = {
      {"hex with a letter past F", qmmImage, "89504E47G0", "not a hexadecimal digit"},
      {"odd hex digits", qmmImage, "89504E470D0A1A0A0", "odd number"},
      {"hex of something else", qmmImage, "FFD8FFE000104A464946", "not a PNG file"},
      {"unclosed element", qmmXml, "<a><b></b>", "<a> is not closed"},
      {"crossed elements", qmmXml, "<a><b></a></b>", "</a> does not close <b>"},
      {"two roots", qmmXml, "<a/><b/>", "second root"},
      {"text outside", qmmXml, "hello", "outside the root"},
      {"attribute without quotes", qmmXml, "<a x=1/>", "without quotes"},
      {"unclosed comment", qmmXml, "<a><!-- x</a>", "not closed"},
      {"no root at all", qmmXml, "<?xml version=\"1.0\"?>", "no root"},
      {"colour with two channels", qmmColor, "1\r\n2\r\n", "3 or 4"},
      {"colour channel out of range", qmmColor, "1\r\n256\r\n3\r\n", "channel 2"},
      {"colour channel not a number", qmmColor, "1\r\nx\r\n3\r\n", "channel 2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TDetailsView v = DecodeDetails(c.Content, c.Details, "");
    EXPECT_EQ(v.Kind, TDetailsKind::dkCannotShow);
    EXPECT_NE(v.Text.find("cannot show"), std::string::npos) << v.Text;
    EXPECT_NE(v.Text.find(c.Reason), std::string::npos) << v.Text;
  }
}

TEST(ViewerDecodeTest, HugeDetailsAreBoundedOrRefused) {
  const std::string giant(kMaxDetailsBytes + 1, 'x');
  // One byte over kMaxDetailsBytes refuses the whole text rather than clipping it.
  EXPECT_EQ(DecodeDetails(qmmText, giant, "").Kind, TDetailsKind::dkCannotShow);

  std::string manyLines;
  for (std::size_t i = 0; i < kMaxViewRows + 10; ++i) manyLines += "a=b\r\n";
  const TDetailsView props = DecodeDetails(qmmObject, manyLines, "");
  // Row lists stop at kMaxViewRows and set Truncated, instead of being refused.
  EXPECT_EQ(props.Rows.size(), kMaxViewRows);
  EXPECT_TRUE(props.Truncated);

  std::string deep;
  for (int i = 0; i < kMaxXmlDepth + 5; ++i) deep += "<a>";
  // Nesting deeper than kMaxXmlDepth is refused outright.
  EXPECT_EQ(DecodeDetails(qmmXml, deep, "").Kind, TDetailsKind::dkCannotShow);
  const std::string tabs(1u << 16, '\t');
  // 65536 tabs after a depth-0 root still give depth 1, by the same one-level clamp the tree test
  // shows.
  const TDetailsView tree = DecodeDetails(qmmHierarchy, "root\r\n" + tabs + "leaf", "");
  ASSERT_EQ(tree.Nodes.size(), 2u);
  EXPECT_EQ(tree.Nodes[1].Depth, 1);
}

}  // namespace
}  // namespace quillmar::viewer
