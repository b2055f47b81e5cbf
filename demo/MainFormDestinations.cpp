// The QuillmarManager && Destinations page: the master switch, the default
// destination's four options and the sample messages that go there.
#include "MainForm.h"

#include "PageParts.h"

#include <quillmar/QuillmarManager.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace quillmar::demo {
namespace {

// The text is converted to std::string with toStdString, which encodes it as UTF-8.
std::string Text(const QLineEdit* Edit) { return Edit->text().toStdString(); }

}  // namespace

void TfrmMain::BuildDestinations() {
  const TPageParts p = MakePage("tabDestinations", QStringLiteral("QuillmarManager & Destinations"));
  auto* side = new QWidget(p.Page);
  side->setFixedWidth(300);
  auto* grid = new QGridLayout(side);
  grid->setContentsMargins(0, 0, 0, 0);
  chkManagerEnabled = new QCheckBox(QStringLiteral("QuillmarManager.Enabled"), side);
  chkManagerEnabled->setObjectName(QStringLiteral("chkManagerEnabled"));
  // The box is checked before its signal is connected, so the initial state reaches neither the
  // manager nor the caption.
  chkManagerEnabled->setChecked(true);
  connect(chkManagerEnabled, &QCheckBox::toggled, this,
          [this] { Run([this] { chkManagerEnabledClick(); }); });
  grid->addWidget(chkManagerEnabled, 0, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("QuillmarManager.DefaultDestination :="), side), 1, 0, 1, 2);

  struct TOption {
    const char* Name;
    const char* Caption;
    void (TfrmMain::*Handler)();
  };
  // The table's order fixes the grid rows: the four options take rows 2 to 5.
  static constexpr TOption kOptions[] = {
      {"optViewer", "Viewer", &TfrmMain::optViewerClick},
      {"optLogFile", "Log File", &TfrmMain::optLogFileClick},
      {"optViewerAndLogFile", "Viewer && Log File", &TfrmMain::optViewerAndLogFileClick},
      {"optRemote", "Remote Log File", &TfrmMain::optRemoteClick}};
  int row = 2;
  for (const TOption& option : kOptions) {
    auto* button = new QRadioButton(QString::fromLatin1(option.Caption), side);
    button->setObjectName(QString::fromLatin1(option.Name));
    // Only the first option, optViewer, starts checked, and because setChecked does not emit
    // clicked, its handler is not run.
    button->setChecked(row == 2);
    connect(button, &QRadioButton::clicked, this,
            [this, handler = option.Handler] { Run([this, handler] { (this->*handler)(); }); });
    grid->addWidget(button, row++, 0, 1, 2);
  }

  // Each call puts a label and a box on the current row and moves to the next; after the three
  // boxes row is 9, which takes the stretch.
  const auto edit = [&](const char* Name, const QString& Label, const QString& Initial) {
    auto* box = new QLineEdit(Initial, side);
    box->setObjectName(QString::fromLatin1(Name));
    grid->addWidget(new QLabel(Label, side), row, 0);
    grid->addWidget(box, row++, 1);
    return box;
  };
  edtFilePath = edit("edtFilePath", QStringLiteral("File Path"),
                     QStringLiteral("$(MyDocs)/My Quillmar Files/Logs"));
  edtFileName = edit("edtFileName", QStringLiteral("File Name"), QStringLiteral("MsgGen"));
  edtHost = edit("edtHost", QStringLiteral("Host"), kSampleHost);
  grid->setRowStretch(row, 1);
  p.Middle->addWidget(side);
  Wire(AddButton(p, "btnSendSampleMessages", QStringLiteral("Send Sample Messages")),
       &TfrmMain::btnSendSampleMessagesClick);
  AddPage(p, 17);
}

