// The handlers of the pages that send a fixed series of messages.
#include "MainForm.h"

#include "DemoRegistry.h"
#include "SampleData.h"

#include <quillmar/dbtools/QuillmarDBTools.h>

#include <quillmar/rtl/DateTime.h>

#include <QApplication>
#include <QColorDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>

namespace quillmar::demo {
namespace {

// Copies each string, in order, into a std::string for the overloads of Send that take a vector of
// lines.
std::vector<std::string> Lines(const QStringList& Items) {
  std::vector<std::string> lines;
  for (const QString& item : Items) lines.push_back(item.toStdString());
  return lines;
}

// Reads the text of every row of List, top to bottom; an empty list gives an empty vector.
std::vector<std::string> Items(const QListWidget& List) {
  std::vector<std::string> items;
  for (int i = 0; i < List.count(); ++i) items.push_back(List.item(i)->text().toStdString());
  return items;
}

// ColorToRGB packs red in the low byte, green in the next and blue in the third, so 0x00FF8040
// becomes red 0x40, green 0x80, blue 0xFF.
QColor ToQColor(TColor Color) {
  const auto rgb = static_cast<std::uint32_t>(ColorToRGB(Color));
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The inverse of ToQColor: red 0x40, green 0x80 and blue 0xFF pack back to 0x00FF8040; alpha is
// dropped.
TColor ToTColor(const QColor& Color) {
  return detail::ColorValue(static_cast<std::uint32_t>(Color.red()) |
                            static_cast<std::uint32_t>(Color.green()) << 8 |
                            static_cast<std::uint32_t>(Color.blue()) << 16);
}

}  // namespace

void TfrmMain::btnWelcomeClick() {
  Quillmar->Send("Welcome to Quillmar");
  Quillmar->AddSeparator();
  Quillmar->SendNote("Start of Quillmar Demo");
  Quillmar->SendWarning("FirstName field not specified");
  Quillmar->SendError("Invalid file name");
  Quillmar->Send(23, "Document Sample.Save method");
  Quillmar->AddSeparator();
  // Height comes from the form's bounds as Bottom minus Top, so a top of 100 and a bottom of 580
  // send 480.
  const TRect bounds = BoundsRect();
  Quillmar->Send("Height", bounds.Bottom - bounds.Top);
  Quillmar->Send(8, "Enabled", isEnabled());
  Quillmar->Send(27, "Upper Left", TPoint{bounds.Left, bounds.Top});
  Quillmar->Send(28, "Bounding Rectangle", bounds);
  Quillmar->SendDateTime("Demo Start Time", Now());
}

void TfrmMain::btnAdvancedClick() {
  Quillmar->AddSeparator();
  // The song titles go in list order and the font families in the order the font database reports
  // them.
  Quillmar->Send("Song Titles", Items(*lstSongTitles));
  Quillmar->Send("System Fonts", Lines(QFontDatabase::families()));
  Quillmar->SendColor("Panel Color", FPanelColor);
  Quillmar->AddSeparator();
  Quillmar->SendTextFile("Sample INI File", "Sample.ini");
  Quillmar->SendFileAsHex("Sample Binary File", "TabImages.bmp");
}

void TfrmMain::pnlColorClick() {
  // setOptions replaces every option, so the dialog runs non-native on each click.
  dlgColor->setOptions(QColorDialog::DontUseNativeDialog);
  dlgColor->setCurrentColor(ToQColor(FPanelColor));
  // Cancelling leaves FPanelColor and the panel as they were.
  if (dlgColor->exec() != QDialog::Accepted) return;
  FPanelColor = ToTColor(dlgColor->selectedColor());
  ShowPanelColor();
}

// Paints through the Window palette role; BuildAdvanced turns on auto-fill for the panel, which is
// what makes this colour show.
void TfrmMain::ShowPanelColor() {
  QPalette p = pnlColor->palette();
  p.setColor(QPalette::Window, ToQColor(FPanelColor));
  pnlColor->setPalette(p);
}

void TfrmMain::btnObjectsClick() {
  Quillmar->AddSeparator();
  Quillmar->Send("Main Form", qt::Reflect(this));
  // The form is sent, recoloured and sent again so the two reflections differ in colour, then set
  // back to the button-face colour.
  SetColor(ToQColor(clNavy));
  Quillmar->Send("Main Form (Modified)", qt::Reflect(this));
  SetColor(ToQColor(clBtnFace));
  Quillmar->Send("tabAdvanced", qt::Reflect(findChild<QWidget*>(QStringLiteral("tabAdvanced"))));
  Quillmar->Send("tabObjects", qt::Reflect(findChild<QWidget*>(QStringLiteral("tabObjects"))));
  // This is the same collection BuildObjects built the status bar from.
  Quillmar->Send("Status Panels", FStatusPanels.get());
  Quillmar->SendComponentAsText("sbrEditor", qt::Reflect(sbrEditor));
}

void TfrmMain::btnBitmapsClick() {
  Quillmar->AddSeparator();
  qt::Send(*Quillmar, "Family Photo", imgPhoto->pixmap());
  qt::Send(*Quillmar, "Application Icon", QApplication::windowIcon());
  Quillmar->SendScreenShot("Window", Handle());
  Quillmar->SendScreenShot("Desktop", static_cast<std::uint32_t>(qt::DesktopWindow()));
}

void TfrmMain::btnWin32Click() {
  Quillmar->AddSeparator();
  Quillmar->SendSystemInfo(0);
  Quillmar->SendVersionInfo(0);
  // The user's key holds what this window writes there first.
  FSettingsWriter(TDemoSettings{windowTitle().toStdString(), BoundsRect(), FCounter,
                   edtFilePath->text().toStdString(), edtFileName->text().toStdString(),
                   edtHost->text().toStdString()});
  // Sent after the write above, so the user key shows this run's values.
  Quillmar->SendRegistry(kUserSettingsKey, true);
  Quillmar->SendRegistry(HKEY_LOCAL_MACHINE, kMachineFoldersKey, false);
  Quillmar->SendMemoryStatus(0);
  Quillmar->SendWindowHandle("Main Form Window", Handle());
}

void TfrmMain::btnCheckPointsClick() {
  Quillmar->AddSeparator();
  Quillmar->Send("Items.Count", lstSongs->count());
  // Reset first, so every click counts again from the start.
  Quillmar->ResetCheckPoint();
  for (int i = 0; i < lstSongs->count(); ++i) {
    // One check point per song up to and including the stop song: with the stop song third, three
    // check points are sent and nothing after them.
    Quillmar->AddCheckPoint();
    if (lstSongs->item(i)->text() == kStopSong) return;  // a quiet abort
  }
}

void TfrmMain::btnDataSetsClick() {
  Quillmar->AddSeparator();
  // The record sent is the one the grid selection made current (see BuildDataSets); the second
  // send covers every record.
  Quillmar->Send(qmmDataSetRecord, "Current Customer", FCustomers.get());
  Quillmar->Send(qmmDataSet, "All Customers", FCustomers.get());
}

void TfrmMain::btnXmlClick() {
  Quillmar->AddSeparator();
  Quillmar->SendNote("Using SendTextFile to capture Xml");
  // Both files are sent twice, once as plain text and once as XML, so the two views can be
  // compared.
  Quillmar->SendTextFile("Recipes", "Recipes.xml");
  Quillmar->SendTextFile("Purchase Orders", "POs.xml");
  Quillmar->SendNote("Using SendXmlFile and SendXmlData");
  Quillmar->SendXmlFile("Recipes", "Recipes.xml");
  Quillmar->SendXmlFile("Purchase Orders", "POs.xml");
  TStringList lines;
  // The edit box's text is split on line feeds only and sent line by line as a string list.
  for (const std::string& line : Lines(edtXmlData->toPlainText().split(QLatin1Char('\n'))))
    lines.Add(line);
  Quillmar->SendXmlData("Employees", lines);
}

void TfrmMain::btnCustomDataClick() {
  Quillmar->AddSeparator();
  Quillmar->SendControls("frmMain Controls", qt::Reflect(this));
  Quillmar->SendComponents("frmMain Components", qt::Reflect(this));
  // Both sends carry the same player; only the formatter id differs.
  Quillmar->SendCustomData(qmmPlayerSummary, "Baseball Player: " + FPlayer.LastName, FPlayer);
  Quillmar->SendCustomData(qmmPlayerDetails, "Baseball Player: " + FPlayer.LastName, FPlayer);
}

// Pre-increment, so the value written is the new count.
void TfrmMain::btnIncCounterClick() { Quillmar->Write("Counter", "Count", ++FCounter); }

void TfrmMain::btnWriteBoundsClick() { Quillmar->Write("BoundsRect", BoundsRect()); }

void TfrmMain::lblMouseCursorMouseMove(int X, int Y) {
  Quillmar->Write("Mouse Cursor", TPoint{X, Y});
}

void TfrmMain::trkSampleChange(int Position) { Quillmar->Write("Position", Position); }

}  // namespace quillmar::demo
