// MainForm: the message generator's window, TfrmMain.
//
// One window, a row of image-only tabs and twelve pages, one per area of
// the library. Every page has a bold title, its description (an RTF file of
// the data folder) and buttons whose handlers send a fixed series of
// messages through the global logger Quillmar, or through the window's two
// category loggers qmCalculator and qmOrders.
//
// The window reads its data files from the current folder (main makes the
// data folder current). A missing or malformed file leaves a short notice
// where its content would be; the window still opens.
//
// Every control carries the name the handlers and the object sends use
// (objectName): tabWelcome ... tabDestinations, btnWelcome, lstSongTitles,
// pnlColor, sbrEditor, chkManagerEnabled, optLogFile, edtHost ... Tests and
// the self-check find them with findChild and click them.
#pragma once

#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/qt/QuillmarQt.h>
#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/Colors.h>

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "BorderStyle.h"
#include "DemoRegistry.h"
#include "QMBaseballPlayer.h"

class QCheckBox;
class QColorDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStatusBar;
class QTableView;
class QTabWidget;
class QTextEdit;

// Only declared: moc does not read the library's headers.
namespace quillmar::dbtools {
class TClientDataSet;
}

namespace quillmar::demo {

class TCalculatorPanel;
class TDataSetModel;
class TPageControl;
struct TPageParts;

// The application title, which the manager switch puts in the caption.
inline const QString kApplicationTitle = QStringLiteral("Quillmar Message Generator");
inline const QString kMainCaption = QStringLiteral("Quillmar Message Generator VCL");
// The sample remote computer of the Host box.
inline const QString kSampleHost = QStringLiteral("logserver.example.com");
inline constexpr int kClientWidth = 708;
inline constexpr int kClientHeight = 342;

class TfrmMain : public QWidget {
  Q_OBJECT
  // The window's colour, which the Objects page turns navy for a moment.
  Q_PROPERTY(QColor Color READ Color WRITE SetColor)

 public:
  explicit TfrmMain(QWidget* Parent = nullptr);
  ~TfrmMain() override;

  TQuillmarLogger& Calculator() { return *qmCalculator; }
  TQuillmarLogger& Orders() { return *qmOrders; }
  TPageControl& Pages() { return *pgcMain; }
  const TBaseballPlayer& Player() const noexcept { return FPlayer; }
  dbtools::TClientDataSet& Customers() { return *FCustomers; }
  TCalculatorPanel& CalculatorPanel();
  // The scratch-pad counter, 0 until "Increment Counter" is first clicked.
  int Counter() const noexcept { return FCounter; }
  QColor Color() const;
  void SetColor(const QColor& Value);
  // The message of the last exception a handler raised; empty when none did.
  const QString& LastError() const noexcept { return FLastError; }
  void ClearLastError() { FLastError.clear(); }
  // Runs a handler; an exception it raises is shown in a message box.
  void Run(const std::function<void()>& Handler);
  // What the Win32 page uses to write the user's settings before it reports
  // them (WriteUserSettings unless replaced).
  using TSettingsWriter = std::function<bool(const TDemoSettings&)>;
  void SetSettingsWriter(TSettingsWriter Writer) { FSettingsWriter = std::move(Writer); }

  // The handlers, named as the design names them.
  void btnWelcomeClick();
  void btnAdvancedClick();
  void pnlColorClick();
  void btnObjectsClick();
  void btnBitmapsClick();
  void btnWin32Click();
  void btnCheckPointsClick();
  void btnDataSetsClick();
  void btnXmlClick();
  void btnCustomDataClick();
  void btnIncCounterClick();
  void btnWriteBoundsClick();
  void lblMouseCursorMouseMove(int X, int Y);
  void trkSampleChange(int Position);
  void chkManagerEnabledClick();
  void optViewerClick();
  void optLogFileClick();
  void optViewerAndLogFileClick();
  void optRemoteClick();
  void btnSendSampleMessagesClick();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Window creation, in its order.
  void FormCreate();
  void BuildPages();
  void AddPage(const TPageParts& Parts, int ImageIndex);
  // Button's clicks run Handler through Run.
  void Wire(QPushButton* Button, void (TfrmMain::*Handler)());
  void BuildWelcome();
  void BuildAdvanced();
  void BuildObjects();
  void BuildBitmaps();
  void BuildWin32();
  void BuildCheckPoints();
  void BuildDataSets();
  void BuildXml();
  void BuildCustomData();
  void BuildMethodTracing();
  void BuildScratchPad();
  void BuildDestinations();
  void LoadDescriptions();
  void OpenCustomers();
  void CreateLoggers();
  void AddCalculator();

  // The window's own values for the handlers.
  TRect BoundsRect() const;
  TFormBorderStyle BorderStyle() const { return BorderStyleOf(*this); }
  void ShowPanelColor();
  std::uint32_t Handle() const;
  // Makes Destination the default one; the window keeps it until it closes.
  void UseDestination(std::unique_ptr<TQuillmarDestination> Destination);

  TPageControl* pgcMain = nullptr;
  std::vector<QTextEdit*> FDescriptions;
  QListWidget* lstSongTitles = nullptr;
  QLabel* pnlColor = nullptr;
  TColor FPanelColor = clBtnFace;
  QColorDialog* dlgColor = nullptr;
  QStatusBar* sbrEditor = nullptr;
  std::unique_ptr<TCollection> FStatusPanels;
  QLabel* imgPhoto = nullptr;
  QListWidget* lstSongs = nullptr;
  QPlainTextEdit* edtXmlData = nullptr;
  QLabel* lblMouseCursor = nullptr;
  QSlider* trkSample = nullptr;
  QCheckBox* chkManagerEnabled = nullptr;
  QLineEdit* edtFilePath = nullptr;
  QLineEdit* edtFileName = nullptr;
  QLineEdit* edtHost = nullptr;
  QTableView* grdCustomers = nullptr;
  QWidget* FCalculatorPlace = nullptr;
  TCalculatorPanel* FCalculator = nullptr;

  std::unique_ptr<TQuillmarLogger> qmCalculator;
  std::unique_ptr<TQuillmarLogger> qmOrders;
  TBaseballPlayer FPlayer;
  std::unique_ptr<dbtools::TClientDataSet> FCustomers;
  std::unique_ptr<TDataSetModel> FCustomersModel;
  std::vector<std::unique_ptr<TQuillmarDestination>> FDestinations;
  int FCounter = 0;
  QString FLastError;
  TSettingsWriter FSettingsWriter = WriteUserSettings;
};

}  // namespace quillmar::demo
