// What each page's buttons send, message by message.
#include "DemoFixture.h"

#include <QColorDialog>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <gmock/gmock.h>

namespace quillmar::demo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The window's frame height is read before the click, since the Height row must show the value the
// window had when the button was pressed. The third column of each row is matched as a pattern:
// Literal escapes the parentheses and dots in fixed texts, while the start-time row keeps digit
// classes because the clock and locale decide the exact value.
TEST_F(DemoWindow, WelcomeSendsTheEverydayMessages) {
  const QRect frame = Window().frameGeometry();
  ExpectRows(Click("btnWelcome"),
             {{qmmInfo, qmmText, "Welcome to Quillmar"},
              {qmmSeparator, qmmText, ""},
              {qmmNote, qmmText, "Start of Quillmar Demo"},
              {qmmWarning, qmmText, "FirstName field not specified"},
              {qmmError, qmmText, "Invalid file name"},
              {qmmReminder, qmmText, Literal("Document Sample.Save method")},
              {qmmSeparator, qmmText, ""},
              {qmmInfo, qmmText, "Height = " + std::to_string(frame.height())},
              {qmmNote, qmmText, "Enabled = True"},
              {qmmType27, qmmText, Literal("Upper Left = ( 0, 0 )")},
              {qmmType28, qmmText, Literal("Bounding Rectangle = " + BoundsText(Window()))},
              {qmmInfo, qmmText, R"(Demo Start Time = \d+/\d+/\d{4} \d+:\d\d:\d\d [AP]M)"}});
}

// The sends are checked twice: first type and title through ExpectRows, then a few payloads
// through the vector's indexes.
TEST_F(DemoWindow, AdvancedSendsListsColourAndFiles) {
  const std::vector<TQuillmarMessage> sent = Click("btnAdvanced");
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmStrings, "Song Titles"},
                    {qmmInfo, qmmStrings, "System Fonts"},
                    {qmmInfo, qmmColor, Literal("Panel Color: clBtnFace = RGB") + ".*"},
                    {qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmTextFile, "Sample INI File"},
                    {qmmInfo, qmmStream, "Sample Binary File"}});
  // The size is asserted before sent[1], sent[5] and sent[6] are read, so a short result stops the
  // test instead of indexing past the end.
  ASSERT_EQ(sent.size(), 7u);
  // List items are joined with CRLF, so the first two song titles appear as the start of the
  // details.
  EXPECT_THAT(sent[1].Details(), StartsWith("Amber Skyline\r\nBlue Tin Roof\r\n"));
  EXPECT_THAT(sent[5].Details(), HasSubstr("RemoteHost=logserver.example.com\r\n"));
  // A BMP file starts with "BM".
  EXPECT_THAT(sent[6].Details(), StartsWith("00000000: 42 4D"));
}

// The colour dialog is modal, so the click blocks until the dialog closes. A zero-delay single
// shot queued before the click runs inside the dialog's own event loop. It checks that the dialog
// opens on the panel's current colour, then picks a new colour and accepts.
TEST_F(DemoWindow, ColourPanelTakesTheDialogsColour) {
  QTimer::singleShot(0, [this] {
    auto* dialog = Find<QColorDialog>("dlgColor");
    EXPECT_EQ(dialog->currentColor(), Find<QLabel>("pnlColor")->palette().color(QPalette::Window));
    dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
    dialog->accept();
  });
  QTest::mouseClick(Find<QLabel>("pnlColor"), Qt::LeftButton);
  EXPECT_EQ(Find<QLabel>("pnlColor")->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
  const std::vector<TQuillmarMessage> sent = Click("btnAdvanced");
  ASSERT_EQ(sent.size(), 7u);
  // Worked value: 0x12, 0x34 and 0x56 are 18, 52 and 86. The colour is written with blue in the
  // high byte, so $00563412 reads as blue 56, green 34, red 12, matching RGB( 18, 52, 86 ).
  EXPECT_EQ(sent[3].MsgText(), "Panel Color: $00563412 = RGB( 18, 52, 86 )");
}

// Both Main Form rows send the window itself. The second row is a modified copy.
TEST_F(DemoWindow, ObjectsSendsTheWindowItsPagesAndTheStatusBar) {
  const std::vector<TQuillmarMessage> sent = Click("btnObjects");
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmObject, "Main Form"},
                    {qmmInfo, qmmObject, Literal("Main Form (Modified)")},
                    {qmmInfo, qmmObject, "tabAdvanced"},
                    {qmmInfo, qmmObject, "tabObjects"},
                    {qmmInfo, qmmCollection, "Status Panels"},
                    {qmmInfo, qmmComponentAsText, "sbrEditor"}});
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_THAT(sent[2].Details(), HasSubstr("Color=clNavy\r\n"));
  EXPECT_THAT(sent[1].Details(), Not(HasSubstr("Color=clNavy")));
  EXPECT_NE(Window().Color(), QColor(0, 0, 0x80));
  // Index 2 is the Insert panel. Each status panel is sent as its index, its text, and its
  // properties joined by semicolons.
  EXPECT_THAT(sent[5].Details(), HasSubstr("2 - Insert|Alignment=taCenter;Text=Insert;Width=50"));
  EXPECT_THAT(sent[6].Details(), HasSubstr("sbrEditor: QStatusBar"));
}

