// Quillmar runtime layer: streams of bytes.
//
// A TStream is a sequence of bytes with a current position: Read and Write
// move it by what they transferred, Seek moves it anywhere in 0..Size().
//
//   TMemoryStream m;  m.Write("abc", 3);  m.SetPosition(0);
//   TReadOnlyMemoryStream view(buffer, size);     // no copy, never written
//   TFileStream f("data.bin", fmOpenRead);         // closed when f goes away
//   TStdInputStream in(std::cin_or_a_stringstream); // a seekable std::istream
//
// Read returns fewer bytes than asked only at the end of the stream (0 at
// or past it). Failures of the medium raise EStreamError or its
// descendants (EReadError, EWriteError, EFOpenError); a stream never fails
// by returning less without saying so. Streams are not thread-safe.
#pragma once

#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Object.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

// EStreamError and EReadError ("Stream read error", or the system's
// reason) are in Exceptions.h.
// "Stream write error", or the system's reason.
QUILLMAR_DECLARE_EXCEPTION(EWriteError, EStreamError);
// "Cannot open file \"<name>\". <reason>"
QUILLMAR_DECLARE_EXCEPTION(EFOpenError, EStreamError);

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  QUILLMAR_CLASS_NAME(TStream)

  // Up to Count bytes into Buffer; the number read.
  virtual std::size_t Read(void* Buffer, std::size_t Count) = 0;
  // Count bytes from Buffer; the number written (all of them, or it raises).
  virtual std::size_t Write(const void* Buffer, std::size_t Count) = 0;
  // The new position. A target before 0 raises EStreamError; one past the
  // end is allowed where the medium allows it (reads there give 0 bytes).
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
  virtual std::int64_t Size() = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, TSeekOrigin::soBeginning); }
  // Exactly Count bytes, or EReadError.
  void ReadBuffer(void* Buffer, std::size_t Count);
  void WriteBuffer(const void* Buffer, std::size_t Count) { Write(Buffer, Count); }
};

// Bytes in memory the stream owns; writing past the end grows it.
class TMemoryStream : public TStream {
 public:
  QUILLMAR_CLASS_NAME(TMemoryStream)

  TMemoryStream() = default;
  explicit TMemoryStream(std::string_view Bytes);

  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }

  // Cuts or zero-extends the contents; the position stays.
  void SetSize(std::int64_t NewSize);
  void Clear();
  const std::uint8_t* Memory() const noexcept { return FData.data(); }

 private:
  std::vector<std::uint8_t> FData;
  std::int64_t FPosition = 0;
};

// Reads Size bytes at Memory without copying them; they must outlive the
// stream. Write raises EWriteError.
class TReadOnlyMemoryStream : public TStream {
 public:
  QUILLMAR_CLASS_NAME(TReadOnlyMemoryStream)

  TReadOnlyMemoryStream(const void* Memory, std::size_t Size) noexcept
      : FMemory(static_cast<const std::uint8_t*>(Memory)), FSize(Memory ? Size : 0) {}

  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(FSize); }

 private:
  const std::uint8_t* FMemory;
  std::size_t FSize;
  std::int64_t FPosition = 0;
};

enum TFileMode {
  fmOpenRead,       // an existing file, read only
  fmOpenWrite,      // an existing file, write only
  fmOpenReadWrite,  // an existing file
  fmCreate          // created, or emptied when it exists; read and write
};

// A file, open from construction (or EFOpenError) to destruction. Linux
// has no share modes, so other processes may read and write the file
// meanwhile.
class TFileStream : public TStream {
 public:
  QUILLMAR_CLASS_NAME(TFileStream)

  TFileStream(const std::string& FileName, TFileMode Mode);

  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override;

  const std::string& FileName() const noexcept { return FFileName; }

 private:
  struct TCloser {
    void operator()(std::FILE* File) const noexcept;
  };
  std::string FFileName;
  std::unique_ptr<std::FILE, TCloser> FFile;
};

// Reads a std::istream as a stream: Size and Seek need a seekable one (a
// file or string stream); on others they raise EStreamError. The istream
// is not owned and must outlive the adapter. Write raises EWriteError.
class TStdInputStream : public TStream {
 public:
  QUILLMAR_CLASS_NAME(TStdInputStream)

  explicit TStdInputStream(std::istream& Source) noexcept : FSource(Source) {}

  std::size_t Read(void* Buffer, std::size_t Count) override;
  std::size_t Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override;

 private:
  std::istream& FSource;
};

}  // namespace quillmar
