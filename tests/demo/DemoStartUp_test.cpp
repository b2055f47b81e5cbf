// The window as it opens: its frame, pages, data and loggers, and that
// opening it sends nothing.
#include "DemoFixture.h"

#include <quillmar/dbtools/QuillmarDBTools.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>

#include <gmock/gmock.h>

namespace quillmar::demo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Nothing may be sent while the window opens, so AllFrames stays empty. The first customer record
// is RecNo 1, since numbering starts at 1.
TEST_F(DemoWindow, OpensAtTheTopLeftWithTheWelcomePageAndSendsNothing) {
  EXPECT_EQ(Window().windowTitle(), "Quillmar Message Generator VCL");
  EXPECT_EQ(Window().pos(), QPoint(0, 0));
  EXPECT_EQ(Window().size(), QSize(708, 342));
  EXPECT_EQ(Window().font().pixelSize(), 11);
  EXPECT_EQ(Window().Pages().currentWidget()->objectName(), "tabWelcome");
  EXPECT_EQ(Window().Pages().TabSize(), QSize(50, 24));
  // Tab 1's real rectangle is checked as well as TabSize, so the configured size is known to reach
  // the tab bar.
  EXPECT_EQ(Window().Pages().tabBar()->tabRect(1).size(), QSize(50, 24));
  EXPECT_EQ(Window().Player().LastName, "Whitlock");
  EXPECT_EQ(Window().Customers().RecNo(), 1);
  EXPECT_TRUE(AllFrames().empty());
}

TEST_F(DemoWindow, HasTheTwelvePagesInOrderWithTitlesImagesAndDescriptions) {
  struct Case {
    const char* Name;
    const char* Title;
    int Image;
    const char* DescriptionStart;
  };
  const Case kCases[] = {
      {"tabWelcome", "Welcome to Quillmar", -1, "Welcome to the Quillmar message generator."},
      {"tabAdvanced", "Advanced Data Types", 27, "Lists, colours and files"},
      {"tabObjects", "Objects & Components", 2, "Objects & components"},
      {"tabBitmaps", "Bitmaps/Images", 6, "Bitmaps and images"},
      {"tabWin32", "Win32", 9, "System reports"},
      {"tabCheckPoints", "Check Points", 22, "Check points"},
      {"tabDataSets", "DataSets and Records", 8, "Data sets and records"},
      {"tabCustomInspectors2", "XML", 10, "XML"},
      {"tabCustomData", "Custom Data", 12, "Custom data"},
      {"tabMethodTracing", "Method Tracing & Categories", 18, "Method tracing & categories"},
      {"tabScratchPad", "Scratch Pad", 23, "The scratch pad"},
      {"tabDestinations", "QuillmarManager & Destinations", 17, "The manager and destinations"},
  };
  TPageControl& pages = Window().Pages();
  // The count is asserted before the loop because kCases has twelve entries, and each index reads
  // kCases[i].
  ASSERT_EQ(pages.count(), 12);
  for (int i = 0; i < pages.count(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.Name);
    QWidget* page = pages.widget(i);
    EXPECT_EQ(page->objectName(), c.Name);
    // Tabs carry no text and no tool tip; only their images identify them.
    EXPECT_TRUE(pages.tabText(i).isEmpty());
    EXPECT_TRUE(pages.tabToolTip(i).isEmpty());
    EXPECT_EQ(pages.ImageIndexes()[i], c.Image);
    EXPECT_EQ(pages.tabIcon(i).isNull(), c.Image < 0);
    // mid(3) drops the "tab" prefix. For example, "tabCustomInspectors2" becomes
    // "CustomInspectors2", which names "lblCustomInspectors2" and "rtfCustomInspectors2".
    const QString area = page->objectName().mid(3);
    auto* title = page->findChild<QLabel*>("lbl" + area);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), c.Title);
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->height(), 19);
    auto* description = page->findChild<QTextEdit*>("rtf" + area);
    ASSERT_NE(description, nullptr);
    EXPECT_THAT(description->toPlainText().toStdString(), StartsWith(c.DescriptionStart));
  }
}

TEST_F(DemoWindow, DescriptionsKeepTheirFormatting) {
  QTextEdit* welcome = Find<QTextEdit>("rtfWelcome");
  QTextCursor cursor(welcome->document());
  // A cursor's char format is that of the character before it. The cursor is moved one step so the
  // format of the first character is read.
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0, 64, 160));
  EXPECT_GT(welcome->document()->blockCount(), 5);
}

