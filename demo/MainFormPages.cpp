// The twelve pages of the window, in tab order, with their controls.
#include "MainForm.h"

#include "PageControl.h"
#include "PageParts.h"
#include "SampleData.h"
#include "StatusPanels.h"
#include "DataSetModel.h"

#include <quillmar/dbtools/QuillmarDBTools.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QSlider>
#include <QTableView>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quillmar::demo {
namespace {

// Each call reads the song-title file again, so both song lists start with the same items; a
// missing file leaves a list empty.
QListWidget* SongList(const char* Name, QWidget* Parent) {
  auto* list = new QListWidget(Parent);
  list->setObjectName(QString::fromLatin1(Name));
  list->addItems(ReadLines(kSongTitlesFile));
  list->setFixedWidth(170);
  return list;
}

// Sets the object name and returns the same pointer with its own type, so a widget can be made,
// named and stored in one expression.
template <class W>
W* Named(W* Widget, const char* Name) {
  Widget->setObjectName(QString::fromLatin1(Name));
  return Widget;
}

}  // namespace

// FDescriptions grows with the tabs, so entry i belongs to tab i as long as every page comes
// through here.
void TfrmMain::AddPage(const TPageParts& Parts, int ImageIndex) {
  pgcMain->AddPage(Parts.Page, ImageIndex);
  FDescriptions.push_back(Parts.Description);
}

// The handler runs inside Run rather than straight from the signal; the member pointer is copied
// by value into both lambdas.
void TfrmMain::Wire(QPushButton* Button, void (TfrmMain::*Handler)()) {
  connect(Button, &QPushButton::clicked, this,
          [this, Handler] { Run([this, Handler] { (this->*Handler)(); }); });
}

// This call order is the tab order; it matches the order of kDescriptionFiles and of the
// self-check's steps.
void TfrmMain::BuildPages() {
  BuildWelcome();
  BuildAdvanced();
  BuildObjects();
  BuildBitmaps();
  BuildWin32();
  BuildCheckPoints();
  BuildDataSets();
  BuildXml();
  BuildCustomData();
  BuildMethodTracing();
  BuildScratchPad();
  BuildDestinations();
}

void TfrmMain::BuildWelcome() {
  const TPageParts p = MakePage("tabWelcome", QStringLiteral("Welcome to Quillmar"));
  Wire(AddButton(p, "btnWelcome", QStringLiteral("Send")), &TfrmMain::btnWelcomeClick);
  // Image index -1 gives the tab no icon.
  AddPage(p, -1);
}

void TfrmMain::BuildAdvanced() {
  const TPageParts p = MakePage("tabAdvanced", QStringLiteral("Advanced Data Types"));
  // The song list sits beside the description, to the right of it in Middle.
  lstSongTitles = SongList("lstSongTitles", p.Page);
  p.Middle->addWidget(lstSongTitles);
  auto* colorLabel = Named(new QLabel(QStringLiteral("Click to change color"), p.Page), "lblColor");
  pnlColor = Named(new QLabel(p.Page), "pnlColor");
  pnlColor->setFixedSize(60, 22);
  pnlColor->setFrameShape(QFrame::Panel);
  pnlColor->setFrameShadow(QFrame::Sunken);
  pnlColor->setAutoFillBackground(true);
  pnlColor->setCursor(Qt::PointingHandCursor);
  // The window filters the panel's events, which is how a click on this label reaches the window.
  pnlColor->installEventFilter(this);
  // Paints the starting colour before the page is first shown.
  ShowPanelColor();
  dlgColor = Named(new QColorDialog(this), "dlgColor");
  // Indexes 0 and 1 put the label and the panel before the strip's stretch, so they sit at the
  // left while the button stays at the right.
  p.Bottom->insertWidget(0, colorLabel);
  p.Bottom->insertWidget(1, pnlColor);
  Wire(AddButton(p, "btnAdvanced", QStringLiteral("Send")), &TfrmMain::btnAdvancedClick);
  AddPage(p, 27);
}