// The desktop screenshot cannot be taken on the offscreen platform. It therefore arrives as an
// error row with text content instead of a fourth image, and the total is 5 sends, not 6.
TEST_F(DemoWindow, BitmapsSendsPhotoIconAndScreenshots) {
  const std::vector<TQuillmarMessage> sent = Click("btnBitmaps");
  // The offscreen platform has no desktop window to grab.
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmImage, "Family Photo"},
                    {qmmInfo, qmmImage, "Application Icon"},
                    {qmmInfo, qmmImage, "Window"},
                    {qmmError, qmmText, Literal("SendScreenShot Error: Not a valid HWND (Desktop)")}});
  ASSERT_EQ(sent.size(), 5u);
  // Image details are hex text. The photo and the window grab start with the same header, so both
  // are checked the same way.
  EXPECT_THAT(sent[1].Details(), StartsWith("89504E470D0A1A0A"));
  EXPECT_THAT(sent[3].Details(), StartsWith("89504E470D0A1A0A"));
}

// The click first writes the user key, then sends the reports. FWrites shows exactly one write,
// aimed at the configured host.
TEST_F(DemoWindow, Win32WritesTheUserKeyThenReportsSystemAndKeys) {
  const std::vector<TQuillmarMessage> sent = Click("btnWin32");
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmSystemInfo, "System Information"},
                    {qmmInfo, qmmVersionInfo, "Version Information: .*"},
                    {qmmInfo, qmmRegistry, Literal("HKEY_CURRENT_USER\\com\\korvo\\quillmar\\msggen")},
                    {qmmInfo, qmmRegistry, Literal("HKEY_LOCAL_MACHINE\\com\\korvo\\quillmar\\folders")},
                    {qmmInfo, qmmMemoryStatus, "Memory Status"},
                    {qmmInfo, qmmWindowHandle, "Main Form Window"}});
  ASSERT_EQ(sent.size(), 7u);
  ASSERT_EQ(FWrites.size(), 1u);
  EXPECT_EQ(FWrites[0].Host, "logserver.example.com");
  EXPECT_THAT(sent[3].Details(), HasSubstr("[com\\korvo\\quillmar\\msggen\\window]\r\n"));
  // Only the prefix is fixed because the window height is written in hex, and its digits depend on
  // the window's size.
  EXPECT_THAT(sent[3].Details(), HasSubstr("height = 0x" ));
  EXPECT_THAT(sent[3].Details(), HasSubstr("host      = logserver.example.com\r\n"));
  // The folder is reported with $(MyDocs) left unexpanded, exactly as stored.
  EXPECT_THAT(sent[4].Details(), HasSubstr("Logs       = $(MyDocs)/My Quillmar Files/Logs\r\n"));
  EXPECT_THAT(sent[6].Details(), HasSubstr("Caption = Quillmar Message Generator VCL\r\n"));
}

// The checkpoint loop stops at "Hysteria", the ninth title (index 8). So 27 titles give 9
// checkpoints, after a separator and a count row.
TEST_F(DemoWindow, CheckPointsStopAtHysteria) {
  const std::vector<TQuillmarMessage> sent = Click("btnCheckPoints");
  std::vector<TRow> rows = {{qmmSeparator, qmmText, ""}, {qmmInfo, qmmText, "Items.Count = 27"}};
  for (int i = 1; i <= 9; ++i)
    rows.push_back({qmmCheckPoint, qmmText, "QMMsgGenVcl: Check Point #" + std::to_string(i)});
  ExpectRows(sent, rows);

  // Without the song, one checkpoint per title, numbered from 1 again.
  delete Find<QListWidget>("lstSongs")->takeItem(8);
  const std::vector<TQuillmarMessage> all = Click("btnCheckPoints");
  // Each of the 26 remaining titles gets a checkpoint, plus the separator and the count row: 2 +
  // 26 = 28. The last number, 26, shows that numbering starts from 1 again on each click.
  ASSERT_EQ(all.size(), 2u + 26u);
  EXPECT_EQ(all[1].MsgText(), "Items.Count = 26");
  EXPECT_EQ(all.back().MsgText(), "QMMsgGenVcl: Check Point #26");
}

TEST_F(DemoWindow, XmlSendsTheFilesBothWaysAndTheMemo) {
  const std::vector<TQuillmarMessage> sent = Click("btnXml");
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmNote, qmmText, "Using SendTextFile to capture Xml"},
                    {qmmInfo, qmmTextFile, "Recipes"},
                    {qmmInfo, qmmTextFile, "Purchase Orders"},
                    {qmmNote, qmmText, "Using SendXmlFile and SendXmlData"},
                    {qmmInfo, qmmXml, "Recipes"},
                    {qmmInfo, qmmXml, "Purchase Orders"},
                    {qmmInfo, qmmXml, "Employees"}});
  ASSERT_EQ(sent.size(), 8u);
  // The memo's line feeds become CRLF, and one CRLF follows the last line. For example, "a\nb" is
  // sent as "a\r\nb\r\n".
  EXPECT_EQ(sent[7].Details(),
            (Find<QPlainTextEdit>("edtXmlData")->toPlainText().replace("\n", "\r\n") + "\r\n")
                .toStdString());
  // Recipes sent as a plain text file (index 2) and as XML (index 5) carry the same details.
  EXPECT_EQ(sent[2].Details(), sent[5].Details());
}

