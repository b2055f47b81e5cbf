// The streams: positions, short reads at the end, and the failures of each medium.
#include <quillmar/rtl/Streams.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "support/FakeDispatcher.h"

namespace quillmar {
namespace {

// Sizes the buffer to the whole stream but keeps only what Read returns. From position 0 it yields
// every byte; from position p it yields Size minus p.
std::string ReadAll(TStream& S) {
  std::string out(static_cast<std::size_t>(S.Size()), '\0');
  out.resize(S.Read(out.data(), out.size()));
  return out;
}

// Make runs once per test instance, so every run starts from a fresh stream at position 0.
struct Case {
  const char* Name;
  std::function<std::unique_ptr<TStream>()> Make;  // a stream over "0123456789"
};

// A function-local static, created on first use by the File row and kept until the program exits,
// so the written file outlives the stream that reads it.
test::TempFolder& Folder() {
  static test::TempFolder folder;
  return folder;
}

// The istream the adapter row reads.
std::istringstream& Text() {
  // Static so the istream outlives the TStdInputStream built over it; each call to the StdInput
  // row's Make refills it.
  static std::istringstream text;
  return text;
}

const Case kCases[] = {
    {"Memory", [] { return std::make_unique<TMemoryStream>("0123456789"); }},
    {"ReadOnlyView", [] { return std::make_unique<TReadOnlyMemoryStream>("0123456789", 10); }},
    {"File",
     [] {
       return std::make_unique<TFileStream>(Folder().Write("ten", "0123456789"), fmOpenRead);
     }},
    {"StdInput",
     [] {
       Text() = std::istringstream("0123456789");
       return std::make_unique<TStdInputStream>(Text());
     }},
};

class EveryStream : public ::testing::TestWithParam<Case> {};

TEST_P(EveryStream, SeeksReadsAndStopsAtTheEnd) {
  // Traced on "0123456789": seeking 3 back from the end lands on 7, a read of 8 gets only "789",
  // and seeking 8 back from 10 lands on 2.
  auto s = GetParam().Make();
  EXPECT_EQ(s->Size(), 10);
  EXPECT_EQ(s->Position(), 0);
  char buf[8] = {};
  EXPECT_EQ(s->Seek(-3, TSeekOrigin::soEnd), 7);
  EXPECT_EQ(s->Read(buf, sizeof buf), 3u);  // short only at the end
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(s->Position(), 10);
  EXPECT_EQ(s->Read(buf, sizeof buf), 0u);
  EXPECT_EQ(s->Seek(-8, TSeekOrigin::soCurrent), 2);
  s->ReadBuffer(buf, 2);
  EXPECT_EQ(std::string(buf, 2), "23");
  // Unlike Read, ReadBuffer must get the whole count, and from position 4 only 6 bytes remain.
  EXPECT_THROW(s->ReadBuffer(buf, 8), EReadError);
  // A target before the start throws instead of being clamped to 0.
  EXPECT_THROW(s->Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  s->SetPosition(0);
  EXPECT_EQ(ReadAll(*s), "0123456789");
}

// Names each instantiation after its row, as in
// Streams/EveryStream.SeeksReadsAndStopsAtTheEnd/File.
INSTANTIATE_TEST_SUITE_P(Streams, EveryStream, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MemoryStream, WritesGrowAndOverwrite) {
  TMemoryStream m("abcdef");
  // Writing 3 bytes at position 4 overwrites "ef" and appends one byte, so the size goes from 6 to
  // 7.
  m.SetPosition(4);
  m.WriteBuffer("XYZ", 3);
  EXPECT_EQ(m.Size(), 7);
  m.SetPosition(0);
  EXPECT_EQ(ReadAll(m), "abcdXYZ");
  // SetSize also shrinks the stream, dropping everything past the new size.
  m.SetSize(2);
  m.SetPosition(0);
  EXPECT_EQ(ReadAll(m), "ab");
}

TEST(ReadOnlyStreams, RefuseWrites) {
  TReadOnlyMemoryStream view("abc", 3);
  EXPECT_THROW(view.Write("x", 1), EWriteError);
  std::istringstream text("abc");
  TStdInputStream in(text);
  EXPECT_THROW(in.Write("x", 1), EWriteError);
  TReadOnlyMemoryStream none(nullptr, 5);  // no memory, no bytes
  EXPECT_EQ(none.Size(), 0);
}

TEST(FileStream, CreatesWritesAndReadsBack) {
  test::TempFolder folder;
  const std::string path = folder.Path("out.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("hello", 5);
    f.SetPosition(0);
    EXPECT_EQ(ReadAll(f), "hello");
  }
  TFileStream f(path, fmOpenRead);
  EXPECT_EQ(ReadAll(f), "hello");
  EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);  // opened for reading only
}

TEST(FileStream, AMissingFileRaisesWithItsNameAndReason) {
  test::TempFolder folder;
  const std::string path = folder.Path("missing.txt");
  try {
    TFileStream f(path, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& e) {
    // The message carries the path in quotes, followed by the system's text for the error.
    EXPECT_EQ(e.Message(), "Cannot open file \"" + path + "\". No such file or directory");
  }
}

TEST(FileStream, AFolderOpensButDoesNotRead) {
  test::TempFolder folder;
  // Path("") names the folder itself, which opens but fails on the first read.
  TFileStream f(folder.Path(""), fmOpenRead);
  char c;
  EXPECT_THROW(f.Read(&c, 1), EReadError);
}

TEST(StdInputStream, AStreamThatCannotSeekSaysSo) {
  std::istream unseekable(nullptr);  // no buffer: every position query fails
  TStdInputStream in(unseekable);
  // With no buffer, the position queries fail, and both Size and Position report that as
  // EStreamError.
  EXPECT_THROW(in.Size(), EStreamError);
  EXPECT_THROW(in.Position(), EStreamError);
}

}  // namespace
}  // namespace quillmar
