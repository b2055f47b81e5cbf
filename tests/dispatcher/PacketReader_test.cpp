// Packets read in place must give what a message reads from them: the same
// fields, the same JSON line, and a refusal exactly where the message raises.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PacketReader.h"
#include "TextFormat.h"
#include "support/PacketAsMessage.h"

namespace quillmar::dispatcher {
namespace {

struct Case {
  const char* Name;
  std::string Packet;
};

const Case kCases[] = {
    {"AsSendersWriteIt",
     "<BOM>MsgType=8|MsgContent=7|DispatchID=D1|MsgText=order 4711|TimeStamp=739000.3600000|"
     "ProcessID=42|ThreadName=main|AppName=shop|ComputerName=host|Category=Orders|"
     "CategoryColor=255|CategoryFontColor=65280<EOM>"},
    {"NamesInAnyCase", "<BOM>msgtype=2|MSGTEXT=loud|dispatchid=x|categoryFONTcolor=7<eom>"},
    {"TimeStampOnlyInExactCase", "<BOM>timestamp=5.6|TimeStamp=739000.100<EOM>"},
    {"TimeStampWithoutDotIsZero", "<BOM>TimeStamp=739000.5|TimeStamp=739000<EOM>"},
    {"TimeStampPartsThatDoNotParse", "<BOM>TimeStamp=x.123456789012345678901234<EOM>"},
    {"QuotedItems", "<BOM>\"MsgText=a|b c\"|\"Details=line\r\nnext\"<EOM>"},
    {"DoubledQuotes", "<BOM>\"MsgText=say \"\"hi\"\" now\"|\"AppName=\"\"\"\"\"<EOM>"},
    {"DoubledQuotesInTwoFields", "<BOM>\"MsgText=\"\"a\"\"\"|\"Details=\"\"b\"\"\"|DispatchID=c<EOM>"},
    {"UnterminatedQuoteRunsToTheEnd", "<BOM>\"MsgText=open \"\"end<EOM>"},
    {"TextAfterAClosingQuote", "<BOM>\"MsgText=a\"tail|AppName=b<EOM>"},
    {"BlanksEndPlainItems", "<BOM>  MsgText=two words\t|\x01 AppName=a <EOM>"},
    {"LastOfARepeatWins", "<BOM>MsgText=first|MsgText=second|\"MsgText=\"\"third\"\"\"|MsgText=4th<EOM>"},
    {"UnknownAndNamelessItemsIgnored", "<BOM>Colour=3|novalue|=x|MsgText=t||<EOM>"},
    {"ContentCodeAsTypeMovesToContent", "<BOM>MsgType=38|MsgText=t<EOM>"},
    {"LaterContentOverridesMovedCode", "<BOM>MsgType=38|MsgContent=44<EOM>"},
    {"CustomCodeAsTypeIsInfo", "<BOM>MsgContent=35|MsgType=1200<EOM>"},
    {"UnknownContentIsText", "<BOM>MsgContent=3<EOM>"},
    {"RegistrationType", "<BOM>MsgType=91|DispatchID=r|MsgText=File[Path=/tmp/x]<EOM>"},
    {"NumbersInHexAndSigned", "<BOM>ProcessID=$FFFFFFFF|CategoryColor=-1|MsgContent=+16<EOM>"},
    {"LeadingZerosAndLongNumbers", "<BOM>MsgType=0008|ProcessID=4294967295|TimeStamp=0739000.0000123<EOM>"},
    {"DateOutOfRange", "<BOM>TimeStamp=0.5|MsgText=old<EOM>"},
    {"CodeZeroInsideText", "<BOM>MsgText=a" + std::string(1, '\0') + "b|AppName=c<EOM>"},
    {"CodeZeroInALongItem",
     "<BOM>MsgText=ab" + std::string(1, '\0') + "cdefghijklmnopq\x1Frs|AppName=c<EOM>"},
    {"InvalidUtf8", "<BOM>MsgText=\xFF\xC0|Category=\xE2\x82<EOM>"},
    {"EmptyBody", "<BOM><EOM>"},
    {"BadTypeNumber", "<BOM>MsgText=kept|MsgType=eight<EOM>"},
    {"BadProcessID", "<BOM>ProcessID=-1<EOM>"},
    {"ColourTooBig", "<BOM>CategoryColor=4294967296<EOM>"},
};

// Reads Packet with Reader and checks it against a message's reading.
void ExpectReadAsAMessage(TPacketReader& reader, const std::string& packet) {
  const std::optional<TQuillmarMessage> expected = test::MessageOfPacket(packet);
  TMessageFields fields;
  ASSERT_EQ(reader.Read(packet, fields), expected.has_value());
  if (!expected) return;
  TQuillmarMessage read;
  read.SetMsgText("left over from an earlier message");
  CopyFields(fields, read);
  EXPECT_EQ(read, *expected);
  std::string line;
  AppendJsonLine(line, fields);
  EXPECT_EQ(line, FormatJsonLine(*expected));
}

TEST(PacketReaderTest, ReadsAsAMessageDoes) {
  TPacketReader reader;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    ExpectReadAsAMessage(reader, c.Packet);
  }
}

// The reader takes a tail it read in the packet before as it was: packets
// that end alike but must be read differently.
struct SequenceCase {
  const char* Name;
  std::vector<std::string> Packets;
};

const std::string kTail = "|ProcessID=42|ThreadName=main|AppName=shop|Category=Orders<EOM>";
const std::string kLong(5000, 'x');

const SequenceCase kSequences[] = {
    {"SameAgain", {"<BOM>MsgText=a" + kTail, "<BOM>MsgText=a" + kTail, "<BOM>MsgText=a" + kTail}},
    {"NewTextSameTail", {"<BOM>MsgText=a" + kTail, "<BOM>\"MsgText=b c\"" + kTail}},
    {"TailIsAWholePacket", {"<BOM>MsgText=a" + kTail, "<BOM>" + kTail.substr(1)}},
    {"QuoteRunsOverTheTail", {"<BOM>MsgText=a" + kTail, "<BOM>\"MsgText=a" + kTail}},
    {"SameTextNotAtAnItem", {"<BOM>MsgText=a|AppName=b<EOM>", "<BOM>MsgText=a|xAppName=b<EOM>",
                             "<BOM>MsgText=aAppName=b<EOM>"}},
    {"BlankBeforeTheTail", {"<BOM>MsgText=a" + kTail, "<BOM>MsgText=a " + kTail}},
    {"DoubledQuotesInTheTail",
     {"<BOM>MsgText=a|\"AppName=say \"\"hi\"\"\"|Category=c<EOM>",
      "<BOM>\"AppName=x\"\"y\"|MsgText=b|\"AppName=say \"\"hi\"\"\"|Category=c<EOM>",
      "<BOM>MsgText=c|\"AppName=say \"\"hi\"\"\"|Category=c<EOM>"}},
    {"HeadOverridesNothingTheTailSets",
     {"<BOM>MsgType=38|AppName=a" + kTail, "<BOM>MsgType=4|MsgContent=44" + kTail}},
    {"TailOverridesTheHead", {"<BOM>AppName=first" + kTail, "<BOM>AppName=second" + kTail}},
    {"RefusedBetween",
     {"<BOM>MsgText=a" + kTail, "<BOM>MsgType=x" + kTail, "<BOM>MsgText=a" + kTail}},
    {"RefusedBetweenRepeats", {"<BOM>MsgText=a" + kTail, "<BOM>MsgText=a" + kTail,
                               "<BOM>MsgType=x|MsgText=b<EOM>", "<BOM>MsgText=a" + kTail}},
    {"RepeatsWithEmptyValues", {"<BOM>MsgText=|AppName=a|Details=<EOM>",
                                "<BOM>MsgText=|AppName=a|Details=<EOM>",
                                "<BOM>MsgText=|AppName=a|Details=<EOM>"}},
    {"NumbersInTheTail", {"<BOM>MsgText=a|MsgType=38|TimeStamp=739000.5<EOM>",
                          "<BOM>MsgText=b|MsgType=38|TimeStamp=739000.5<EOM>"}},
    {"SameHeadNewText", {"<BOM>MsgType=8|DispatchID=D1|MsgText=a" + kTail,
                         "<BOM>MsgType=8|DispatchID=D1|MsgText=bb|ProcessID=7<EOM>",
                         "<BOM>MsgType=8|DispatchID=D1|MsgText=bb|ProcessID=7<EOM>"}},
    {"HeadItemGoesOnInTheNewPacket",
     {"<BOM>MsgType=8|MsgText=a|AppName=b<EOM>", "<BOM>MsgType=8|MsgText=ab|AppName=b<EOM>",
      "<BOM>MsgType=8|MsgText=a b|AppName=b<EOM>", "<BOM>MsgType=80|MsgText=a<EOM>"}},
    {"HeadQuoteEndsLater", {"<BOM>\"MsgText=a\"|AppName=b<EOM>",
                            "<BOM>\"MsgText=a\"\"|AppName=b\"<EOM>"}},
    {"HeadWithDoubledQuotes", {"<BOM>\"MsgText=a\"\"b\"|AppName=c|MsgType=1<EOM>",
                               "<BOM>\"MsgText=a\"\"b\"|AppName=c|MsgType=2<EOM>"}},
    {"ShorterAfterLonger", {"<BOM>MsgText=a|AppName=bcdefgh|Category=x<EOM>",
                            "<BOM>MsgText=a|AppName=b<EOM>", "<BOM>MsgText=a|AppName=bcdefgh<EOM>"}},
    {"LongPacketsAreNotKept",
     {"<BOM>MsgText=" + kLong + kTail, "<BOM>MsgText=" + kLong + kTail, "<BOM>MsgText=a" + kTail}},
    {"EmptyAfterALongPacket", {"<BOM>MsgText=a<EOM>", "<BOM>MsgText=a<EOM>",
                               "<BOM>MsgText=a<EOM>", "<BOM>MsgText=" + kLong + "<EOM>",
                               "<BOM><EOM>", "<BOM><EOM>"}},
};

TEST(PacketReaderTest, ReadsPacketsThatEndAlikeAsAMessageDoes) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.Name);
    TPacketReader reader;
    for (std::size_t i = 0; i < c.Packets.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectReadAsAMessage(reader, c.Packets[i]);
    }
  }
}

TEST(PacketReaderTest, RefusesWhatIsNotAFramedPacket) {
  const Case kUnframed[] = {
      {"NoFrame", "MsgText=bare"},
      {"NoEnd", "<BOM>MsgText=cut"},
      {"NoStart", "MsgText=cut<EOM>"},
      {"StartInLowerCase", "<bom>MsgText=x<EOM>"},
      {"FramesOverlap", "<BOM>EOM>"},
  };
  TPacketReader reader;
  for (const Case& c : kUnframed) {
    SCOPED_TRACE(c.Name);
    TMessageFields fields;
    EXPECT_FALSE(reader.Read(c.Packet, fields));
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