void TfrmMain::chkManagerEnabledClick() {
  const bool enabled = chkManagerEnabled->isChecked();
  // The manager switch is applied first; the caption then shows either the application title alone
  // or the title with the disabled suffix.
  QuillmarManager->SetEnabled(enabled);
  setWindowTitle(enabled ? kApplicationTitle
                         : kApplicationTitle + QStringLiteral(" (Quillmar Loggers Disabled)"));
}

void TfrmMain::optViewerClick() {
  TQuillmarDestination& destination = QuillmarManager->DefaultDestination();
  // This option works on whatever DefaultDestination returns: it clears it and activates only the
  // viewer; unlike the other options it builds no new destination.
  destination.Clear();
  destination.Viewer().SetActive(true);
}

void TfrmMain::optLogFileClick() {
  auto destination = std::make_unique<TQuillmarDestination>();
  TLogFileDestination& file = destination->LogFile();
  file.SetActive(true);
  // Path and name are read from the boxes at click time, so edits made before the click take
  // effect.
  file.SetFilePath(Text(edtFilePath));
  file.SetFileName(Text(edtFileName));
  file.SetMaxSize(256);
  file.SetLogByDate(true);
  file.SetLogByDateFormat("yyyymm");
  UseDestination(std::move(destination));
}

void TfrmMain::optViewerAndLogFileClick() {
  auto destination = std::make_unique<TQuillmarDestination>();
  destination->Viewer().SetActive(true);
  destination->LogFile().SetActive(true);
  // Only path and name are set here; the other log file settings keep the new destination's
  // defaults.
  destination->LogFile().SetFilePath(Text(edtFilePath));
  destination->LogFile().SetFileName(Text(edtFileName));
  UseDestination(std::move(destination));
}

void TfrmMain::optRemoteClick() {
  auto destination = std::make_unique<TQuillmarDestination>();
  destination->TCP().SetActive(true);
  destination->TCP().SetHost(Text(edtHost));
  // The remote destination string is fixed; only the host comes from the box.
  destination->TCP().SetRemoteDestinationString("File[Path=$(Logs)/MsgGen.qlg]");
  UseDestination(std::move(destination));
}

void TfrmMain::UseDestination(std::unique_ptr<TQuillmarDestination> Destination) {
  // Each chosen destination is kept for the window's lifetime so the pointer the manager holds
  // stays valid; repeated clicks add entries rather than replacing one.
  FDestinations.push_back(std::move(Destination));
  QuillmarManager->SetDefaultDestination(FDestinations.back().get());
}

void TfrmMain::btnSendSampleMessagesClick() {
  // The series sends a separator, a note, a warning and an error to the global logger, then a
  // traced ProcessOrder on qmOrders with three messages inside it.
  Quillmar->AddSeparator();
  Quillmar->SendNote("Testing DestinationDetails");
  Quillmar->SendWarning("FirstName field not specified");
  Quillmar->SendError("Invalid file name");
  qmOrders->EnterMethod("ProcessOrder");
  qmOrders->Send(24, "ProcessOrders needs to be finished");
  qmOrders->Send(29, "Start of Export process");
  qmOrders->Send(23, "Document TSample.Save method");
  qmOrders->ExitMethod("ProcessOrder");
  // The bounds come from the frame geometry, so the Height sent includes the window frame.
  const TRect bounds = BoundsRect();
  Quillmar->Send("Height", bounds.Bottom - bounds.Top);
  Quillmar->Send(8, "Enabled", isEnabled());
  // The temporary std::string lives until the end of the full expression, so the string_view stays
  // valid during Send.
  qmOrders->Send("Caption", std::string_view(windowTitle().toStdString()));
  Quillmar->Send(26, "Upper Left", TPoint{bounds.Left, bounds.Top});
  qmOrders->Send(28, "Bounding Rectangle", bounds);
  Quillmar->SendEnum("BorderStyle", BorderStyle());
  Quillmar->Send("Main Form", qt::Reflect(this));
  // FPanelColor is clBtnFace until the colour panel changes it.
  Quillmar->SendColor("Selected Color", FPanelColor);
}

}  // namespace quillmar::demo
