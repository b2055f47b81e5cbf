// The logger's object sends on Qt objects: properties, one property and the
// trees, with nothing declared for the classes.
#include "support/SendFixture.h"

#include <quillmar/qt/Reflection.h>

#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quillmar::qt {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Builds a small widget tree: MainForm holds Panel, which holds Caption, and MainForm also holds
// OkButton. Nothing is declared for the classes beyond what Qt's meta-objects give.
class QtObjectSends : public test::SendFixture {
 protected:
  QtObjectSends() {
    FForm.setObjectName("MainForm");
    FPanel = new QFrame(&FForm);
    FPanel->setObjectName("Panel");
    FCaption = new QLabel("Total", FPanel);
    FCaption->setObjectName("Caption");
    FOk = new QPushButton("OK", &FForm);
    FOk->setObjectName("OkButton");
  }
  // FForm is the Qt parent of every widget below, so it deletes them; the raw pointers must not be
  // deleted here.
  QWidget FForm;
  QFrame* FPanel;
  QLabel* FCaption;
  QPushButton* FOk;
};

TEST_F(QtObjectSends, AWidgetIsSentWithItsProperties) {
  FOk->setEnabled(false);
  // Reflect wraps the widget with no per-class registration; the send turns its Q_PROPERTYs into
  // the object message.
  Logger().Send("Button", Reflect(FOk));
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgContent(), qmmObject);
  EXPECT_EQ(m.TypeName(), "QPushButton");
  EXPECT_EQ(m.MsgText(), "Button");
  // Details hold one "name=value" line per property, each ended by CRLF; a bool prints as False or
  // True.
  EXPECT_THAT(m.Details(), HasSubstr("objectName=OkButton\r\n"));
  EXPECT_THAT(m.Details(), HasSubstr("text=OK\r\n"));
  EXPECT_THAT(m.Details(), HasSubstr("enabled=False\r\n"));
  EXPECT_THAT(m.Details(), HasSubstr("\r\nfont="));
  // A QRect has no kind of its own and is left out.
  EXPECT_THAT(m.Details(), Not(HasSubstr("geometry=")));
}

TEST_F(QtObjectSends, AWidgetIsWrittenAsFormText) {
  Logger().SendComponentAsText("Form", Reflect(FOk));
  EXPECT_EQ(Sent().MsgContent(), qmmComponentAsText);
  EXPECT_EQ(Sent().TypeName(), "QPushButton");
  EXPECT_THAT(Sent().Details(), HasSubstr("OkButton: QPushButton"));
  // The form-text form writes "Name: Class" and quotes string values as in 'OK'.
  EXPECT_THAT(Sent().Details(), HasSubstr("text = 'OK'"));
}

TEST_F(QtObjectSends, AColourPropertyIsNamedAndSplit) {
  QColorDialog dialog;
  dialog.setCurrentColor(QColor(255, 0, 0));
  Logger().SendProperty("Fill", Reflect(&dialog), "currentColor");
  // A QColor property is reported as a TColor, by its colour name followed by its red, green and
  // blue parts.
  EXPECT_EQ(Sent().MsgText(), "Fill: clRed( 255, 0, 0 )");
  EXPECT_EQ(Sent().TypeName(), "TColor");
}

TEST_F(QtObjectSends, TheWidgetTreesFollowParentsAndChildren) {
  Logger().SendControls("Controls", Reflect(&FForm));
  const std::string controls = Sent().Details();
  EXPECT_EQ(Sent().MsgContent(), qmmHierarchy);
  const auto panel = controls.find("Panel: QFrame");
  const auto caption = controls.find("Caption: QLabel");
  ASSERT_NE(panel, std::string::npos) << controls;
  ASSERT_NE(caption, std::string::npos) << controls;
  // The tree is written depth-first, so the panel comes before the label it holds.
  EXPECT_LT(panel, caption);
  EXPECT_THAT(controls, HasSubstr("OkButton: QPushButton"));
  // The label sits one level deeper than its panel.
  const auto lineStart = [&](std::size_t at) { return controls.rfind('\n', at) + 1; };
  // The column of a name is its indentation, so a child's name starts one character further in
  // than its parent's.
  EXPECT_EQ(caption - lineStart(caption), panel - lineStart(panel) + 1);

  Forget();
  Logger().SendParents("Parents", Reflect(FCaption));
  const std::string parents = Sent().Details();
  ASSERT_NE(parents.find("MainForm: QWidget"), std::string::npos) << parents;
  // Parents are listed from the top down: the form comes before the panel that holds the caption.
  EXPECT_LT(parents.find("MainForm: QWidget"), parents.find("Panel: QFrame"));

  Forget();
  Logger().SendComponents("Components", Reflect(&FForm));
  EXPECT_THAT(Sent().Details(), HasSubstr("Caption: QLabel"));
}

}  // namespace
}  // namespace quillmar::qt
