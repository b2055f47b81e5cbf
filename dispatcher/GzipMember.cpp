#include "GzipMember.h"

#include <isa-l/igzip_lib.h>

#include <limits>

namespace quillmar::dispatcher {

namespace {

// The loop compresses: ISA-L's first level deflates log text about as small
// as libdeflate's first (a few per cent more) in a third of the time.
constexpr int kLevel = 1;
constexpr std::size_t kLevelBufferSize = ISAL_DEF_LVL1_SMALL;

constexpr std::size_t kKeptRoom = 1u << 20;

// Deflate never needs more than stored blocks (5 bytes for each 64 KiB),
// the gzip header and trailer and one block header.
std::size_t MemberBound(std::size_t size) noexcept {
  return size + (size / 65535 + 1) * 5 + 18 + ISAL_DEF_MAX_HDR_SIZE;
}

}  // namespace

TGzipWriter::TGzipWriter() = default;
TGzipWriter::~TGzipWriter() = default;

std::string_view TGzipWriter::Compress(std::string_view Data) {
  if (MemberBound(Data.size()) > std::numeric_limits<std::uint32_t>::max()) return {};
  if (!FLevelBuffer) FLevelBuffer = std::make_unique<std::uint8_t[]>(kLevelBufferSize);
  const std::size_t bound = MemberBound(Data.size());
  if (FMember.size() < bound) {
    FMember.resize(bound);
  } else if (FMember.size() > kKeptRoom && bound <= kKeptRoom) {
    std::string(bound, '\0').swap(FMember);  // one huge batch must not keep its room for good
  }
  isal_zstream stream;
  isal_deflate_stateless_init(&stream);
  stream.level = kLevel;
  stream.level_buf = FLevelBuffer.get();
  stream.level_buf_size = static_cast<std::uint32_t>(kLevelBufferSize);
  stream.gzip_flag = IGZIP_GZIP;
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  // The library takes its input through a pointer to non-const.
  stream.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(Data.data()));
  stream.avail_in = static_cast<std::uint32_t>(Data.size());
  stream.next_out = reinterpret_cast<std::uint8_t*>(FMember.data());
  stream.avail_out = static_cast<std::uint32_t>(FMember.size());
  if (isal_deflate_stateless(&stream) != COMP_OK) return {};
  return std::string_view(FMember.data(), stream.total_out);
}

}  // namespace quillmar::dispatcher
