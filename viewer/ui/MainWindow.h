// QMViewer: the main window. The message list with its filter bar on top,
// the details of the selected message beside it, and the scratch pad and
// the timing watches as docks. Messages come from the dispatcher's stream
// or from a JSON-lines file.
#pragma once

#include <QMainWindow>

#include <memory>

#include "MessageListModel.h"
#include "ScratchPadModel.h"
#include "TimingWatchesModel.h"

class QComboBox;
class QLineEdit;
class QTreeView;
class QAction;

namespace quillmar::viewer {

class TDetailsPane;
class TDispatcherLink;
class TJsonLinesFile;
class TSearchHighlight;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWindow(QWidget* Parent = nullptr);
  ~TMainWindow() override;

  // Subscribes to the dispatcher at SocketPath (empty: the user's own).
  void ConnectToDispatcher(const QString& SocketPath, bool StartDispatcher);
  // Shows the messages of a JSON-lines file, following it when asked.
  bool OpenLogFile(const QString& Path, bool Follow);
  // Adds messages as if they had arrived.
  void Deliver(const std::vector<TQuillmarMessage>& Batch);

  TMessageListModel& Model() noexcept { return FModel; }
  TScratchPadModel& ScratchPad() noexcept { return FScratchPad; }
  TTimingWatchesModel& Watches() noexcept { return FWatches; }
  TDetailsPane& Details() noexcept { return *FDetails; }
  QTreeView& List() noexcept { return *FList; }
  void SelectRow(int Row);
  // Writes the shown messages to Path as JSON lines.
  bool SaveShown(const QString& Path, QString& Error) const;
  // The selected rows as tab-separated text.
  QString SelectedText() const;

 private:
  void BuildList();
  void BuildToolBar();
  void BuildFilterBar();
  void BuildDocks();
  void ShowSelected();
  void ApplyFilter();
  void RefreshChoices();
  void Save();
  void Copy();
  void Open();

  TScratchPadModel FScratchPad;
  TTimingWatchesModel FWatches;
  TMessageListModel FModel;
  QTreeView* FList;
  TDetailsPane* FDetails;
  QLineEdit* FSearch;
  TSearchHighlight* FHighlight;
  QComboBox* FApp;
  QComboBox* FCategory;
  QComboBox* FThread;
  QAction* FPause;
  std::vector<QAction*> FTypeActions;
  std::unique_ptr<TDispatcherLink> FLink;
  std::unique_ptr<TJsonLinesFile> FFile;
  std::size_t FNamesSeen = 0;
};

}  // namespace quillmar::viewer
