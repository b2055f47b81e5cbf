// A std::istream read as a stream.
#include "StreamsInternal.h"

#include <istream>

namespace quillmar {
namespace {

[[noreturn]] void NotSeekable() { throw EStreamError("Stream does not support seeking"); }

}  // namespace

// The count comes from gcount even when the read stops short, and only badbit throws.
std::size_t TStdInputStream::Read(void* Buffer, std::size_t Count) {
  // A read that reaches the end sets eofbit and failbit; the bytes it got count.
  FSource.read(static_cast<char*>(Buffer), static_cast<std::streamsize>(Count));
  const auto n = static_cast<std::size_t>(FSource.gcount());
  if (FSource.bad()) throw EReadError("Stream read error");
  // Clearing eof and fail after a short read keeps tellg usable, so a later Seek or Size still
  // works.
  if (FSource.eof()) FSource.clear();
  return n;
}

std::size_t TStdInputStream::Write(const void*, std::size_t) {
  throw EWriteError("Stream write error: the stream is read-only");
}

std::int64_t TStdInputStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  // tellg gives -1 on a stream that cannot report its position, which is taken to mean the stream
  // is not seekable.
  const std::int64_t position = FSource.tellg();
  if (position < 0) NotSeekable();
  // A zero move from the current position only reports where the stream is.
  if (Origin == TSeekOrigin::soCurrent && Offset == 0) return position;
  const std::int64_t target = detail::SeekTarget(
      Offset, Origin, position, Origin == TSeekOrigin::soEnd ? Size() : 0);
  if (!FSource.seekg(target)) NotSeekable();
  return target;
}

std::int64_t TStdInputStream::Size() {
  // Measures the size by seeking to the end and then back to the saved position.
  const std::streampos position = FSource.tellg();
  if (position < 0 || !FSource.seekg(0, std::ios::end)) NotSeekable();
  const std::int64_t size = FSource.tellg();
  FSource.seekg(position);
  return size;
}

}  // namespace quillmar