TEST_F(DemoWindow, ListsMemoAndStatusBarHoldTheSamples) {
  for (const char* name : {"lstSongTitles", "lstSongs"}) {
    SCOPED_TRACE(name);
    QListWidget* list = Find<QListWidget>(name);
    ASSERT_EQ(list->count(), 27);
    EXPECT_EQ(list->item(8)->text(), "Hysteria");
    // Strict less-than on each neighbouring pair means the list is sorted with no duplicate
    // titles.
    for (int i = 1; i < list->count(); ++i)
      EXPECT_LT(list->item(i - 1)->text(), list->item(i)->text());
  }
  const QStringList xml = Find<QPlainTextEdit>("edtXmlData")->toPlainText().split('\n');
  ASSERT_EQ(xml.size(), 27);
  EXPECT_EQ(xml.front(), R"(<?xml version="1.0"?>)");
  EXPECT_EQ(xml[1], "<employees>");
  EXPECT_EQ(xml[2], "  <employee>");
  EXPECT_EQ(xml[3], "    <name>Henry Tallis</name>");
  // The trailing space in this XML line is kept in the memo.
  EXPECT_EQ(xml[9], "    <name>Miles Okafor</name> ");
  EXPECT_EQ(xml[24], "    <region>Washington D.C.</region>");
  EXPECT_EQ(xml.back(), "</employees>");

  QStringList panels;
  // Panel order follows findChildren, so ElementsAre checks both the texts and their order.
  for (QLabel* label : Find<QStatusBar>("sbrEditor")->findChildren<QLabel*>())
    panels << label->text() + "/" + QString::number(label->width());
  EXPECT_THAT(panels, ElementsAre("Line: 30/75", "Col: 1/75", "Insert/50", "Modified/60",
                                  "Printing Complete/50"));
}

TEST_F(DemoWindow, DestinationsPageStartsOnTheViewerWithItsBoxesFilled) {
  EXPECT_TRUE(Find<QAbstractButton>("chkManagerEnabled")->isChecked());
  EXPECT_TRUE(Find<QAbstractButton>("optViewer")->isChecked());
  // In widget text, "&&" stands for a single literal ampersand rather than a mnemonic marker.
  EXPECT_EQ(Find<QAbstractButton>("optViewerAndLogFile")->text(), "Viewer && Log File");
  EXPECT_EQ(Find<QLineEdit>("edtFilePath")->text(), "$(MyDocs)/My Quillmar Files/Logs");
  EXPECT_EQ(Find<QLineEdit>("edtFileName")->text(), "MsgGen");
  EXPECT_EQ(Find<QLineEdit>("edtHost")->text(), "logserver.example.com");
}

TEST_F(DemoWindow, MissingOrMalformedFilesLeaveNoticesAndTheWindowOpens) {
  quillmar::test::TempFolder folder;
  folder.Write("Welcome.rtf", "Plain text, not RTF");
  folder.Write("Advanced.rtf", "{\\rtf1 {\\b unclosed");
  const QString saved = QDir::currentPath();
  // The window reads its files when it is created, so the working folder is switched only around
  // constructing "bare" and restored right after. Other tests keep the data folder.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.Path())));
  TfrmMain bare;
  QDir::setCurrent(saved);
  const auto text = [&](const char* Name) {
    return bare.findChild<QTextEdit*>(Name)->toPlainText().toStdString();
  };
  // Each failure is shown in place of the description. The RTF reader's own error text is given in
  // parentheses, and for a missing file it is the system's error text.
  EXPECT_EQ(text("rtfWelcome"),
            "No description: Welcome.rtf is not a valid RTF document (not an RTF document).");
  EXPECT_EQ(text("rtfAdvanced"), "No description: Advanced.rtf is not a valid RTF document "
                                 "(document ends inside 2 open group(s)).");
  EXPECT_EQ(text("rtfWin32"),
            "No description: Win32.rtf could not be read (No such file or directory).");
  EXPECT_EQ(bare.findChild<QListWidget*>("lstSongs")->count(), 0);
  EXPECT_TRUE(bare.findChild<QPlainTextEdit*>("edtXmlData")->toPlainText().isEmpty());
  EXPECT_EQ(bare.Customers().RecordCount(), 0);
  EXPECT_FALSE(bare.findChild<QWidget*>("grdCustomers")->isEnabled());
  // Even with no data loaded, every page is still built.
  EXPECT_EQ(bare.Pages().count(), 12);
}

TEST_F(DemoWindow, CategoryLoggersCarryTheirCategoryAndColours) {
  Window().Calculator().SendNote("from the calculator");
  Window().Orders().SendNote("from orders");
  const std::vector<TQuillmarMessage> sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Category(), "Calculator");
  // Colours are compared as raw 32-bit values, so the test does not depend on how TColor prints.
  EXPECT_EQ(static_cast<std::uint32_t>(sent[0].CategoryColor()), 0x00FFDCDCu);
  EXPECT_EQ(static_cast<std::uint32_t>(sent[0].CategoryFontColor()), 0x005A1E1Eu);
  EXPECT_EQ(sent[1].Category(), "Orders");
  EXPECT_EQ(static_cast<std::uint32_t>(sent[1].CategoryColor()), 0x00DCFFDCu);
  EXPECT_EQ(static_cast<std::uint32_t>(sent[1].CategoryFontColor()), 0x00000000u);
}

}  // namespace
}  // namespace quillmar::demo::test
