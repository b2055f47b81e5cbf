// The viewer's window, offscreen: each kind of message shows in the pane
// its content calls for, hostile details say they cannot be shown, and the
// shown messages save to a JSON-lines file the viewer reads back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>

#include "DetailsPane.h"
#include "MainWindow.h"
#include "ViewerMessages.h"

namespace quillmar::viewer {
namespace {

using test::Msg;

// Gives the first shown row whose stored text equals Text, or -1 if none does. Rows hidden by a
// filter or a fold are never found.
int RowOf(TMainWindow& W, std::string_view Text) {
  for (int r = 0; r < W.Model().rowCount(); ++r) {
    if (W.Model().Store().At(W.Model().StoreIndex(r)).Text() == Text) return r;
  }
  return -1;
}

TEST(ViewerWindowTest, EachKindOfMessageShowsInItsOwnForm) {
  TMainWindow w;
  // One window receives the sample batch. Each case selects a row and checks the caption and the
  // page shown.
  w.Deliver(test::OneOfEachKind());
  enum class Page { Text, Table, Tree, Picture, Swatch };
  struct Case {
    const char* Name;
    const char* Row;
    Page Shown;
    const char* Caption;
  };
  const Case kCases[] = {
      {"object", "Button1", Page::Table, "Properties"},
      {"table", "Memory Manager Status", Page::Table, "Table"},
      {"hierarchy", "Controls", Page::Tree, "Tree"},
      {"hex dump", "Stream", Page::Table, "Hex dump"},
      {"image", "Picture", Page::Picture, "PNG image, 32 x 32"},
      {"xml", "Employees", Page::Tree, "XML"},
      {"colour", "Fill: clRed = RGB( 255, 0, 0 )", Page::Swatch, "Colour"},
      {"strings", "Items", Page::Table, "Lines"},
      {"component text", "Button1 as text", Page::Text, "Text"},
      {"custom code", "Player", Page::Text, "(code 1001)"},
      {"no details", "Hello from the demo", Page::Text, "No details"},
  };
  TDetailsPane& pane = w.Details();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    const int row = RowOf(w, c.Row);
    ASSERT_GE(row, 0);
    w.SelectRow(row);
    EXPECT_TRUE(pane.Caption().contains(QString::fromLatin1(c.Caption))) << pane.Caption().toStdString();
    // The pages are listed in the order of the Page enum, so the enum value indexes this array.
    // The picture page is the picture label's grandparent and the swatch page is the swatch's
    // parent.
    QWidget* const pages[] = {pane.TextView(), pane.Table(), pane.Tree(),
                              pane.Picture()->parentWidget()->parentWidget(), pane.Swatch()->parentWidget()};
    EXPECT_EQ(pane.Current(), pages[static_cast<int>(c.Shown)]);
  }
  w.SelectRow(RowOf(w, "Button1"));
  ASSERT_EQ(pane.Table()->rowCount(), 3);
  // The object details "Name=Button1", "Caption=OK" and "Left=8" become three property rows, and
  // row 1's value is "OK".
  EXPECT_EQ(pane.Table()->item(1, 1)->text(), "OK");
  w.SelectRow(RowOf(w, "Picture"));
  const QImage picture = pane.Picture()->pixmap().toImage();
  // The sample picture is 32 by 32, red on top and blue below, so (5, 5) is red and (5, 25) is
  // blue.
  EXPECT_EQ(picture.pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(picture.pixelColor(5, 25), QColor(0, 0, 255));
  w.SelectRow(RowOf(w, "Fill: clRed = RGB( 255, 0, 0 )"));
  EXPECT_EQ(pane.Swatch()->palette().color(QPalette::Window), QColor(255, 0, 0));
  // The scratch pad and the watches got theirs; the list did not.
  EXPECT_EQ(RowOf(w, "Progress@50 %"), -1);
  EXPECT_EQ(*w.ScratchPad().Line("Progress"), "50 %");
  EXPECT_EQ(w.Watches().rowCount(), 1);
}

TEST(ViewerWindowTest, HostileDetailsSayTheyCannotBeShown) {
  TMainWindow w;
  // Keeps only the first 40 hex digits of the sample PNG and adds zeros, so the image is cut
  // short.
  const std::string png = std::string(test::kTinyPngHex).substr(0, 40) + "00000000";
  w.Deliver({Msg(qmmInfo, "cut image", "main", qmmImage, png),
             Msg(qmmInfo, "bad hex", "main", qmmImage, "zz"),
             Msg(qmmInfo, "bad xml", "main", qmmXml, "<a><b></a>"),
             Msg(qmmInfo, "giant", "main", qmmText, std::string(kMaxDetailsBytes + 1, 'g'))});
  // No filter is set, so the rows keep their delivery order 0 to 3.
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    w.SelectRow(row);
    EXPECT_TRUE(w.Details().Caption().startsWith("cannot show")) << w.Details().Caption().toStdString();
    EXPECT_EQ(w.Details().Current(), w.Details().TextView());
  }
}

TEST(ViewerWindowTest, SavedMessagesReadBackAndCopyGivesTheRows) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("shown.jsonl");
  TMainWindow w;
  w.Deliver(test::OneOfEachKind());
  TMessageFilter errors;
  // Only Info messages are hidden, which leaves warning, error, separator, checkpoint, method,
  // timing and other types shown.
  errors.HiddenTypes = {qmmInfo};
  w.Model().SetFilter(errors);
  const int shown = w.Model().rowCount();
  QString error;
  ASSERT_TRUE(w.SaveShown(path, error)) << error.toStdString();

  TMainWindow reader;
  ASSERT_TRUE(reader.OpenLogFile(path, false));
  ASSERT_EQ(reader.Model().rowCount(), shown);
  for (int r = 0; r < shown; ++r) {
    // The reader stores only what was saved, so its store index r corresponds to the writer's
    // shown row r.
    EXPECT_EQ(reader.Model().Store().Message(r), w.Model().Store().Message(w.Model().StoreIndex(r)));
  }
  EXPECT_FALSE(reader.OpenLogFile(dir.filePath("missing.jsonl"), false));

  w.List().selectAll();
  const QStringList lines = w.SelectedText().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), shown);
  // The copied rows are tab-separated. The first shown row is the warning, and its empty category
  // leaves two tabs before the text.
  EXPECT_TRUE(lines.front().contains("\tWarning\tDemo\t4711\tmain\t\tLow disk space")) << lines.front().toStdString();
}

}  // namespace
}  // namespace quillmar::viewer