TEST_F(DemoWindow, CustomDataSendsTheWindowsTreesAndThePlayer) {
  const std::vector<TQuillmarMessage> sent = Click("btnCustomData");
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmHierarchy, "frmMain Controls"},
                    {qmmInfo, qmmHierarchy, "frmMain Components"},
                    {qmmInfo, qmmStockText, "Baseball Player: Whitlock"},
                    {qmmInfo, qmmStockProperties, "Baseball Player: Whitlock"}});
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_THAT(sent[1].Details(), HasSubstr("btnCustomData: QPushButton"));
  EXPECT_THAT(sent[3].Details(), HasSubstr("Salary: $2,400,000.00\r\n"));
  // The formatter button sends nothing at all, so its result is empty.
  EXPECT_TRUE(Click("btnShowFormatter").empty());
}

TEST_F(DemoWindow, DataSetsSendsTheSelectedCustomerAndTheTable) {
  auto* grid = Find<QTableView>("grdCustomers");
  // At least three rows are needed because row index 2 is selected below. The grid's row count
  // must equal the data set's record count.
  ASSERT_GE(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->model()->rowCount(), Window().Customers().RecordCount());
  // Selecting a cell in row 2 moves the current record, so the Current Customer send describes
  // that row.
  grid->setCurrentIndex(grid->model()->index(2, 1));
  const std::vector<TQuillmarMessage> sent = Click("btnDataSets");
  ExpectRows(sent, {{qmmSeparator, qmmText, ""},
                    {qmmInfo, qmmStockProperties, "Current Customer"},
                    {qmmInfo, qmmTable, "All Customers"}});
  ASSERT_EQ(sent.size(), 3u);
  const std::string third = grid->model()->index(2, 1).data().toString().toStdString();
  EXPECT_THAT(sent[1].Details(), HasSubstr("Company=" + third + "\r\n"));
  // The table details hold one line ending per row plus one more. For example, 3 rows give 4 '\n'
  // characters.
  EXPECT_EQ(std::count(sent[2].Details().begin(), sent[2].Details().end(), '\n'),
            1 + grid->model()->rowCount());
}

TEST_F(DemoWindow, CalculatorTracesThroughTheWindowsCalculatorLogger) {
  // Press clicks keys without collecting. Only the "=" click's messages are returned and checked.
  for (const char* button : {"btn1", "btn2", "btnAdd", "btn7"}) Press(button);
  const std::vector<TQuillmarMessage> sent = Click("btnEquals");
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front().MsgType(), qmmEnterMethod);
  EXPECT_EQ(sent.front().MsgText(), "TfrmMain( frmMain ).btnEqualsClick");
  EXPECT_EQ(sent.front().Category(), "Calculator");
  // 12 + 7 is evaluated, and the result 19 replaces the formula text.
  EXPECT_EQ(Find<QLineEdit>("edtFormula")->text(), "19");
}

TEST_F(DemoWindow, ScratchPadWritesCounterBoundsMouseAndTrackBar) {
  std::vector<TQuillmarMessage> sent;
  // Each click sends one scratch-pad row with the counter's new value, so three clicks give 1, 2
  // and 3.
  for (int i = 0; i < 3; ++i)
    for (const TQuillmarMessage& m : Click("btnIncCounter")) sent.push_back(m);
  ExpectRows(sent, {{qmmScratchPad, qmmText, "Counter@Count = 1"},
                    {qmmScratchPad, qmmText, "Counter@Count = 2"},
                    {qmmScratchPad, qmmText, "Counter@Count = 3"}});
  ExpectRows(Click("btnWriteBounds"),
             {{qmmScratchPad, qmmText, Literal("BoundsRect@" + BoundsText(Window()))}});
  // Forget drops what was sent so far, so Sent() below returns only what the mouse move and slider
  // changes produce.
  Forget();

  auto* label = Find<QLabel>("lblMouseCursor");
  // The position (12, 7) is local to the label. The global point is derived from it so that the
  // event is consistent.
  QMouseEvent move(QEvent::MouseMove, QPointF(12, 7), label->mapToGlobal(QPointF(12, 7)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(label, &move);
  Find<QSlider>("trkSample")->setValue(30);
  // One page step moves the slider from 30 to 40. Each value change writes a Position row, so both
  // 30 and 40 appear.
  Find<QSlider>("trkSample")->triggerAction(QSlider::SliderPageStepAdd);
  ExpectRows(Sent(), {{qmmScratchPad, qmmText, Literal("Mouse Cursor@( 12, 7 )")},
                      {qmmScratchPad, qmmText, "Position@30"},
                      {qmmScratchPad, qmmText, "Position@40"}});
}

}  // namespace
}  // namespace quillmar::demo::test
