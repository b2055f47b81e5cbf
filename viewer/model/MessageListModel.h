// QMViewer: the message list as a Qt model.
//
// One row per shown message, one column per field. Messages arrive in
// batches and each batch is one insertion, so a view keeps up with hundreds
// of thousands a second. A "clear" message empties the list, scratch-pad
// writes go to the scratch pad instead of the list, timing messages go to
// both the list and the watches. A method whose exit collapses is shown
// folded: its enter row stands for everything up to that exit until it is
// unfolded. While paused, messages are kept but the list does not change.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "MessageFilter.h"
#include "MessageStore.h"

namespace quillmar::viewer {

class TScratchPadModel;
class TTimingWatchesModel;

class TMessageListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { colTime, colType, colApp, colProcess, colThread, colCategory, colText, colCount };
  // The store index of a row's message.
  static constexpr int kIndexRole = Qt::UserRole + 1;
  static constexpr int kDepthRole = Qt::UserRole + 2;
  static constexpr int kMsgTypeRole = Qt::UserRole + 3;

  // ScratchPad and Watches (either may be null) receive what is theirs.
  TMessageListModel(TScratchPadModel* ScratchPad, TTimingWatchesModel* Watches,
                    QObject* Parent = nullptr);

  // Takes a batch of messages, in order of arrival.
  void Append(const std::vector<TQuillmarMessage>& Batch);
  // A row saying that Count messages were lost on the way.
  void AddMissed(std::uint64_t Count);
  void Clear();
  void SetFilter(TMessageFilter Filter);
  const TMessageFilter& Filter() const noexcept { return FFilter; }
  void SetPaused(bool Paused);
  bool Paused() const noexcept { return FPaused; }
  // At this many messages the oldest half is forgotten, so that a flood
  // cannot take all memory; a row says so.
  void SetMaxMessages(std::size_t Count) { FMaxMessages = std::max<std::size_t>(Count, 2); }
  // Folds or unfolds the method that Row enters; false when it has no fold.
  bool ToggleFold(int Row);

  const TMessageStore& Store() const noexcept { return FStore; }
  std::size_t StoreIndex(int Row) const { return FVisible[static_cast<std::size_t>(Row)]; }

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

 private:
  bool Folded(const TStoredMessage& Msg) const;
  bool EnterHides(std::int32_t Enter) const;
  void Consider(std::vector<std::uint32_t>& Added);
  void Fold(std::int32_t Enter, std::vector<std::uint32_t>& Added);
  void Publish(std::vector<std::uint32_t>& Added);
  void Rebuild();
  void DropOldestHalf();
  QVariant Display(std::size_t Index, int Column) const;
  QVariant Background(const TStoredMessage& Msg, int Column) const;

  TScratchPadModel* FScratchPad;
  TTimingWatchesModel* FWatches;
  TMessageStore FStore;
  TMessageFilter FFilter;
  std::vector<std::uint32_t> FVisible;  // store indices of the rows
  std::size_t FConsidered = 0;          // store entries the rows account for
  std::unordered_set<std::uint32_t> FUnfolded;
  std::size_t FFolds = 0;  // collapsing exits seen
  // Per enter row: whether it hides what it encloses (-1: not known yet).
  // Worked out once, so a deep nest costs no walk per row; forgotten when a
  // fold opens or closes.
  mutable std::vector<std::int8_t> FHides;
  bool FPaused = false;
  std::size_t FMaxMessages = 5000000;
};

}  // namespace quillmar::viewer
