// Inflating compressed frames written by zlib: exact bytes back, the limit
// held to the byte (also for packets larger than the first buffer), and
// broken or hostile streams refused. One inflater reads every case in turn,
// so each also shows that what came before left nothing behind.
#include "Inflater.h"

#include "support/RawFrames.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmar::dispatcher {
namespace {

std::string Text(std::size_t Size) {
  std::string text;
  for (int i = 0; text.size() < Size; ++i)
    text += "Order " + std::to_string(10248 + i) + " shipped to Reims\r\n";
  text.resize(Size);
  return text;
}

TEST(Inflater, ReadsZlibStreamsWithinTheirLimitAndRefusesTheRest) {
  const std::string small = Text(5000);
  const std::string big = Text(3u << 20);  // past the first buffers
  const std::string smallStream = test::Compress(small);
  const std::string bigStream = test::Compress(big);
  const std::string bomb = test::Compress(std::string(16u << 20, '\0'));

  struct Case {
    const char* Name;
    std::string In;
    std::size_t Limit;
    TInflateResult Expected;
    const std::string* Inflated = nullptr;  // on irOk
  };
  const std::string empty;
  const Case kCases[] = {
      {"a packet", smallStream, 1u << 20, TInflateResult::irOk, &small},
      {"an empty packet", test::Compress(""), 1u << 20, TInflateResult::irOk, &empty},
      {"exactly at the limit", smallStream, small.size(), TInflateResult::irOk, &small},
      {"one byte over the limit", smallStream, small.size() - 1, TInflateResult::irTooLarge},
      {"a bomb", bomb, 1u << 20, TInflateResult::irTooLarge},
      {"a packet after a bomb", smallStream, 1u << 20, TInflateResult::irOk, &small},
      {"large, exactly at the limit", bigStream, big.size(), TInflateResult::irOk, &big},
      {"large, one byte over", bigStream, big.size() - 1, TInflateResult::irTooLarge},
      {"bytes after the stream", smallStream + "xx", 1u << 20, TInflateResult::irCorrupt},
      {"cut short", smallStream.substr(0, smallStream.size() - 4), 1u << 20,
       TInflateResult::irCorrupt},
      {"not zlib", "definitely not zlib", 1u << 20, TInflateResult::irCorrupt},
      {"nothing", "", 1u << 20, TInflateResult::irCorrupt},
      {"a packet at the end", smallStream, 1u << 20, TInflateResult::irOk, &small},
  };

  TInflater inflater;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::string out = "left over";
    ASSERT_EQ(inflater.Inflate(c.In, c.Limit, out), c.Expected);
    if (c.Inflated != nullptr) {
      EXPECT_EQ(out, *c.Inflated);
    }
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
