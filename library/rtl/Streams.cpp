// The stream base and the two streams over memory.
#include "StreamsInternal.h"

#include <algorithm>
#include <cstring>

namespace quillmar {
namespace detail {

// The target of a Seek, checked against the start; the end is the caller's.
std::int64_t SeekTarget(std::int64_t Offset, TSeekOrigin Origin, std::int64_t Position,
                        std::int64_t Size) {
  // Example: with Position 10, soCurrent and Offset -11 the call throws, while -10 gives 0. No
  // upper limit is checked, so memory streams may stand past their end.
  std::int64_t base = 0;
  if (Origin == TSeekOrigin::soCurrent) base = Position;
  if (Origin == TSeekOrigin::soEnd) base = Size;
  if (Offset < -base) throw EStreamError("Invalid stream position");
  return base + Offset;
}

}  // namespace detail

namespace {

std::size_t ReadFrom(const std::uint8_t* Data, std::size_t Size, std::int64_t& Position,
                     void* Buffer, std::size_t Count) {
  // Position is never negative, since SeekTarget refuses targets before the start. At or past the
  // end the read returns 0.
  const auto at = static_cast<std::size_t>(Position);
  if (at >= Size || Count == 0) return 0;
  const std::size_t n = std::min(Count, Size - at);
  std::memcpy(Buffer, Data + at, n);
  Position += static_cast<std::int64_t>(n);
  return n;
}

}  // namespace

void TStream::ReadBuffer(void* Buffer, std::size_t Count) {
  // A zero count returns without calling Read, and any short read throws.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

TMemoryStream::TMemoryStream(std::string_view Bytes) : FData(Bytes.begin(), Bytes.end()) {}

std::size_t TMemoryStream::Read(void* Buffer, std::size_t Count) {
  return ReadFrom(FData.data(), FData.size(), FPosition, Buffer, Count);
}

std::size_t TMemoryStream::Write(const void* Buffer, std::size_t Count) {
  if (Count == 0) return 0;
  const auto at = static_cast<std::size_t>(FPosition);
  // Writing past the end grows the buffer. A gap left by an earlier Seek beyond the end is filled
  // with zero bytes.
  if (at + Count > FData.size()) FData.resize(at + Count);
  std::memcpy(FData.data() + at, Buffer, Count);
  FPosition += static_cast<std::int64_t>(Count);
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  FPosition = detail::SeekTarget(Offset, Origin, FPosition, Size());
  return FPosition;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  // Negative sizes become 0. The position is left as it is, even beyond the new end.
  FData.resize(static_cast<std::size_t>(std::max<std::int64_t>(NewSize, 0)));
}

void TMemoryStream::Clear() {
  FData.clear();
  // Rewinds as well, so the next Write starts at the beginning.
  FPosition = 0;
}

std::size_t TReadOnlyMemoryStream::Read(void* Buffer, std::size_t Count) {
  return ReadFrom(FMemory, FSize, FPosition, Buffer, Count);
}

std::size_t TReadOnlyMemoryStream::Write(const void*, std::size_t) {
  throw EWriteError("Stream write error: the stream is read-only");
}

std::int64_t TReadOnlyMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  FPosition = detail::SeekTarget(Offset, Origin, FPosition, Size());
  return FPosition;
}

}  // namespace quillmar
