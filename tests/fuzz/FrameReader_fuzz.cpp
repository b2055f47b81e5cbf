// Feeds arbitrary bytes to a dispatcher client link in reads whose sizes
// follow from the first byte, and checks that the link sees the same frames,
// replies and ending as with all bytes in one read and as a plain reading
// of the wire format.
#include <quillmar/QuillmarProtocol.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "support/FrameLink.h"

namespace {

using quillmar::fuzz::Check;
using namespace quillmar;

// The frames of Stream read the simple way, every byte at hand.
test::TLinkOutcome PlainReading(std::string_view Stream) {
  test::TLinkOutcome out;
  while (Stream.size() >= protocol::kHeaderSize) {
    const auto* header = reinterpret_cast<const std::uint8_t*>(Stream.data());
    const std::int32_t kind = protocol::GetInt32(header);
    const std::int32_t length = protocol::GetInt32(header + 4);
    if (length < 0 || length > protocol::kMaxPayload) {
      out.Replies.push_back(0);
      out.Ended = true;
      break;
    }
    const auto size = static_cast<std::size_t>(length);
    if (Stream.size() - protocol::kHeaderSize < size) break;
    const std::string_view payload = Stream.substr(protocol::kHeaderSize, size);
    if (kind == protocol::kKindPlain || kind == protocol::kKindCompressed) {
      out.Frames.push_back({kind, std::string(payload)});
      out.Replies.push_back(payload == "no" ? 0 : length + 1);  // as TRecordingSink answers
    } else {
      out.Replies.push_back(0);
    }
    Stream.remove_prefix(protocol::kHeaderSize + size);
  }
  return out;
}

std::vector<std::string_view> CutIntoReads(std::string_view Stream, std::uint8_t Seed) {
  std::minstd_rand next(Seed + 1u);
  const std::size_t largest = 1 + Seed % 32;
  std::vector<std::string_view> reads;
  while (!Stream.empty()) {
    const std::size_t take = std::min<std::size_t>(Stream.size(), 1 + next() % largest);
    reads.push_back(Stream.substr(0, take));
    Stream.remove_prefix(take);
  }
  return reads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  test::TFrameLink whole, pieces;
  Check(whole.Open() && pieces.Open());
  const test::TLinkOutcome expected = PlainReading(stream);
  Check(whole.Deliver({stream}) == expected);
  Check(pieces.Deliver(CutIntoReads(stream, data[0])) == expected);
  return 0;
}
