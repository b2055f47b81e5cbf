// Files, streams and memory as text lines and hex dumps, checked on the
// message the dispatcher gets.
#include <quillmar/rtl/Streams.h>
#include <quillmar/rtl/Strings.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/SendFixture.h"
#include <unistd.h>

namespace quillmar {
namespace {

using namespace std::string_literals;

// Adds a temporary folder to the send fixture; each test writes its input files there with
// Folder.Write, whose returned path is what the logger is given.
class FileSends : public test::SendFixture {
 protected:
  test::TempFolder Folder;
};

// ---- Text decoding ----

struct TextCase {
  // Serves both as the trace label and as the file name under Folder, so every case needs a
  // distinct name that is also a valid file name.
  const char* Name;
  // Raw file content, which may hold NUL bytes, so cases with embedded zeros are built with the s
  // suffix.
  std::string Bytes;
  // Expected Details after decoding: every line, the last one included, ends in "\r\n", and empty
  // input gives an empty string.
  std::string Details;
};

// Each case is read three ways by the test below and must decode the same each time. A lone "\r",
// a lone "\n" and "\r\n" each end one line, so "d\n\re" gives "d", an empty line and "e". A NUL
// ends the text: "first\nsec\0ond\nthird" keeps only "first" and "sec", and a NUL as the first
// byte leaves nothing.
const TextCase kTextCases[] = {
    {"Empty", "", ""},
    {"LastLineWithoutBreak", "one\r\ntwo", "one\r\ntwo\r\n"},
    {"BreakAtTheEndAddsNoLine", "one\n", "one\r\n"},
    {"EveryKindOfBreak", "a\r\nb\nc\rd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"},
    {"OnlyABreak", "\n", "\r\n"},
    {"Utf8Bom", "\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\nzwei", "gr\xC3\xBC\xC3\x9F\r\nzwei\r\n"},
    {"Utf8BomWithABadByte", "\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b\r\n"},
    {"Utf16LeBom", "\xFF\xFE" "h\0i\0\n\0\xAC\x20"s, "hi\r\n\xE2\x82\xAC\r\n"},
    {"Utf16BeBom", "\xFE\xFF" "\0h\0i\0\r\0\n\0!"s, "hi\r\n!\r\n"},
    {"Utf16LeBomNulEnds", "\xFF\xFE" "a\0\0\0b\0"s, "a\r\n"},
    {"NoBomValidUtf8", "caf\xC3\xA9\n\xE2\x82\xAC", "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n"},
    {"NoBomLatin1", "caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF\r\n"},
    {"NoBomOverlongIsLatin1", "\xC0\xAF", "\xC3\x80\xC2\xAF\r\n"},
    {"NulMidFile", "first\nsec\0ond\nthird"s, "first\r\nsec\r\n"},
    {"NulFirst", "\0text"s, ""},
    // No mark, but every other byte 0: read as UTF-16 rather than cut after one character.
    {"Utf16LeWithoutBom", "h\0i\0\r\0\n\0\xE9\0"s, "hi\r\n\xC3\xA9\r\n"},
    {"Utf16BeWithoutBom", "\0h\0i"s, "hi\r\n"},
    // A CJK text in UTF-16 without a mark is not recognised: its bytes are read
    // as they are and cut at the first 0.
    {"Utf16NonLatinWithoutBom", "\x2D\x4E\0\x4E"s, "-N\r\n"},
};

// Each case goes out as a text file (qmmInfo, qmmTextFile, "Text File"), as an XML file with an
// explicit type (qmmXml, "Xml File") and as a memory stream (qmmStream, "Stream"); all three must
// yield the same Details.
TEST_F(FileSends, TextFilesAreDecodedAndSplitIntoLines) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Folder.Write(c.Name, c.Bytes);
    ExpectMessage([&](auto& l) { l.SendTextFile("File", path); }, qmmInfo, qmmTextFile, "File",
                  c.Details, "Text File");
    ExpectMessage([&](auto& l) { l.SendXmlFile(qmmNote, "Xml", path); }, qmmNote, qmmXml, "Xml",
                  c.Details, "Xml File");
    // A fresh stream over the same bytes, starting at position 0.
    TMemoryStream stream(c.Bytes);
    ExpectMessage([&](auto& l) { l.SendStreamAsText("S", stream); }, qmmInfo, qmmStream, "S",
                  c.Details, "Stream");
    // Reading a stream as text consumes it, so afterwards its position equals its size.
    EXPECT_EQ(stream.Position(), stream.Size());
  }
}

