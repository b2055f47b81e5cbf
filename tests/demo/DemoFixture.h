// A fixture for the message generator's window: the window on the offscreen
// platform, its data folder current, the global logger's default
// connection pointed at one recording fake dispatcher for the whole suite,
// United States format settings, and a dconf profile of the test's own
// whose user database holds what the Win32 page writes there.
#pragma once

#include "MainForm.h"
#include "PageControl.h"

#include "support/FakeDispatcher.h"

#include <quillmar/QuillmarManager.h>
#include <quillmar/dbtools/QuillmarDBTools.h>
#include <quillmar/rtl/FormatSettings.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QIcon>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace quillmar::demo::test {

// One message as a row of a table: its type, content and text.
struct TRow {
  std::int32_t Type = 0;
  std::int32_t Content = 0;
  std::string Text;  // an ECMAScript pattern the whole text must match
};

inline std::ostream& operator<<(std::ostream& Out, const TRow& Row) {
  return Out << "{" << Row.Type << ", " << Row.Content << ", \"" << Row.Text << "\"}";
}

// Escapes Text for a pattern that must match it literally.
inline std::string Literal(std::string_view Text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(std::string(Text), special, R"(\$&)");
}

// A window's bounds as the rectangle sends write them: "( L, T, R, B )".
inline std::string BoundsText(const QWidget& Window) {
  const QRect r = Window.frameGeometry();
  return "( " + std::to_string(r.left()) + ", " + std::to_string(r.top()) + ", " +
         std::to_string(r.left() + r.width()) + ", " + std::to_string(r.top() + r.height()) + " )";
}

class DemoWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gFake = std::make_unique<quillmar::test::FakeDispatcher>();
    gSocket = std::make_unique<quillmar::test::ScopedDispatcherSocket>(*gFake);
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(QUILLMAR_DEMO_DATA_DIR)));
    QApplication::setWindowIcon(QIcon(QStringLiteral("MsgGen.png")));
    QuillmarManager->SetAppName("QMMsgGenVcl");
    // As the program does at start-up.
    dbtools::RegisterDataSetFormatters();
    RegisterPlayerFormatters();
    char pattern[] = "/tmp/quillmar-demo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    gFolder = pattern;
    std::filesystem::create_directories(gFolder + "/config/dconf");
    std::ofstream(gFolder + "/profile")
        << "user-db:user\nfile-db:" << QUILLMAR_DEMO_DATA_DIR << "/Registry.dconf\n";
    gConfig = std::make_unique<quillmar::test::ScopedEnv>("XDG_CONFIG_HOME", gFolder + "/config");
    gProfile = std::make_unique<quillmar::test::ScopedEnv>("DCONF_PROFILE", gFolder + "/profile");
  }
  static void TearDownTestSuite() {
    gProfile.reset();
    gConfig.reset();
    std::filesystem::remove_all(gFolder);
    gSocket.reset();
    gFake.reset();
  }

  DemoWindow() : FSavedSettings(FormatSettings()) {
    SetFormatSettings(TFormatSettings::UnitedStates());
    FWindow = std::make_unique<TfrmMain>();
    FWindow->SetSettingsWriter([this](const TDemoSettings& Settings) {
      FWrites.push_back(Settings);
      return CompileUserDatabase(SettingsKeyFile(Settings));
    });
    FWindow->show();
    QApplication::processEvents();
  }
  ~DemoWindow() override {
    FWindow.reset();
    QuillmarManager->SetEnabled(true);
    QuillmarManager->SetDefaultDestination(nullptr);
    SetFormatSettings(FSavedSettings);
    gFake->ClearFrames();
  }

  TfrmMain& Window() { return *FWindow; }
  template <class W = QWidget>
  W* Find(const char* Name) {
    W* widget = FWindow->findChild<W*>(QString::fromLatin1(Name));
    EXPECT_NE(widget, nullptr) << Name;
    return widget;
  }
  // Clicks the button Name and returns the messages it sent; the fake is
  // emptied first.
  std::vector<TQuillmarMessage> Click(const char* Name) {
    gFake->ClearFrames();
    Press(Name);
    return Sent();
  }
  static void Forget() { gFake->ClearFrames(); }
  void Press(const char* Name) {
    Find<QAbstractButton>(Name)->click();
    QApplication::processEvents();
  }
  static std::vector<TQuillmarMessage> Sent() {
    std::vector<TQuillmarMessage> out;
    for (const TQuillmarMessage& m : gFake->Messages())
      if (m.MsgType() != qmmRegisterDestination && m.MsgType() != qmmUnregisterDestination)
        out.push_back(m);
    return out;
  }
  static std::vector<TQuillmarMessage> AllFrames() { return gFake->Messages(); }

  // Each message against its row, in order and as many.
  static void ExpectRows(const std::vector<TQuillmarMessage>& Messages,
                         const std::vector<TRow>& Rows) {
    EXPECT_EQ(Messages.size(), Rows.size());
    for (std::size_t i = 0; i < std::min(Messages.size(), Rows.size()); ++i) {
      const TQuillmarMessage& m = Messages[i];
      SCOPED_TRACE("row " + std::to_string(i));
      EXPECT_EQ(m.MsgType(), Rows[i].Type) << Rows[i];
      EXPECT_EQ(m.MsgContent(), Rows[i].Content) << Rows[i];
      EXPECT_TRUE(std::regex_match(m.MsgText(), std::regex(Rows[i].Text)))
          << "text \"" << m.MsgText() << "\" against " << Rows[i];
    }
  }

  // What the Win32 page wrote, in the order it wrote it.
  std::vector<TDemoSettings> FWrites;

 private:
  // The keyfile dconf load would take, compiled as the user's database, so
  // that the report reads what the window wrote without a session bus.
  static bool CompileUserDatabase(std::string KeyFile) {
    const std::string root = "com/korvo/quillmar/msggen";
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"[/]", "[" + root + "]"},
                                   {"[window]", "[" + root + "/window]"},
                                   {"[destinations]", "[" + root + "/destinations]"}})
      KeyFile.replace(KeyFile.find(from), from.size(), to);
    std::filesystem::create_directories(gFolder + "/keys");
    std::ofstream(gFolder + "/keys/settings") << KeyFile;
    const std::string command =
        "dconf compile '" + gFolder + "/config/dconf/user' '" + gFolder + "/keys'";
    return std::system(command.c_str()) == 0;
  }

  static inline std::unique_ptr<quillmar::test::FakeDispatcher> gFake;
  static inline std::unique_ptr<quillmar::test::ScopedDispatcherSocket> gSocket;
  static inline std::unique_ptr<quillmar::test::ScopedEnv> gConfig;
  static inline std::unique_ptr<quillmar::test::ScopedEnv> gProfile;
  static inline std::string gFolder;
  TFormatSettings FSavedSettings;
  // Windows by handle and screenshots, as the program has them.
  qt::TQuillmarQt FQuillmarQt;
  std::unique_ptr<TfrmMain> FWindow;
};

}  // namespace quillmar::demo::test
