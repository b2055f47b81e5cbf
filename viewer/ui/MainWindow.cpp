/*
 * Builds the viewer's main window: the message list beside the details pane, a main tool bar, a
 * filter bar, and docks for the scratch pad and the watches. Messages come from one source at a
 * time, either a dispatcher link or a log file. Both hand their batches to Deliver, which appends
 * them to the list model and refreshes the filter choices when new names were stored. Every filter
 * control leads to ApplyFilter, which rebuilds the whole filter, and the current row drives the
 * details pane through ShowSelected.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <set>

#include "DetailsPane.h"
#include "DispatcherLink.h"
#include "JsonLinesFile.h"
#include "SearchHighlight.h"
#include "TextFormat.h"
#include "TypeIcons.h"

namespace quillmar::viewer {

namespace {

// The types a user filters by; the rest are rare enough to stay shown.
constexpr std::int32_t kFilterTypes[] = {
    qmmInfo,       qmmWarning,    qmmError,     qmmException,          qmmNote,
    qmmReminder,   qmmCheckPoint, qmmSeparator, qmmEnterMethod,        qmmExitMethod,
    qmmExitMethodCollapse, qmmTiming};

void FillChoices(QComboBox* Box, const std::set<std::string>& Names) {
  // The current choice is restored by its text after the rebuild; when that text is gone, the
  // "(all)" entry at index 0 is chosen.
  const QString current = Box->currentText();
  Box->clear();
  Box->addItem(QObject::tr("(all)"));
  for (const std::string& name : Names) Box->addItem(QString::fromStdString(name));
  const int at = Box->findText(current);
  Box->setCurrentIndex(at < 0 ? 0 : at);
}

std::string Choice(const QComboBox* Box) {
  // Index 0 is "(all)" and gives the empty string, and so does -1, an empty box.
  return Box->currentIndex() <= 0 ? std::string() : Box->currentText().toStdString();
}

}  // namespace

TMainWindow::TMainWindow(QWidget* Parent)
    : QMainWindow(Parent), FModel(&FScratchPad, &FWatches), FDetails(new TDetailsPane) {
  setWindowTitle(tr("QMViewer"));
  BuildList();
  // The main tool bar is built first because BuildFilterBar starts a new tool bar row below it.
  BuildToolBar();
  BuildFilterBar();
  BuildDocks();
  auto* split = new QSplitter(this);
  split->addWidget(FList);
  split->addWidget(FDetails);
  // The list gets three parts of any extra width for every two that the details pane gets.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  setCentralWidget(split);
  statusBar()->showMessage(tr("No source yet: open a log file, or wait for the dispatcher"));
  resize(1280, 760);
}

TMainWindow::~TMainWindow() = default;

void TMainWindow::BuildList() {
  FList = new QTreeView;
  FList->setModel(&FModel);
  FList->setRootIsDecorated(false);
  FList->setUniformRowHeights(true);  // no per-row measuring: a million rows stay smooth
  FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FList->setAlternatingRowColors(false);
  FList->header()->setStretchLastSection(true);
  FHighlight = new TSearchHighlight(FList);
  // The text column is drawn by TSearchHighlight, which gets the search text in ApplyFilter.
  FList->setItemDelegateForColumn(TMessageListModel::colText, FHighlight);
  const int widths[] = {96, 110, 110, 64, 80, 90};
  for (int c = 0; c < 6; ++c) FList->setColumnWidth(c, widths[c]);
  connect(FList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TMainWindow::ShowSelected);
  connect(FList, &QTreeView::doubleClicked, this,
          [this](const QModelIndex& Index) { FModel.ToggleFold(Index.row()); });
  // Follow the newest message while the user is at the bottom.
  connect(&FModel, &QAbstractItemModel::rowsInserted, this, [this] {
    // Scrolls only while no row is current; once the user picks a row, new messages leave the view
    // where it is.
    if (!FList->currentIndex().isValid()) FList->scrollToBottom();
  });
}

void TMainWindow::BuildToolBar() {
  QToolBar* bar = addToolBar(tr("Main"));
  bar->setObjectName(QStringLiteral("main"));
  bar->addAction(tr("Open..."), this, &TMainWindow::Open);
  bar->addAction(tr("Save..."), this, &TMainWindow::Save);
  bar->addAction(tr("Copy"), this, &TMainWindow::Copy)->setShortcut(QKeySequence::Copy);
  FPause = bar->addAction(tr("Pause"));
  FPause->setCheckable(true);
  connect(FPause, &QAction::toggled, this, [this](bool On) { FModel.SetPaused(On); });
  bar->addAction(tr("Clear"), this, [this] {
    // Empties the list, the scratch pad and the watches together, and blanks the details pane.
    FModel.Clear();
    FScratchPad.Clear();
    FWatches.Clear();
    FDetails->ShowNothing();
  });
  auto* zoomIn = bar->addAction(tr("Zoom +"));
  auto* zoomOut = bar->addAction(tr("Zoom -"));
  // Both zoom actions share this factor, each press doubling or halving it: 1, 2, 4, then back to
  // 2.
  auto zoom = std::make_shared<double>(1.0);
  connect(zoomIn, &QAction::triggered, this, [this, zoom] { FDetails->SetZoom(*zoom *= 2); });
  connect(zoomOut, &QAction::triggered, this, [this, zoom] { FDetails->SetZoom(*zoom /= 2); });
}

void TMainWindow::BuildFilterBar() {
  // The break puts the filter bar on its own row under the main tool bar.
  addToolBarBreak();
  QToolBar* bar = addToolBar(tr("Filter"));
  bar->setObjectName(QStringLiteral("filter"));
  FSearch = new QLineEdit;
  FSearch->setPlaceholderText(tr("Search text"));
  FSearch->setClearButtonEnabled(true);
  connect(FSearch, &QLineEdit::textChanged, this, &TMainWindow::ApplyFilter);
  bar->addWidget(FSearch);
  auto* types = new QToolButton;
  types->setText(tr("Types"));
  types->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(types);
  for (const std::int32_t type : kFilterTypes) {
    QAction* a = menu->addAction(TypeIcon(type), QString::fromStdString(dispatcher::MessageTypeName(type)));
    a->setCheckable(true);
    // Every type starts checked, so all types are shown until the user unchecks one.
    a->setChecked(true);
    a->setData(type);
    connect(a, &QAction::toggled, this, &TMainWindow::ApplyFilter);
    FTypeActions.push_back(a);
  }
  types->setMenu(menu);
  bar->addWidget(types);
  // Looping over the members' addresses lets one loop create and set up all three boxes.
  for (QComboBox** box : {&FApp, &FCategory, &FThread}) {
    *box = new QComboBox;
    (*box)->setMinimumContentsLength(12);
    (*box)->addItem(tr("(all)"));
    // activated fires only on a user's choice, not when FillChoices rebuilds the list, so
    // refreshing the choices does not refilter.
    connect(*box, &QComboBox::activated, this, &TMainWindow::ApplyFilter);
  }
  bar->addWidget(new QLabel(tr(" Application ")));
  bar->addWidget(FApp);
  bar->addWidget(new QLabel(tr(" Category ")));
  bar->addWidget(FCategory);
  bar->addWidget(new QLabel(tr(" Thread ")));
  bar->addWidget(FThread);
}

void TMainWindow::BuildDocks() {
  const auto dock = [this](const QString& Title, QAbstractItemModel* Model) {
    auto* view = new QTableView;
    view->setModel(Model);
    view->verticalHeader()->setVisible(false);
    view->horizontalHeader()->setStretchLastSection(true);
    auto* d = new QDockWidget(Title, this);
    d->setObjectName(Title);
    d->setWidget(view);
    addDockWidget(Qt::BottomDockWidgetArea, d);
    return d;
  };
  QDockWidget* pad = dock(tr("Scratch pad"), &FScratchPad);
  QDockWidget* watches = dock(tr("Watches"), &FWatches);
  // Puts the watches dock beside the scratch pad instead of below it.
  splitDockWidget(pad, watches, Qt::Horizontal);
}

void TMainWindow::ConnectToDispatcher(const QString& SocketPath, bool StartDispatcher) {
  // Only one source stays: the log file is dropped before the link is made, and OpenLogFile drops
  // the link in the same way.
  FFile.reset();
  FLink = std::make_unique<TDispatcherLink>(
      SocketPath, [this](const auto& Batch) { Deliver(Batch); },
      [this](std::uint64_t Count) { FModel.AddMissed(Count); });
  connect(FLink.get(), &TDispatcherLink::StatusChanged, this,
          [this](const QString& Text) { statusBar()->showMessage(Text); });
  FLink->Open(StartDispatcher);
}

bool TMainWindow::OpenLogFile(const QString& Path, bool Follow) {
  FLink.reset();
  FFile = std::make_unique<TJsonLinesFile>([this](const auto& Batch) { Deliver(Batch); });
  QString error;
  if (!FFile->Open(Path, Follow, error)) {
    // The reason goes to the status bar and the caller gets false.
    statusBar()->showMessage(tr("cannot open %1: %2").arg(Path, error));
    return false;
  }
  statusBar()->showMessage((Follow ? tr("following %1") : tr("showing %1")).arg(Path));
  return true;
}

void TMainWindow::Deliver(const std::vector<TQuillmarMessage>& Batch) {
  FModel.Append(Batch);
  // Choices are rebuilt only when the store's name count differs from the last count seen.
  if (FModel.Store().Names().Count() != FNamesSeen) RefreshChoices();
}

// The choice lists grow with the names seen; only when a new one came.
void TMainWindow::RefreshChoices() {
  FNamesSeen = FModel.Store().Names().Count();
  std::set<std::string> apps, categories, threads;
  const TMessageStore& store = FModel.Store();
  // Names are few; scanning the newest rows finds the new ones.
  const std::size_t from = store.Size() > 20000 ? store.Size() - 20000 : 0;
  for (std::size_t i = from; i < store.Size(); ++i) {
    const TStoredMessage& m = store.At(i);
    apps.insert(store.Name(m.App));
    if (m.Category) categories.insert(store.Name(m.Category));
    threads.insert(store.Name(m.Thread));
  }
  for (int i = 1; i < FApp->count(); ++i) apps.insert(FApp->itemText(i).toStdString());
  for (int i = 1; i < FCategory->count(); ++i) categories.insert(FCategory->itemText(i).toStdString());
  for (int i = 1; i < FThread->count(); ++i) threads.insert(FThread->itemText(i).toStdString());
  FillChoices(FApp, apps);
  FillChoices(FCategory, categories);
  FillChoices(FThread, threads);
}

void TMainWindow::ApplyFilter() {
  TMessageFilter filter;
  filter.Text = FSearch->text().toStdString();
  // The highlight gets the same text, so matches are marked in the text column.
  FHighlight->SetSearch(FSearch->text());
  for (const QAction* a : FTypeActions) {
    // Only unchecked types go into HiddenTypes, so types outside kFilterTypes are never added to
    // it.
    if (!a->isChecked()) filter.HiddenTypes.insert(a->data().toInt());
  }
  filter.App = Choice(FApp);
  filter.Category = Choice(FCategory);
  filter.Thread = Choice(FThread);
  FModel.SetFilter(std::move(filter));
}

void TMainWindow::SelectRow(int Row) {
  FList->setCurrentIndex(FModel.index(Row, 0));
  // The explicit call also refreshes the details when Row was already current, because then no
  // currentRowChanged signal fires.
  ShowSelected();
}

void TMainWindow::ShowSelected() {
  const QModelIndex current = FList->currentIndex();
  if (!current.isValid()) {
    FDetails->ShowNothing();
    return;
  }
  // The view row is mapped to its store position through StoreIndex before the message is read.
  const TStoredMessage& m = FModel.Store().At(FModel.StoreIndex(current.row()));
  FDetails->Show(DecodeDetails(m.Content, m.Details(), FModel.Store().Name(m.TypeName)));
}

bool TMainWindow::SaveShown(const QString& Path, QString& Error) const {
  // QSaveFile writes aside and replaces Path only on commit, so an error leaves any existing file
  // untouched.
  QSaveFile file(Path);
  if (!file.open(QIODevice::WriteOnly)) {
    Error = file.errorString();
    return false;
  }
  // Only the rows the model shows now are written, each formatted by FormatJsonLine; a short write
  // counts as a failure.
  for (int row = 0; row < FModel.rowCount(); ++row) {
    const std::string line = dispatcher::FormatJsonLine(FModel.Store().Message(FModel.StoreIndex(row)));
    if (file.write(line.data(), static_cast<qint64>(line.size())) != static_cast<qint64>(line.size())) {
      Error = file.errorString();
      return false;
    }
  }
  if (!file.commit()) {
    Error = file.errorString();
    return false;
  }
  return true;
}

QString TMainWindow::SelectedText() const {
  QModelIndexList rows = FList->selectionModel()->selectedRows();
  // selectedRows is not ordered by row; sorting puts the copied rows top to bottom.
  std::sort(rows.begin(), rows.end());
  QString text;
  for (const QModelIndex& row : rows) {
    QStringList cells;
    for (int c = 0; c < TMessageListModel::colCount; ++c) {
      cells << FModel.index(row.row(), c).data().toString().trimmed();
    }
    // Cells are tab-separated and each row ends with a newline, so the text pastes as a table.
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

void TMainWindow::Save() {
  const QString path = QFileDialog::getSaveFileName(this, tr("Save shown messages"), {},
                                                    tr("JSON lines (*.jsonl);;All files (*)"));
  if (path.isEmpty()) return;
  QString error;
  if (!SaveShown(path, error)) QMessageBox::warning(this, tr("QMViewer"), tr("Cannot save: %1").arg(error));
}

void TMainWindow::Copy() { QApplication::clipboard()->setText(SelectedText()); }

void TMainWindow::Open() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Open a log file"), {},
                                                    tr("JSON lines (*.jsonl *.qlog.jsonl);;All files (*)"));
  // The file is opened with Follow set, as the status bar then reports.
  if (!path.isEmpty()) OpenLogFile(path, true);
}

}  // namespace quillmar::viewer