// Reading starts at the stream's current position rather than at 0, and leaves the stream at its
// end.
TEST_F(FileSends, AStreamIsReadFromItsPositionAndLeftAtItsEnd) {
  std::istringstream text("skip\nkeep\nthis");
  TStdInputStream stream(text);
  // Position 5 is just past "skip\n", so only "keep\nthis" is decoded; 14 is the whole length (4 +
  // 1 + 4 + 1 + 4).
  stream.SetPosition(5);
  ExpectMessage([&](auto& l) { l.SendStreamAsText(qmmWarning, "S", stream); }, qmmWarning,
                qmmStream, "S", "keep\r\nthis\r\n", "Stream");
  EXPECT_EQ(stream.Position(), 14);
}

// A missing path and a path that names a folder both produce one qmmError text message with the
// method's name as its label and the path in parentheses.
TEST_F(FileSends, MissingAndUnreadableFilesSendTheirErrors) {
  const std::string missing = Folder.Path("missing.txt");
  // Path("") is the temporary folder itself, used here as a path that exists but is not a file.
  const std::string folder = Folder.Path("");
  struct Case {
    const char* Name;
    TCall Call;
    std::string Text;
  };
  const Case cases[] = {
      {"TextMissing", [&](auto& l) { l.SendTextFile("F", missing); },
       "SendTextFile Error: File does not exist (" + missing + ")"},
      {"XmlMissing", [&](auto& l) { l.SendXmlFile("F", missing); },
       "SendXmlFile Error: File does not exist (" + missing + ")"},
      {"HexMissing", [&](auto& l) { l.SendFileAsHex("F", missing); },
       "SendFileAsHex Error: File does not exist (" + missing + ")"},
      // A folder is no file.
      {"TextFolder", [&](auto& l) { l.SendTextFile("F", folder); },
       "SendTextFile Error: File does not exist (" + folder + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectMessage(c.Call, qmmError, qmmText, c.Text);
  }
}

// The handler throws for every message other than an error, so sending the file's content fails
// and the logger reports the failure instead. That report is itself a qmmError, which the handler
// lets through with Handled cleared so that it reaches the recorder.
TEST_F(FileSends, AFailureWhileReadingOrSendingBecomesUnableToRead) {
  const std::string file = Folder.Write("file.txt", "text");
  // Every failure of the read-and-send step counts, the handler's among them.
  Logger().SetOnSendMsg([](TQuillmarLogger&, const TQuillmarMsgData& Data, bool& Handled) {
    if (Data.MsgType != qmmError) throw std::runtime_error("refused");
    Handled = false;
  });
  ExpectMessage([&](auto& l) { l.SendTextFile("F", file); }, qmmError, qmmText,
                "SendTextFile Error: Unable to read file (" + file + ")");
  ExpectMessage([&](auto& l) { l.SendFileAsHex("F", file); }, qmmError, qmmText,
                "SendFileAsHex Error: Unable to read file (" + file + ")");
  // The handler is removed so that the failures below come only from the operating system refusing
  // to open the file.
  Logger().SetOnSendMsg(nullptr);
  // A process with effective user 0 can open a file without permission bits, so the locked-file
  // checks could not fail there and the test stops early.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string locked = Folder.Write("locked.txt", "secret");
  // Clearing every permission bit makes opening the file for reading fail for an ordinary user.
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  ExpectMessage([&](auto& l) { l.SendXmlFile("F", locked); }, qmmError, qmmText,
                "SendXmlFile Error: Unable to read file (" + locked + ")");
  ExpectMessage([&](auto& l) { l.SendFileAsHex("F", locked); }, qmmError, qmmText,
                "SendFileAsHex Error: Unable to read file (" + locked + ")");
}

// With a limit of 10, "line one\nline two\n" (18 bytes) shows only "line one\nl", split into the
// lines "line one" and "l", then a note "10 of 18". The UTF-8 file is 9 digits plus two 2-byte
// characters (13 bytes); byte 10 is the first half of a character and is dropped, yet the note
// still reports 10 bytes. Hex dumps of files and memory are capped the same way: 20 bytes give one
// full line of 8 and one of 2.
TEST_F(FileSends, ALargeFileIsCutAtTheReadLimit) {
  Logger().SetReadSizeLimit(10);
  const std::string path = Folder.Write("big.txt", "line one\nline two\n");
  ExpectMessage([&](auto& l) { l.SendTextFile("F", path); }, qmmInfo, qmmTextFile, "F",
                "line one\r\nl\r\n*** cut: 10 of 18 bytes shown ***\r\n", "Text File");
  // A UTF-8 character cut in half is dropped, not read as Latin-1.
  const std::string utf8 = Folder.Write("utf8.txt", "123456789\xC3\xA9\xC3\xA9");
  ExpectMessage([&](auto& l) { l.SendTextFile("F", utf8); }, qmmInfo, qmmTextFile, "F",
                "123456789\r\n*** cut: 10 of 13 bytes shown ***\r\n", "Text File");
  const std::string hex = Folder.Write("big.bin", std::string(20, 'A'));
  ExpectMessage([&](auto& l) { l.SendFileAsHex("F", hex); }, qmmInfo, qmmStream, "F",
                "00000000: 41 41 41 41 41 41 41 41  | AAAAAAAA\r\n"
                "00000008: 41 41                    | AA\r\n"
                "*** cut: 10 of 20 bytes shown ***\r\n",
                "Stream");
  const std::string twenty(20, 'A');
  ExpectMessage([&](auto& l) { l.SendMemoryAsHex("M", twenty.data(), 20); }, qmmInfo, qmmStream,
                "M",
                "00000000: 41 41 41 41 41 41 41 41  | AAAAAAAA\r\n"
                "00000008: 41 41                    | AA\r\n"
                "*** cut: 10 of 20 bytes shown ***\r\n",
                "Stream");
  Logger().SetReadSizeLimit(0);  // no limit
  ExpectMessage([&](auto& l) { l.SendTextFile("F", path); }, qmmInfo, qmmTextFile, "F",
                "line one\r\nline two\r\n", "Text File");
}

// A string list goes out with "\r\n" after each item, while a single string is sent unchanged: its
// "\n" is not turned into "\r\n" and no break is added at the end.
TEST_F(FileSends, XmlDataGoesOutAsGiven) {
  TStringList list{"<a>", "</a>"};
  ExpectMessage([&](auto& l) { l.SendXmlData("X", list); }, qmmInfo, qmmXml, "X",
                "<a>\r\n</a>\r\n", "Xml Data");
  ExpectMessage([&](auto& l) { l.SendXmlData(qmmNote, "X", "<a>\n</a>"); }, qmmNote, qmmXml, "X",
                "<a>\n</a>", "Xml Data");
}

// ---- Hex dumps ----

struct HexCase {
  const char* Name;
  std::string Bytes;
  // Stream position set before the dump; memory and file dumps always start at byte 0.
  std::int64_t From;
  std::string Details;
};

// Each line holds 8 bytes: an 8-digit offset, each byte as two uppercase hex digits, padding so
// that "|" stays in one column, then the characters. Starting mid-line, the offset is rounded down
// to a multiple of 8 and the skipped slots are left blank: From 5 gives 00000000 with five blanks,
// and From 16 gives 00000010. A start at the end of the data gives an empty dump.
const HexCase kHexCases[] = {
    {"NoBytes", "", 0, ""},
    {"OneByte", "A", 0, "00000000: 41                       | A\r\n"},
    {"EightBytes", "01234567", 0, "00000000: 30 31 32 33 34 35 36 37  | 01234567\r\n"},
    {"NineBytes", "012345678", 0,
     "00000000: 30 31 32 33 34 35 36 37  | 01234567\r\n"
     "00000008: 38                       | 8\r\n"},
    {"SeventeenBytes", "ABCDEFGHIJKLMNOPQ", 0,
     "00000000: 41 42 43 44 45 46 47 48  | ABCDEFGH\r\n"
     "00000008: 49 4A 4B 4C 4D 4E 4F 50  | IJKLMNOP\r\n"
     "00000010: 51                       | Q\r\n"},
    {"HelloWorld", "Hello, World!", 0,
     "00000000: 48 65 6C 6C 6F 2C 20 57  | Hello, W\r\n"
     "00000008: 6F 72 6C 64 21           | orld!\r\n"},
    {"HelloWorldFromFive", "Hello, World!", 5,
     "00000000:                2C 20 57  |      , W\r\n"
     "00000008: 6F 72 6C 64 21           | orld!\r\n"},
    {"TwentyFromSixteen", "ABCDEFGHIJKLMNOPQRST", 16,
     "00000010: 51 52 53 54              | QRST\r\n"},
    {"AtTheEnd", "ABC", 3, ""},
    // 0 and 31 as ".", 127 as itself, 128 and 255 as U+0080 and U+00FF.
    {"CharacterField", "\x00\x1F\x20\x41\x7F\x80\xFF"s, 0,
     "00000000: 00 1F 20 41 7F 80 FF     | .. A\x7F\xC2\x80\xC3\xBF\r\n"},
};

// Each case is dumped from a stream at From, then from memory and from a file, and all three must
// give the same Details.
TEST_F(FileSends, HexDumpsOfStreamsMemoryAndFiles) {
  for (const HexCase& c : kHexCases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream(c.Bytes);
    stream.SetPosition(c.From);
    ExpectMessage([&](auto& l) { l.SendStreamAsHex("Hex", stream); }, qmmInfo, qmmStream, "Hex",
                  c.Details, "Stream");
    // Unlike reading as text, a hex dump of a stream leaves the stream's position where it was.
    EXPECT_EQ(stream.Position(), c.From);
    // Memory and file dumps have no start position, so only cases starting at 0 can be compared
    // with them.
    if (c.From != 0) continue;
    ExpectMessage(
        [&](auto& l) {
          // The length is passed as int, the count type of SendMemoryAsHex.
          l.SendMemoryAsHex(qmmNote, "Hex", c.Bytes.data(), static_cast<int>(c.Bytes.size()));
        },
        qmmNote, qmmStream, "Hex", c.Details, "Stream");
    const std::string path = Folder.Write(c.Name, c.Bytes);
    ExpectMessage([&](auto& l) { l.SendFileAsHex("Hex", path); }, qmmInfo, qmmStream, "Hex",
                  c.Details, "Stream");
  }
}

// A negative length, or a null buffer of length 0, gives an empty dump rather than an error; only
// a null buffer with a nonzero length is reported as an error.
TEST_F(FileSends, MemoryDumpsOfNothing) {
  ExpectMessage([](auto& l) { l.SendMemoryAsHex("M", "abc", -1); }, qmmInfo, qmmStream, "M", "",
                "Stream");
  ExpectMessage([](auto& l) { l.SendMemoryAsHex("M", nullptr, 0); }, qmmInfo, qmmStream, "M", "",
                "Stream");
  ExpectMessage([](auto& l) { l.SendMemoryAsHex("M", nullptr, 4); }, qmmError, qmmText,
                "SendMemoryAsHex Error: Buffer is nil");
}

// 2^32 needs nine hex digits (100000000), so the offset field widens instead of dropping the top
// digit.
TEST_F(FileSends, OffsetsPastFourGigabytesGrowTheirField) {
  // A stream that claims to be 4 GiB + 8 bytes long, positioned near the end.
  class TBigStream : public TStream {
   public:
    std::size_t Read(void* Buffer, std::size_t Count) override {
      // Capping at Size() - FPosition makes the read stop at the claimed end; every byte read is
      // 'z' (0x7A).
      const std::size_t n = std::min<std::int64_t>(Count, Size() - FPosition);
      std::memset(Buffer, 'z', n);
      FPosition += static_cast<std::int64_t>(n);
      return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    // Supports all three origins and returns the new position.
    std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override {
      if (Origin == TSeekOrigin::soBeginning) FPosition = Offset;
      if (Origin == TSeekOrigin::soCurrent) FPosition += Offset;
      if (Origin == TSeekOrigin::soEnd) FPosition = Size() + Offset;
      return FPosition;
    }
    // Eight bytes past 2^32, so a dump starting at 2^32 is exactly one full line.
    std::int64_t Size() override { return (std::int64_t{1} << 32) + 8; }

   private:
    std::int64_t FPosition = 0;
  } big;
  big.SetPosition(std::int64_t{1} << 32);
  ExpectMessage([&](auto& l) { l.SendStreamAsHex("Big", big); }, qmmInfo, qmmStream, "Big",
                "100000000: 7A 7A 7A 7A 7A 7A 7A 7A  | zzzzzzzz\r\n", "Stream");
}

// While disabled, no file is opened and no stream is read: the missing path and the null buffer
// would otherwise produce error messages.
TEST_F(FileSends, NothingIsReadWhileDisabled) {
  TMemoryStream stream("abc");
  ExpectNothingSentWhileDisabled({
      [](auto& l) { l.SendTextFile("F", "/nonexistent"); },
      [](auto& l) { l.SendFileAsHex("F", "/nonexistent"); },
      [&](auto& l) { l.SendStreamAsText("S", stream); },
      [](auto& l) { l.SendMemoryAsHex("M", nullptr, 4); },
  });
  // The unchanged position shows the stream was never read.
  EXPECT_EQ(stream.Position(), 0);
}

}  // namespace
}  // namespace quillmar
