// The client link's frame reader. A byte stream must give the same frames,
// replies and ending however the socket cuts it into reads.
#include <gtest/gtest.h>
#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/FrameLink.h"
#include "support/RawFrames.h"

namespace quillmar::test {

// Found by argument-dependent lookup, for readable failures.
void PrintTo(const TLinkOutcome& o, std::ostream* os) {
  *os << o.Frames.size() << " frames {";
  // The kind is printed in hex; std::dec then switches the stream back so that replies print in
  // decimal.
  for (const TSeenFrame& f : o.Frames) *os << " " << std::hex << f.Kind << std::dec << ":'" << f.Payload << "'";
  *os << " } replies {";
  for (std::int32_t r : o.Replies) *os << " " << r;
  *os << " }" << (o.Ended ? " ended" : "");
}

}  // namespace quillmar::test

namespace quillmar::dispatcher {
namespace {

using test::Frame;
using test::Header;
using test::TFrameLink;
using test::TLinkOutcome;
using test::TRecordingSink;
using test::TSeenFrame;

constexpr std::int32_t kPlain = protocol::kKindPlain;
constexpr std::int32_t kCompressed = protocol::kKindCompressed;

struct TChunking {
  std::string Name;
  std::vector<std::string_view> Reads;
};

// The stream whole, in reads of a fixed size, and cut in two at every offset.
std::vector<TChunking> EveryChunking(std::string_view Stream) {
  // For a 10-byte stream, "reads of 3" gives reads of 3, 3, 3 and 1 bytes, because substr cuts the
  // last read short at the end of the stream.
  std::vector<TChunking> result{{"whole", {Stream}}};
  for (std::size_t size : {1, 2, 3, 5, 7, 8, 9, 13}) {
    TChunking c{"reads of " + std::to_string(size), {}};
    for (std::size_t at = 0; at < Stream.size(); at += size) c.Reads.push_back(Stream.substr(at, size));
    result.push_back(std::move(c));
  }
  // Cutting at every inner offset puts each header and payload boundary inside a read at least
  // once.
  for (std::size_t at = 1; at < Stream.size(); ++at) {
    result.push_back({"cut at " + std::to_string(at), {Stream.substr(0, at), Stream.substr(at)}});
  }
  return result;
}

struct Case {
  const char* Name;
  std::string Stream;
  TLinkOutcome Expected;
};

TEST(FrameReaderTest, EveryChunkingGivesTheSameFramesRepliesAndEnding) {
  // The header alone claims one byte more than kMaxPayload, so the reader must refuse it without
  // waiting for that many bytes.
  const std::string oversize = Header(kPlain, protocol::kMaxPayload + 1) + "abc";
  // In these expectations an accepted plain frame is answered with its payload length plus one
  // ("hello" gives 6, "" gives 1). A payload "no", an unknown kind, or a bad length is answered 0.
  // An unknown kind's payload is skipped by its length even when it looks like a header. A bad
  // length ends the link, and later frames are never seen.
  const Case kCases[] = {
      {"one frame", Frame(kPlain, "hello"), {{{kPlain, "hello"}}, {6}, false}},
      {"empty payload", Frame(kPlain, ""), {{{kPlain, ""}}, {1}, false}},
      {"many frames, both kinds",
       Frame(kPlain, "a") + Frame(kCompressed, "bb") + Frame(kPlain, "") + Frame(kPlain, "dddd"),
       {{{kPlain, "a"}, {kCompressed, "bb"}, {kPlain, ""}, {kPlain, "dddd"}}, {2, 3, 1, 5}, false}},
      {"a refusal does not end the link", Frame(kPlain, "no") + Frame(kPlain, "ok"),
       {{{kPlain, "no"}, {kPlain, "ok"}}, {0, 3}, false}},
      {"payload that looks like a header", Frame(kPlain, Header(kPlain, -1)),
       {{{kPlain, Header(kPlain, -1)}}, {9}, false}},
      {"unknown kind is skipped and answered 0",
       Frame(0x7F000006, "skip me") + Frame(kPlain, "after"),
       {{{kPlain, "after"}}, {0, 6}, false}},
      {"unknown kind, empty payload", Frame(0x12345678, "") + Frame(kPlain, "x"),
       {{{kPlain, "x"}}, {0, 2}, false}},
      {"unknown kind hides a header in its payload",
       Frame(0, Header(kPlain, protocol::kMaxPayload + 1)) + Frame(kPlain, "y"),
       {{{kPlain, "y"}}, {0, 2}, false}},
      {"negative length ends the link", Frame(kPlain, "a") + Header(kPlain, -1) + Frame(kPlain, "b"),
       {{{kPlain, "a"}}, {2, 0}, true}},
      {"oversize length ends the link", oversize + Frame(kPlain, "b"), {{}, {0}, true}},
      {"oversize length of an unknown kind ends the link",
       Header(0x7F000006, protocol::kMaxPayload + 1) + Frame(kPlain, "b"), {{}, {0}, true}},
      {"largest length waits for its payload", Header(kPlain, protocol::kMaxPayload) + "abc",
       {{}, {}, false}},
      {"part of a header waits", Frame(kPlain, "a") + Header(kPlain, 3).substr(0, 5),
       {{{kPlain, "a"}}, {2}, false}},
      {"part of a payload waits", Header(kPlain, 10) + "abc", {{}, {}, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    for (const TChunking& chunking : EveryChunking(c.Stream)) {
      SCOPED_TRACE(chunking.Name);
      TFrameLink link;
      ASSERT_TRUE(link.Open());
      // Every chunking must give the same outcome as the whole stream, so the reader may keep no
      // state tied to read boundaries.
      EXPECT_EQ(link.Deliver(chunking.Reads), c.Expected);
    }
  }
}

// A waiting sender that answered our reply at once: the link reads its next
// frame, or its close, before going back to epoll.
TEST(FrameReaderTest, ReadsAgainAfterReplying) {
  struct Case {
    const char* Name;
    std::string Next;  // what the sender does next; empty: it closes
    std::vector<TSeenFrame> Frames;
    std::vector<std::int32_t> Replies;
    bool Ended;
  };
  const Case kCases[] = {
      {"next frame", Frame(kPlain, "next"), {{kPlain, "first"}, {kPlain, "next"}}, {6, 5}, false},
      {"refused next frame", Frame(kPlain, "no"), {{kPlain, "first"}, {kPlain, "no"}}, {6, 0}, false},
      {"close", "", {{kPlain, "first"}}, {6}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // A zero wait makes OnReadable read again right after replying rather than return first.
    TFrameLink link(std::chrono::microseconds(0));  // reads again at once
    ASSERT_TRUE(link.Open());
    TRecordingSink sink;
    // Work runs while the first frame is handled; the empty check makes the sender act only once,
    // before that frame is recorded.
    sink.Work = [&] {  // the sender acts while we handle its first frame
      if (!sink.Frames.empty()) return;
      if (c.Next.empty()) {
        // Half-closing makes the link's next read see end of stream, which must mark it finished
        // in the same turn.
        shutdown(link.Other(), SHUT_WR);
      } else {
        send(link.Other(), c.Next.data(), c.Next.size(), 0);
      }
    };
    const std::string first = Frame(kPlain, "first");
    ASSERT_EQ(send(link.Other(), first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
    std::array<char, 4096> scratch{};
    // A single OnReadable call must handle the first frame, reply, and then take in the next frame
    // or the close.
    link.Link().OnReadable(sink, scratch);  // one turn
    EXPECT_EQ(sink.Frames, c.Frames);
    EXPECT_EQ(link.Replies(), c.Replies);
    EXPECT_EQ(link.Link().Finished(), c.Ended);
  }
}

TEST(FrameReaderTest, RepliesNobodyReadsPauseReadingUntilSent) {
  TFrameLink link;
  ASSERT_TRUE(link.Open());
  std::string stream;
  // Enough empty frames to fill the pending replies exactly; each empty frame is just a header, so
  // its reply is the only thing it adds.
  const std::size_t frames = TClientConnection::kMaxPendingReplies / protocol::kReplySize;
  for (std::size_t i = 0; i < frames; ++i) stream += Frame(kPlain, "");
  TRecordingSink sink;
  // Everything except the last frame leaves room for one more reply, so reading goes on.
  link.Link().Consume(stream.substr(0, stream.size() - protocol::kHeaderSize), sink);
  EXPECT_TRUE(link.Link().WantsRead());
  // The last reply fills the limit: reading pauses and writing is wanted until the replies leave.
  link.Link().Consume(stream.substr(stream.size() - protocol::kHeaderSize), sink);
  EXPECT_FALSE(link.Link().WantsRead());
  EXPECT_TRUE(link.Link().WantsWrite());

  // Once the other end has read all the replies, the flags flip back: reading resumes and nothing
  // is left to write.
  EXPECT_EQ(link.Replies().size(), frames);
  EXPECT_TRUE(link.Link().WantsRead());
  EXPECT_FALSE(link.Link().WantsWrite());
}

TEST(FrameReaderTest, ReadsFromTheSocketAndEndsWhenThePeerCloses) {
  TFrameLink link;
  ASSERT_TRUE(link.Open());
  const std::string stream = Frame(kPlain, "first") + Frame(kCompressed, "second");
  ASSERT_EQ(send(link.Other(), stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));

  TRecordingSink sink;
  // A five-byte buffer makes each frame arrive over several turns.
  std::array<char, 5> scratch{};  // smaller than a frame: one read never holds one whole
  // The bound on turns makes a stuck reader fail the test instead of hanging it.
  for (int i = 0; i < 100 && sink.Frames.size() < 2; ++i) link.Link().OnReadable(sink, scratch);
  EXPECT_EQ(sink.Frames, (std::vector<TSeenFrame>{{kPlain, "first"}, {kCompressed, "second"}}));
  EXPECT_EQ(link.Replies(), (std::vector<std::int32_t>{6, 7}));
  EXPECT_FALSE(link.Link().Finished());

  // A half-close gives end of stream; one more turn must notice it and finish the link.
  ASSERT_EQ(shutdown(link.Other(), SHUT_WR), 0);
  link.Link().OnReadable(sink, scratch);
  EXPECT_TRUE(link.Link().Finished());
}

}  // namespace
}  // namespace quillmar::dispatcher
