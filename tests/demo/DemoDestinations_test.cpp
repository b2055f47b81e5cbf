// The manager's switch and the default destination's options, and what
// "Send Sample Messages" sends wherever they point.
#include "DemoFixture.h"

#include <QLineEdit>

#include <gmock/gmock.h>

namespace quillmar::demo::test {
namespace {

// The expected sample messages in send order; height, caption and bounds are read from the window
// at call time, and Literal escapes texts whose brackets or dots would otherwise act as pattern
// syntax, while the last row's ".*" accepts any RGB text.
std::vector<TRow> SampleRows(const TfrmMain& W) {
  const QRect frame = W.frameGeometry();
  return {{qmmSeparator, qmmText, ""},
          {qmmNote, qmmText, "Testing DestinationDetails"},
          {qmmWarning, qmmText, "FirstName field not specified"},
          {qmmError, qmmText, "Invalid file name"},
          {qmmEnterMethod, qmmText, "ProcessOrder"},
          {qmmType24, qmmText, "ProcessOrders needs to be finished"},
          {qmmType29, qmmText, "Start of Export process"},
          {qmmReminder, qmmText, Literal("Document TSample.Save method")},
          {qmmExitMethod, qmmText, "ProcessOrder"},
          {qmmInfo, qmmText, "Height = " + std::to_string(frame.height())},
          {qmmNote, qmmText, "Enabled = True"},
          {qmmInfo, qmmText, Literal("Caption = " + W.windowTitle().toStdString())},
          {qmmType26, qmmText, Literal("Upper Left = ( 0, 0 )")},
          {qmmType28, qmmText, Literal("Bounding Rectangle = " + BoundsText(W))},
          {qmmInfo, qmmText, "BorderStyle = bsSizeable"},
          {qmmInfo, qmmObject, "Main Form"},
          {qmmInfo, qmmColor, "Selected Color: clBtnFace = RGB.*"}};
}

// Click empties the fake first, so the 17 messages are this button's alone; the listed rows go
// through the Orders logger while the leading separator has no category.
TEST_F(DemoWindow, SampleMessagesGoOutWithTheOrdersCategoryWhereItSends) {
  const std::vector<TQuillmarMessage> sent = Click("btnSendSampleMessages");
  ExpectRows(sent, SampleRows(Window()));
  ASSERT_EQ(sent.size(), 17u);
  for (const std::size_t i : {4u, 5u, 6u, 7u, 8u, 11u, 13u}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].Category(), "Orders");
  }
  EXPECT_EQ(sent[0].Category(), "");
}

// With the manager switched off no page sends anything, and since AllFrames keeps registration
// frames, not even those go out; switching it back on restores sending and the plain caption.
TEST_F(DemoWindow, ManagerSwitchSilencesEveryPageAndNamesItInTheCaption) {
  Press("chkManagerEnabled");
  EXPECT_FALSE(QuillmarManager->Enabled());
  EXPECT_EQ(Window().windowTitle(), "Quillmar Message Generator (Quillmar Loggers Disabled)");
  Forget();
  for (const char* button : {"btnWelcome", "btnAdvanced", "btnObjects", "btnBitmaps", "btnWin32",
                             "btnCheckPoints", "btnDataSets", "btnXml", "btnCustomData",
                             "btnIncCounter", "btnWriteBounds", "btnSendSampleMessages"})
    Press(button);
  EXPECT_TRUE(AllFrames().empty());

  Press("chkManagerEnabled");
  EXPECT_TRUE(QuillmarManager->Enabled());
  EXPECT_EQ(Window().windowTitle(), "Quillmar Message Generator");
  EXPECT_EQ(Click("btnWelcome").size(), 12u);
}

// The path field is filled first because the file options build their Path from it plus /MsgGen;
// each option replaces the default destination, compared by its string form.
TEST_F(DemoWindow, OptionsSetTheDefaultDestination) {
  Find<QLineEdit>("edtFilePath")->setText("/var/tmp/qm");
  struct Case {
    const char* Name;
    const char* Option;
    const char* Destination;
  };
  const Case kCases[] = {
      {"LogFile", "optLogFile",
       "File[Path=/var/tmp/qm/MsgGen;MaxSize=256;LogByDate=true;LogByDateFormat=yyyymm]"},
      {"ViewerAndLogFile", "optViewerAndLogFile", "Viewer,File[Path=/var/tmp/qm/MsgGen]"},
      {"Remote", "optRemote",
       "TCP[Host=logserver.example.com;Port=3434;RemoteDestinationDetails=File[Path=$(Logs)/MsgGen.qlg]]"},
      {"Viewer", "optViewer", "Viewer"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    Press(c.Option);
    EXPECT_EQ(QuillmarManager->DefaultDestination().AsString(), c.Destination);
  }
}

// The first click gets both loggers registered with the old destination; after switching to
// LogFile only the second click's frames are kept.
TEST_F(DemoWindow, LogFileReregistersEveryLoggerBeforeItsFirstMessage) {
  Click("btnSendSampleMessages");
  Press("optLogFile");
  const std::string destination = QuillmarManager->DefaultDestination().AsString();
  Forget();
  Press("btnSendSampleMessages");
  const std::vector<TQuillmarMessage> frames = AllFrames();
  // Each logger's first frame after the change withdraws its old
  // registration and registers the new string, before any message of it.
  for (const std::string category : {"", "Orders"}) {
    SCOPED_TRACE("category \"" + category + "\"");
    std::vector<std::int32_t> types;
    std::string registered;
    for (const TQuillmarMessage& m : frames) {
      if (m.Category() != category) continue;
      types.push_back(m.MsgType());
      if (m.MsgType() == qmmRegisterDestination) registered = m.MsgText();
    }
    // Each category needs at least the two registration frames and one message, registers exactly
    // once, and with the new destination's string.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0], qmmUnregisterDestination);
    EXPECT_EQ(types[1], qmmRegisterDestination);
    EXPECT_EQ(registered, destination);
    EXPECT_EQ(std::count(types.begin(), types.end(), qmmRegisterDestination), 1);
  }
  // Registration frames aside, the messages are the same as before the switch.
  ExpectRows(Sent(), SampleRows(Window()));
}

}  // namespace
}  // namespace quillmar::demo::test
