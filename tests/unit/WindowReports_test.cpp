// The window report from a window-info source with fixed windows.
#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/WindowInfo.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillmar {
namespace {

using ::testing::ElementsAreArray;
using test::ReportLines;

// The window the fake source returns. nullopt makes the source answer as if the handle were
// unknown.
std::optional<TWindowInfo> gWindow;
// The last handle the source was asked for, so a test can check that the logger passes its handle
// through unchanged.
std::uint32_t gAsked = 0;

std::optional<TWindowInfo> FixedWindow(std::uint32_t Wnd) {
  gAsked = Wnd;
  return gWindow;
}

class WindowReports : public test::SendFixture {
 protected:
  // The source is global state. The fixture installs it for each test, and the destructor clears
  // it so later tests see no source.
  WindowReports() { SetWindowInfoSource(FixedWindow); }
  ~WindowReports() override { SetWindowInfoSource(nullptr); }
};

// These extended-style names have value zero in the Windows headers, so every report lists them
// whatever ExStyle holds.
const std::vector<std::string> kAlwaysEx = {"WS_EX_LEFT", "WS_EX_LTRREADING",
                                            "WS_EX_RIGHTSCROLLBAR"};

TEST_F(WindowReports, StyleNames) {
  struct Case {
    const char* Name;
    std::uint32_t Style, ExStyle;
    std::vector<std::string> Styles, ExStyles;
  };
  // Expected names are compared in order and with repeats. WS_TABSTOP shares its bit with
  // WS_MAXIMIZEBOX, and WS_GROUP shares its bit with WS_MINIMIZEBOX, so both names of a shared bit
  // appear.
  const Case kCases[] = {
      {"top-level overlapped window", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0,
       {"WS_OVERLAPPEDWINDOW", "WS_BORDER", "WS_VISIBLE", "WS_CLIPCHILDREN", "WS_CAPTION", "WS_BORDER",
        "WS_DLGFRAME", "WS_SYSMENU", "WS_THICKFRAME", "WS_GROUP", "WS_TABSTOP", "WS_MINIMIZEBOX",
        "WS_MAXIMIZEBOX"},
       kAlwaysEx},
      {"child control with tab stop", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
       {"WS_OVERLAPPED", "WS_MAXIMIZEBOX", "WS_CHILD", "WS_VISIBLE", "WS_TABSTOP",
        "WS_MAXIMIZEBOX"},
       kAlwaysEx},
      {"popup window", WS_POPUPWINDOW, WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
       {"WS_OVERLAPPED", "WS_POPUPWINDOW", "WS_BORDER", "WS_SYSMENU"},
       {"WS_EX_LEFT", "WS_EX_LTRREADING", "WS_EX_RIGHTSCROLLBAR", "WS_EX_TOOLWINDOW",
        "WS_EX_TOPMOST"}},
      {"disabled popup window", WS_POPUP | WS_BORDER | WS_SYSMENU | WS_DISABLED,
       WS_EX_PALETTEWINDOW,
       {"WS_OVERLAPPED", "WS_POPUPWINDOW", "WS_DISABLED", "WS_BORDER", "WS_SYSMENU"},
       {"WS_EX_LEFT", "WS_EX_LTRREADING", "WS_EX_PALETTEWINDOW", "WS_EX_RIGHTSCROLLBAR",
        "WS_EX_TOOLWINDOW", "WS_EX_TOPMOST", "WS_EX_WINDOWEDGE"}},
      {"system menu alone", WS_SYSMENU, 0, {"WS_OVERLAPPED", "WS_SYSMENU", "WS_SYSMENU"},
       kAlwaysEx},
      {"caption and system menu", WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME,
       {"WS_OVERLAPPED", "WS_CAPTION", "WS_BORDER", "WS_SYSMENU", "WS_CAPTION", "WS_BORDER",
        "WS_DLGFRAME", "WS_SYSMENU"},
       {"WS_EX_DLGMODALFRAME", "WS_EX_LEFT", "WS_EX_LTRREADING", "WS_EX_RIGHTSCROLLBAR"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // The rect {10, 20, 110, 70} is left, top, right, bottom, giving Width = 110 - 10 = 100 and
    // Height = 70 - 20 = 50.
    gWindow = TWindowInfo{"Main", {10, 20, 110, 70}, "MainForm", -5, c.Style, c.ExStyle};
    Forget();
    Logger().SendWindowHandle(qmmNote, "Form", 0x4A00007);
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(gAsked, 0x4A00007u);
    EXPECT_EQ(m.MsgType(), qmmNote);
    EXPECT_EQ(m.MsgContent(), qmmWindowHandle);
    EXPECT_EQ(m.MsgText(), "Form");
    EXPECT_EQ(m.TypeName(), "Window Handle");
    std::vector<std::string> want = {"Caption = Main", "Top = 20", "Left = 10", "Width = 100",
                                     "Height = 50", "", "Class Name = MainForm",
                                     "User Data = -5", "", "Styles:"};
    want.insert(want.end(), c.Styles.begin(), c.Styles.end());
    want.insert(want.end(), {"", "ExStyles:"});
    want.insert(want.end(), c.ExStyles.begin(), c.ExStyles.end());
    EXPECT_THAT(ReportLines(m.Details()), ElementsAreArray(want));
  }
}

TEST_F(WindowReports, LongTextsAreClippedAt254Characters) {
  // Clipping counts characters, not bytes. 253 'k' plus two two-byte "é" is 255 characters, which
  // is cut to 254: 253 'k' and one whole "é", 255 bytes in all.
  gWindow = TWindowInfo{std::string(300, 'c'), {}, std::string(253, 'k') + "\xC3\xA9\xC3\xA9", 0, 0, 0};
  Logger().SendWindowHandle("W", 1);
  const auto lines = ReportLines(Sent().Details());
  EXPECT_EQ(lines[0], "Caption = " + std::string(254, 'c'));
  EXPECT_EQ(lines[6], "Class Name = " + std::string(253, 'k') + "\xC3\xA9");
}

TEST_F(WindowReports, NoWindowIsAnError) {
  struct Case {
    const char* Name;
    bool Source;
    std::uint32_t Wnd;
  };
  // Handle 0, a handle the source does not know, and no installed source all lead to the same
  // error.
  const Case kCases[] = {{"handle 0", true, 0}, {"unknown handle", true, 99}, {"no source", false, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    gWindow = std::nullopt;
    SetWindowInfoSource(c.Source ? FixedWindow : nullptr);
    // The error goes out as qmmError with text content, even though the call asked for qmmWarning.
    ExpectMessage([&](auto& l) { l.SendWindowHandle(qmmWarning, "Gone", c.Wnd); }, qmmError,
                  qmmText, "SendWindowHandle Error: Not a valid HWND (Gone)");
  }
}

TEST_F(WindowReports, DisabledSendsNothing) {
  gWindow = TWindowInfo{};
  // Both overloads are checked. The second passes handle 0, which would otherwise send an error
  // message.
  ExpectNothingSentWhileDisabled({
      [](auto& l) { l.SendWindowHandle("W", 1); },
      [](auto& l) { l.SendWindowHandle(qmmError, "W", 0); },
  });
}

}  // namespace
}  // namespace quillmar
