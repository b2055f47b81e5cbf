/*
 * Builds the window frame, a margined panel around the page control, then the pages, and finishes
 * with FormCreate, which loads data and creates the loggers in a fixed order. Handlers run through
 * Run, including those reached from eventFilter. Any std::exception they raise is stored in
 * FLastError and shown in a non-modal warning box. The window's colour, bounds and handle are
 * adapted here into the values the handlers send.
 */
#include "MainForm.h"

#include "CalculatorPanel.h"
#include "DataSetModel.h"
#include "DescriptionView.h"
#include "PageControl.h"
#include "SampleData.h"

#include <quillmar/dbtools/QuillmarDBTools.h>

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quillmar::demo {

TfrmMain::TfrmMain(QWidget* Parent)
    : QWidget(Parent), FCustomers(std::make_unique<dbtools::TClientDataSet>()) {
  setObjectName(QStringLiteral("frmMain"));
  FCustomers->SetName("cdsCustomers");
  setWindowTitle(kMainCaption);
  // The font is set on the window so that child widgets inherit Verdana at 11 px.
  QFont font(QStringLiteral("Verdana"));
  font.setPixelSize(11);
  setFont(font);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("pnlMain"));
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(4, 4, 4, 4);
  pgcMain = new TPageControl(panel);
  pgcMain->setObjectName(QStringLiteral("pgcMain"));
  panelLayout->addWidget(pgcMain);
  auto* windowLayout = new QVBoxLayout(this);
  windowLayout->setContentsMargins(0, 0, 0, 0);
  windowLayout->addWidget(panel);

  pgcMain->SetImages(QImage(kTabImagesFile), QSize(kTabImageSize, kTabImageSize));
  BuildPages();
  FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate() {
  move(0, 0);
  // The design's tabs are smaller than the style would make them.
  pgcMain->SetTabSize(QSize(0, 0));
  pgcMain->SetTabSize(QSize(50, 24));
  pgcMain->setCurrentIndex(0);
  FPlayer = SamplePlayer();
  LoadDescriptions();
  // OpenCustomers dereferences grdCustomers and FCustomersModel, so it must run after BuildPages
  // has created them.
  OpenCustomers();
  edtXmlData->setPlainText(ReadLines(kEmployeesFile).join(QLatin1Char('\n')));
  CreateLoggers();
  // The calculator logs through qmCalculator, which exists only now.
  AddCalculator();
}

void TfrmMain::OpenCustomers() {
  try {
    // Reload still runs after a failed load, so the grid reflects whatever the data set holds.
    FCustomers->LoadFromFile("Customers.cds");
  } catch (const std::exception& e) {
    // The grid stays empty; the page says why and the program goes on.
    grdCustomers->setToolTip(QString::fromUtf8(e.what()));
    grdCustomers->setEnabled(false);
  }
  FCustomersModel->Reload();
}

void TfrmMain::AddCalculator() {
  // FCalculatorPlace must already have a layout, set up while the pages were built.
  FCalculator = new TCalculatorPanel(*qmCalculator, this, FCalculatorPlace);
  FCalculator->setObjectName(QStringLiteral("pnlCalculator"));
  FCalculatorPlace->layout()->addWidget(FCalculator);
}

TCalculatorPanel& TfrmMain::CalculatorPanel() { return *FCalculator; }

void TfrmMain::LoadDescriptions() {
  // Views and files are paired by index, so kDescriptionFiles needs at least as many entries as
  // FDescriptions.
  for (std::size_t i = 0; i < FDescriptions.size(); ++i)
    LoadDescription(*FDescriptions[i], kDescriptionFiles[static_cast<int>(i)]);
}

void TfrmMain::CreateLoggers() {
  qmCalculator = std::make_unique<TQuillmarLogger>();
  qmCalculator->SetCategory("Calculator");
  qmCalculator->SetCategoryColor(detail::ColorValue(0x00FFDCDC));
  qmCalculator->SetCategoryFontColor(detail::ColorValue(0x005A1E1E));
  qmOrders = std::make_unique<TQuillmarLogger>();
  qmOrders->SetCategory("Orders");
  qmOrders->SetCategoryColor(detail::ColorValue(0x00DCFFDC));
}

QColor TfrmMain::Color() const { return palette().color(QPalette::Window); }

void TfrmMain::SetColor(const QColor& Value) {
  QPalette p = palette();
  p.setColor(QPalette::Window, Value);
  setPalette(p);
  // The constructor paints with the Button role; switching to Window makes the new colour the one
  // that fills the background.
  setBackgroundRole(QPalette::Window);
}

TRect TfrmMain::BoundsRect() const {
  const QRect r = frameGeometry();
  // Right and Bottom are exclusive: left 0 and width 708 give Right 708, so Right - Left gives the
  // width back.
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The native window id is narrowed to 32 bits.
std::uint32_t TfrmMain::Handle() const { return static_cast<std::uint32_t>(winId()); }

bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
  // Only mouse moves on lblMouseCursor and releases on pnlColor trigger handlers; every event
  // still goes on to the base filter, so none is consumed here.
  if (Watched == static_cast<QObject*>(lblMouseCursor) && Event->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(Event)->position();
    // Coordinates are truncated to whole pixels; for example, 12.7 becomes 12.
    Run([&] { lblMouseCursorMouseMove(static_cast<int>(at.x()), static_cast<int>(at.y())); });
  } else if (Watched == static_cast<QObject*>(pnlColor) &&
             Event->type() == QEvent::MouseButtonRelease) {
    Run([this] { pnlColorClick(); });
  }
  return QWidget::eventFilter(Watched, Event);
}

void TfrmMain::Run(const std::function<void()>& Handler) {
  try {
    Handler();
  } catch (const std::exception& e) {
    // What the handlers raise is shown, as an unhandled exception would be,
    // without stopping the program.
    FLastError = QString::fromUtf8(e.what());
    // Only std::exception is caught; the box is opened non-modally and deletes itself on close, so
    // Run returns at once.
    auto* box = new QMessageBox(QMessageBox::Warning, kApplicationTitle, FLastError,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  }
}

}  // namespace quillmar::demo
