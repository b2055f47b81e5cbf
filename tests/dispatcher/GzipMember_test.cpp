// Gzip members as compressed log files get them: each one whole for zlib,
// whatever the batch (empty, log text, bytes that do not compress, batches
// bigger and smaller than the room the writer keeps).
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "GzipMember.h"

namespace quillmar::dispatcher {
namespace {

// One gzip member inflated with zlib, or "!" and the error; Used gets the
// bytes the member took.
std::string Inflate(std::string_view Member, std::size_t& Used) {
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "!init";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Member.data()));
  z.avail_in = static_cast<uInt>(Member.size());
  std::string out;
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  Used = Member.size() - z.avail_in;
  inflateEnd(&z);
  return rc == Z_STREAM_END ? out : "!" + std::to_string(rc);
}

std::string LogText(std::size_t Size) {
  std::string text;
  for (int i = 0; text.size() < Size; ++i) {
    text += "{\"MsgType\":0,\"MsgText\":\"order " + std::to_string(i * 7919 % 100000) +
            " shipped\",\"AppName\":\"shop\"}\n";
  }
  text.resize(Size);
  return text;
}

std::string Noise(std::size_t Size) {
  std::mt19937 random(7);
  std::string text(Size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

struct Case {
  const char* Name;
  std::string Data;
};

TEST(GzipMemberTest, EveryMemberInflatesWholeToItsBatch) {
  const Case kCases[] = {
      {"Empty", ""},
      {"OneLine", LogText(90)},
      {"AFlushOfLogText", LogText(256 * 1024)},
      {"BytesThatDoNotCompress", Noise(200 * 1024)},
      {"BiggerThanTheKeptRoom", LogText(3 * 1024 * 1024)},
      {"SmallAfterBig", LogText(1000)},
      {"NoiseAfterText", Noise(70 * 1024)},
  };
  TGzipWriter writer;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string member(writer.Compress(c.Data));
    ASSERT_FALSE(member.empty());
    std::size_t used = 0;
    EXPECT_EQ(Inflate(member, used), c.Data);
    EXPECT_EQ(used, member.size());  // nothing after the member's trailer
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
