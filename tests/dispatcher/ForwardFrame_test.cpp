// A packet forwarded as it arrived: only its DispatchID changes, and packets
// the fast way cannot carry exactly are left to be encoded anew.
#include <gtest/gtest.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/QuillmarProtocol.h>

#include "ForwardFrame.h"

namespace quillmar::dispatcher {
namespace {

// The DispatchID this dispatcher writes into forwarded packets; each case checks that it replaces
// whatever DispatchID the packet came with.
constexpr std::string_view kOurs = "0A1B2C3D-0000-4000-8000-00000000FFFF";
// Bytes already in the output buffer. A built frame must be appended after them, and a refused
// packet must leave them exactly as they were.
constexpr std::string_view kEarlier = "frames made before";

// Fills many fields, so the transport packet carries items on both sides of DispatchID; Text and
// Details vary per case to put bars, quotes and line breaks next to it.
TQuillmarMessage Sample(std::string_view Text, std::string_view Details) {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmWarning);
  msg.SetDispatchID("6F9619FF-8B86-4011-B42D-00CF4FC964FF");
  msg.SetMsgText(Text);
  msg.SetDetails(Details);
  msg.SetTimeStamp({12345, 738000});
  msg.SetProcessID(4242);
  msg.SetThreadName("main thread");
  msg.SetAppName("Orders");
  msg.SetComputerName("box");
  msg.SetCategory("io");
  return msg;
}

// The payload of a plain frame, its header checked.
std::string_view PayloadOf(std::string_view Frame) {
  // The header is two 32-bit values: the kind at offset 0 and the payload length at offset 4. The
  // length must equal everything after the header, so the frame holds exactly one payload and
  // nothing follows it.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(Frame.data());
  EXPECT_EQ(protocol::GetInt32(bytes), protocol::kKindPlain);
  EXPECT_EQ(static_cast<std::size_t>(protocol::GetInt32(bytes + 4)),
            Frame.size() - protocol::kHeaderSize);
  // The returned view points into Frame's buffer and is valid only while that buffer lives
  // unchanged.
  return Frame.substr(protocol::kHeaderSize);
}

// The fast path must give a byte-for-byte copy of the packet with only the DispatchID value
// swapped, and reading it back must give the original message with only that field changed.
TEST(ForwardFrameTest, LoggerPacketsChangeOnlyTheirDispatchID) {
  struct Case {
    const char* Name;
    std::string_view Text;
    std::string_view Details;
  };
  // Texts hold bars, quotes, a fake "MsgText=" item, line breaks, UTF-8 and nothing, all of which
  // must pass through untouched.
  const Case kCases[] = {
      {"plain", "order 4711 shipped", ""},
      {"bars and quotes", "a|b \"quoted\" | MsgText=evil", "x=1|y=\"2\""},
      {"lines and UTF-8", "line one\nline two \xC3\xA9", "\r\n\t"},
      {"empty text", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const TQuillmarMessage msg = Sample(c.Text, c.Details);
    const std::string packet = msg.AsTransportPacket();
    // Frames are appended one after another into one buffer.
    std::string frames(kEarlier);
    // On success the frame is appended, so everything before it must survive.
    ASSERT_TRUE(BuildForwardFrame(packet, kOurs, frames));
    ASSERT_TRUE(frames.starts_with(kEarlier));
    const std::string_view frame = std::string_view(frames).substr(kEarlier.size());

    std::string expected = packet;
    // Only the first occurrence of the old ID is replaced; this is correct here because no case
    // text contains it.
    expected.replace(expected.find(msg.DispatchID()), msg.DispatchID().size(), kOurs);
    EXPECT_EQ(PayloadOf(frame), expected);
    TQuillmarMessage read, want = msg;
    read.SetAsTransportPacket(PayloadOf(frame));
    want.SetDispatchID(kOurs);
    // AsString covers every field, so a shifted or merged item would show up here even if
    // DispatchID alone read right.
    EXPECT_EQ(read.AsString(), want.AsString());
  }
}

// Each packet must be refused with false and the buffer left as it was, so that the caller can
// encode the message the slow way instead.
TEST(ForwardFrameTest, PacketsTheFastWayCannotCarryAreLeftToEncode) {
  struct Case {
    const char* Name;
    std::string_view Packet;
    std::string_view DispatchID;
  };
  // Refused when DispatchID appears again in any letter case (even inside quotes), is quoted
  // itself, follows a quoted or spaced item, has a blank before it, is the last item, is absent,
  // or the packet lacks its markers; also refused when our own ID holds a blank or a bar.
  const Case kCases[] = {
      {"named again further on", "<BOM>MsgType=0|DispatchID=A|MsgText=x|DispatchID=B<EOM>", kOurs},
      {"named again, other case, quoted",
       "<BOM>MsgType=0|DispatchID=A|MsgText=x|\"dispatchID=B\"<EOM>", kOurs},
      {"named again in capitals", "<BOM>MsgType=0|DispatchID=A|MsgText=x|DISPATCHID=B<EOM>", kOurs},
      {"quoted", "<BOM>MsgType=0|\"DispatchID=A\"|MsgText=x<EOM>", kOurs},
      {"after a quoted item", "<BOM>\"MsgText=a|b\"|DispatchID=A|MsgType=0<EOM>", kOurs},
      {"after a spaced item", "<BOM>MsgText=a b|DispatchID=A|MsgType=0<EOM>", kOurs},
      {"blank before it", "<BOM>MsgType=0| DispatchID=A|MsgText=x<EOM>", kOurs},
      {"last item", "<BOM>MsgType=0|DispatchID=A<EOM>", kOurs},
      {"none", "<BOM>MsgType=0|MsgText=x<EOM>", kOurs},
      // Costs an encoding, never a wrong DispatchID.
      {"text that names one", "<BOM>MsgType=0|DispatchID=A|\"MsgText=a DispatchID=B\"<EOM>", kOurs},
      {"not framed", "MsgType=0|DispatchID=A|MsgText=x", kOurs},
      {"ours would need quoting", "<BOM>MsgType=0|DispatchID=A|MsgText=x<EOM>", "a b"},
      {"ours holds a bar", "<BOM>MsgType=0|DispatchID=A|MsgText=x<EOM>", "a|b"},
      // Blanks are looked for eight bytes at a time: past the first word and
      // in the bytes after the last whole one.
      {"tab in a long item's third word",
       "<BOM>MsgType=0|AppName=abcdefghij\tklmnopqrstuvwxyz|DispatchID=A|MsgText=x<EOM>", kOurs},
      {"ours, blank in its last bytes", "<BOM>MsgType=0|DispatchID=A|MsgText=x<EOM>",
       "0A1B2C3D-0000-4000-8000-00000000FF F"},
      {"ours, newline in its second word", "<BOM>MsgType=0|DispatchID=A|MsgText=x<EOM>",
       "0A1B2C3D\n0000-4000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::string frame(kEarlier);
    // The return value alone is not enough: a refusal that left half a frame behind would corrupt
    // the next one.
    EXPECT_FALSE(BuildForwardFrame(c.Packet, c.DispatchID, frame));
    EXPECT_EQ(frame, kEarlier);
  }
}

// Bytes beside the blanks (a zero byte, DEL, UTF-8) do not make an item
// spaced: such a packet still goes as it came.
TEST(ForwardFrameTest, BytesAboveAndBelowTheBlanksKeepTheFastWay) {
  struct Case {
    const char* Name;
    std::string_view AppName;
  };
  const Case kCases[] = {
      {"UTF-8 across words", "caf\xC3\xA9-\xC3\xA9t\xC3\xA9-\xE2\x82\xAC-long"},
      {"DEL and high bytes", "abcdefg\x7F\xFF\x80hijklmn"},
      {"a zero byte", std::string_view("abcdefghij\0klmnop", 17)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The AppName item precedes DispatchID, so any byte in it that the blank scan misreads would
    // wrongly refuse the packet.
    const std::string packet = "<BOM>MsgType=0|AppName=" + std::string(c.AppName) +
                               "|DispatchID=A|MsgText=x<EOM>";
    std::string frame;
    ASSERT_TRUE(BuildForwardFrame(packet, kOurs, frame));
    std::string expected = packet;
    // Offset 11 is the length of "DispatchID=", so exactly the one-byte value "A" is replaced by
    // our ID.
    expected.replace(expected.find("DispatchID=A") + 11, 1, kOurs);
    EXPECT_EQ(PayloadOf(frame), expected);
  }
}

TEST(ForwardFrameTest, AnyLetterCaseOfTheNameIsReplaced) {
  std::string frame;
  // Lower-case names are still recognised: the value after "dispatchID=" is replaced, and the next
  // item still reads back unchanged.
  ASSERT_TRUE(BuildForwardFrame("<BOM>msgtype=1|dispatchID=A|MsgText=x<EOM>", kOurs, frame));
  TQuillmarMessage read;
  read.SetAsTransportPacket(PayloadOf(frame));
  EXPECT_EQ(read.DispatchID(), kOurs);
  EXPECT_EQ(read.MsgText(), "x");
}

}  // namespace
}  // namespace quillmar::dispatcher
