// A file as a stream, through the C library's buffered files: whole-file
// reads for messages need nothing the standard does not give.
#include "StreamsInternal.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace quillmar {
namespace {

// fmOpenWrite and fmOpenReadWrite both open with "r+b", so the file must already exist and is not
// truncated; only fmCreate's "w+b" creates or empties it. A mode not listed falls back to
// read-only.
const char* OpenMode(TFileMode Mode) noexcept {
  switch (Mode) {
    case fmOpenRead: return "rb";
    case fmOpenWrite:
    case fmOpenReadWrite: return "r+b";
    case fmCreate: return "w+b";
  }
  return "rb";
}

std::string Reason(int Error) {
  char buffer[256];
  // The GNU strerror_r returns the text, which may not be in buffer.
  return strerror_r(Error, buffer, sizeof buffer);
}

}  // namespace

void TFileStream::TCloser::operator()(std::FILE* File) const noexcept { std::fclose(File); }

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode)
    : FFileName(FileName), FFile(std::fopen(FileName.c_str(), OpenMode(Mode))) {
  // errno is read right after fopen fails, before anything else can change it.
  if (!FFile) throw EFOpenError("Cannot open file \"" + FileName + "\". " + Reason(errno));
}

std::size_t TFileStream::Read(void* Buffer, std::size_t Count) {
  const std::size_t n = std::fread(Buffer, 1, Count, FFile.get());
  // A short count without the error flag means end of file and is returned as the result, so 0 at
  // end of file is not an error.
  if (n < Count && std::ferror(FFile.get())) {
    // errno is saved before clearerr and the string building, both of which may change it.
    const int error = errno;
    // The error flag is cleared so that a later call is not taken for a failure by this one.
    std::clearerr(FFile.get());
    throw EReadError("Cannot read file \"" + FFileName + "\". " + Reason(error));
  }
  return n;
}

std::size_t TFileStream::Write(const void* Buffer, std::size_t Count) {
  if (std::fwrite(Buffer, 1, Count, FFile.get()) != Count) {
    const int error = errno;
    std::clearerr(FFile.get());
    throw EWriteError("Cannot write file \"" + FFileName + "\". " + Reason(error));
  }
  return Count;
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const std::int64_t position = std::ftell(FFile.get());
  // SeekTarget turns Offset and Origin into an absolute position; the file size is only measured
  // for soEnd, since measuring moves the file position.
  const std::int64_t target = detail::SeekTarget(
      Offset, Origin, position, Origin == TSeekOrigin::soEnd ? Size() : 0);
  // When the target is the current position no fseek is made at all.
  if (target != position && std::fseek(FFile.get(), static_cast<long>(target), SEEK_SET) != 0)
    throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + Reason(errno));
  return target;
}

std::int64_t TFileStream::Size() {
  std::FILE* file = FFile.get();
  // The current position is saved so it can be restored after seeking to the end to measure the
  // file.
  const long position = std::ftell(file);
  if (position < 0 || std::fseek(file, 0, SEEK_END) != 0)
    throw EStreamError("Cannot seek in file \"" + FFileName + "\". " + Reason(errno));
  const long size = std::ftell(file);
  std::fseek(file, position, SEEK_SET);
  return size;
}

}  // namespace quillmar