void TfrmMain::BuildObjects() {
  const TPageParts p = MakePage("tabObjects", QStringLiteral("Objects & Components"));
  // Kept in FStatusPanels because btnObjectsClick sends the collection itself after the bar is
  // built.
  FStatusPanels = EditorStatusPanels();
  sbrEditor = MakeStatusBar(*FStatusPanels, "sbrEditor", p.Page);
  // Stretch 1 lets the status bar take the width left of the button.
  p.Bottom->insertWidget(0, sbrEditor, 1);
  Wire(AddButton(p, "btnObjects", QStringLiteral("Send")), &TfrmMain::btnObjectsClick);
  AddPage(p, 2);
}

void TfrmMain::BuildBitmaps() {
  const TPageParts p = MakePage("tabBitmaps", QStringLiteral("Bitmaps/Images"));
  imgPhoto = Named(new QLabel(p.Page), "imgPhoto");
  // A missing photo file gives an empty pixmap and a blank label.
  imgPhoto->setPixmap(QPixmap(kPhotoFile));
  imgPhoto->setScaledContents(true);
  imgPhoto->setFixedSize(200, 150);
  imgPhoto->setToolTip(QStringLiteral("Click image to select new image"));
  p.Middle->addWidget(imgPhoto, 0, Qt::AlignTop);
  Wire(AddButton(p, "btnBitmaps", QStringLiteral("Send")), &TfrmMain::btnBitmapsClick);
  AddPage(p, 6);
}

void TfrmMain::BuildWin32() {
  const TPageParts p = MakePage("tabWin32", QStringLiteral("Win32"));
  Wire(AddButton(p, "btnWin32", QStringLiteral("Send")), &TfrmMain::btnWin32Click);
  AddPage(p, 9);
}

void TfrmMain::BuildCheckPoints() {
  const TPageParts p = MakePage("tabCheckPoints", QStringLiteral("Check Points"));
  // A second, separate list from the same file; the check-point handler walks this one, not
  // lstSongTitles.
  lstSongs = SongList("lstSongs", p.Page);
  p.Middle->addWidget(lstSongs);
  Wire(AddButton(p, "btnCheckPoints", QStringLiteral("Send")), &TfrmMain::btnCheckPointsClick);
  AddPage(p, 22);
}

void TfrmMain::BuildDataSets() {
  const TPageParts p = MakePage("tabDataSets", QStringLiteral("DataSets and Records"));
  // The model reads *FCustomers, so the customer data set must exist before this page is built.
  FCustomersModel = std::make_unique<TDataSetModel>(*FCustomers);
  grdCustomers = Named(new QTableView(p.Page), "grdCustomers");
  grdCustomers->setModel(FCustomersModel.get());
  grdCustomers->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdCustomers->setSelectionMode(QAbstractItemView::SingleSelection);
  grdCustomers->verticalHeader()->setDefaultSectionSize(18);
  // The selected row is the customer "Current Customer" sends.
  connect(grdCustomers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) {
            // Grid rows count from 0 and records from 1, so selecting the first row makes record 1
            // current; an invalid index changes nothing.
            if (Current.isValid()) Run([&] { FCustomers->SetRecNo(Current.row() + 1); });
          });
  // Stretch 2 against the description's 1 gives the grid two thirds of the row.
  p.Middle->addWidget(grdCustomers, 2);
  Wire(AddButton(p, "btnDataSets", QStringLiteral("Send")), &TfrmMain::btnDataSetsClick);
  AddPage(p, 8);
}

