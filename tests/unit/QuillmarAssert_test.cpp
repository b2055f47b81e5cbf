// The library's assertion hook.
#include <quillmar/rtl/Assert.h>
#include <quillmar/rtl/Exceptions.h>

#include <gtest/gtest.h>

#include <string>

namespace quillmar {
namespace {

// Holds what the last call to Recording saw, plus a running count of calls. It is global because
// the handler is a plain function pointer with no context.
struct TSeen {
  std::string Message, FileName;
  int Line = 0;
  const void* Address = nullptr;
  int Calls = 0;
};
TSeen gSeen;

void Recording(std::string_view Message, std::string_view FileName, int LineNumber,
               const void* Address) {
  // Every field is replaced except Calls, which carries the old count forward plus one.
  gSeen = {std::string(Message), std::string(FileName), LineNumber, Address, gSeen.Calls + 1};
}

TEST(AssertHook, TheDefaultRaisesWithFileAndLine) {
  // The assertion sits two lines below, and the expected message must end with that line number.
  const int line = __LINE__ + 2;
  try {
    QUILLMAR_ASSERT(1 + 1 == 3, "sum is off");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "sum is off (" __FILE__ ", line " + std::to_string(line) + ")");
  }
  try {
    // An empty message is replaced by Assertion failed, still followed by the file and line.
    QUILLMAR_ASSERT(false, "");
    FAIL() << "no exception";
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(e.Message().starts_with("Assertion failed (" __FILE__ ", line ")) << e.Message();
  }
}

TEST(AssertHook, AnInstalledHandlerGetsTheAssertionAndMayLetItContinue) {
  const TQuillmarAssertHandler previous = SetAssertHandler(&Recording);
  EXPECT_EQ(previous, &DefaultAssertHandler);
  QUILLMAR_ASSERT(true, "never");
  EXPECT_EQ(gSeen.Calls, 0);
  const int line = __LINE__ + 1;
  // Recording returns normally, so execution carries on past the failed assertion.
  QUILLMAR_ASSERT(false, "continues");
  EXPECT_EQ(gSeen.Calls, 1);
  EXPECT_EQ(gSeen.Message, "continues");
  EXPECT_EQ(gSeen.FileName, __FILE__);
  EXPECT_EQ(gSeen.Line, line);
  EXPECT_NE(gSeen.Address, nullptr);

  EXPECT_EQ(SetAssertHandler(nullptr), &Recording);
  // Installing nullptr restores DefaultAssertHandler, which raises again.
  EXPECT_EQ(GetAssertHandler(), &DefaultAssertHandler);
  EXPECT_THROW(QUILLMAR_ASSERT(false, "raises again"), EAssertionFailed);
}

}  // namespace
}  // namespace quillmar