void TfrmMain::BuildXml() {
  // The object name differs from the title; the self-check finds the page by this name.
  const TPageParts p = MakePage("tabCustomInspectors2", QStringLiteral("XML"));
  auto* column = new QVBoxLayout;
  column->addWidget(Named(new QLabel(QStringLiteral("XML Data"), p.Page), "lblXmlData"));
  edtXmlData = Named(new QPlainTextEdit(p.Page), "edtXmlData");
  // No wrapping and both scroll bars always on, so long XML lines keep their layout.
  edtXmlData->setLineWrapMode(QPlainTextEdit::NoWrap);
  edtXmlData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edtXmlData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  column->addWidget(edtXmlData, 1);
  p.Middle->addLayout(column, 1);
  Wire(AddButton(p, "btnXml", QStringLiteral("Send")), &TfrmMain::btnXmlClick);
  AddPage(p, 10);
}

void TfrmMain::BuildCustomData() {
  const TPageParts p = MakePage("tabCustomData", QStringLiteral("Custom Data"));
  // "Show Formatter" has no handler, as designed.
  AddButton(p, "btnShowFormatter", QStringLiteral("Show Formatter"));
  Wire(AddButton(p, "btnCustomData", QStringLiteral("Send")), &TfrmMain::btnCustomDataClick);
  AddPage(p, 12);
}

void TfrmMain::BuildMethodTracing() {
  const TPageParts p = MakePage("tabMethodTracing", QStringLiteral("Method Tracing & Categories"));
  // The calculator comes once its logger exists (see FormCreate).
  FCalculatorPlace = Named(new QWidget(p.Page), "pnlCalculatorPlace");
  // Zero margins let whatever is later put in the placeholder fill it edge to edge.
  FCalculatorPlace->setLayout(new QVBoxLayout);
  FCalculatorPlace->layout()->setContentsMargins(0, 0, 0, 0);
  p.Middle->addWidget(FCalculatorPlace);
  // The page gets no Send button of its own.
  AddPage(p, 18);
}

void TfrmMain::BuildScratchPad() {
  const TPageParts p = MakePage("tabScratchPad", QStringLiteral("Scratch Pad"));
  auto* column = new QVBoxLayout;
  auto* mousePanel = Named(new QFrame(p.Page), "pnlMouse");
  mousePanel->setFrameShape(QFrame::Panel);
  mousePanel->setFrameShadow(QFrame::Sunken);
  auto* mouseLayout = new QVBoxLayout(mousePanel);
  lblMouseCursor = Named(new QLabel(QStringLiteral("Move mouse over panel"), mousePanel),
                         "lblMouseCursor");
  lblMouseCursor->setAlignment(Qt::AlignCenter);
  // Mouse tracking lets move events reach the label with no button held; the event filter passes
  // them on to the window.
  lblMouseCursor->setMouseTracking(true);
  lblMouseCursor->installEventFilter(this);
  mouseLayout->setContentsMargins(1, 1, 1, 1);
  mouseLayout->addWidget(lblMouseCursor);
  column->addWidget(mousePanel, 1);
  trkSample = Named(new QSlider(Qt::Horizontal, p.Page), "trkSample");
  // 0 to 100 with a tick every 10 gives eleven tick marks; a page step moves the thumb by 10.
  trkSample->setRange(0, 100);
  trkSample->setPageStep(10);
  trkSample->setTickPosition(QSlider::TicksBothSides);
  trkSample->setTickInterval(10);
  connect(trkSample, &QSlider::valueChanged, this,
          [this](int position) { Run([=, this] { trkSampleChange(position); }); });
  column->addWidget(trkSample);
  auto* side = new QWidget(p.Page);
  side->setFixedWidth(230);
  side->setLayout(column);
  column->setContentsMargins(0, 0, 0, 0);
  p.Middle->addWidget(side);
  Wire(AddButton(p, "btnIncCounter", QStringLiteral("Increment Counter")),
       &TfrmMain::btnIncCounterClick);
  Wire(AddButton(p, "btnWriteBounds", QStringLiteral("Write Bounds")),
       &TfrmMain::btnWriteBoundsClick);
  AddPage(p, 23);
}

}  // namespace quillmar::demo
