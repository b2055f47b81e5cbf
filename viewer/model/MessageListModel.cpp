/*
 * Presents a TMessageStore as a Qt table whose rows come from FVisible: the store indices that
 * pass the filter and are not inside a folded method, kept in ascending order. Append stores each
 * message and, unless paused, Consider gathers newly visible indices into a pending list. Publish
 * inserts that list as one row range. Clears, drops and folds publish pending rows first, so
 * indices never outlive the store state they refer to. FConsidered marks how far the store has
 * been scanned, and FHides caches whether each enter row hides its contents. Rebuild resets the
 * model and rescans from zero.
 */
#include "MessageListModel.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

#include "ScratchPadModel.h"
#include "TextFormat.h"
#include "TimingWatchesModel.h"
#include "TypeIcons.h"

namespace quillmar::viewer {

namespace {

QString FromUtf8(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// TColor is 0x00BBGGRR; negative values are system colours we do not know.
QVariant ColorOf(std::int32_t Color) {
  if (Color < 0) return {};
  // For example, 0x000080FF gives red 0xFF, green 0x80 and blue 0.
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

bool IsSeparator(std::int32_t Type) { return Type == qmmSeparator || Type == qmmResetSeparator; }

}  // namespace

TMessageListModel::TMessageListModel(TScratchPadModel* ScratchPad, TTimingWatchesModel* Watches,
                                     QObject* Parent)
    : QAbstractTableModel(Parent), FScratchPad(ScratchPad), FWatches(Watches) {}

void TMessageListModel::Append(const std::vector<TQuillmarMessage>& Batch) {
  std::vector<std::uint32_t> added;
  for (const TQuillmarMessage& msg : Batch) {
    if (msg.MsgType() == qmmClear) {
      // Pending indices are published before the reset; otherwise they would be inserted later and
      // point at entries Clear removed.
      Publish(added);
      Clear();
      continue;
    }
    if (msg.MsgType() == qmmScratchPad) {
      // Scratch-pad messages never enter the store, so they take no row and do not count toward
      // the limit.
      if (FScratchPad) FScratchPad->Write(msg.MsgText());
      continue;
    }
    // Timing messages go to the watches and still continue into the list.
    if (msg.MsgType() == qmmTiming && FWatches) FWatches->Add(msg.MsgText());
    if (FStore.Size() >= FMaxMessages) {
      // DropOldestHalf renumbers the store, so the pending indices must be published while they
      // are still right.
      Publish(added);
      DropOldestHalf();
    }
    std::int32_t folded = -1;
    FStore.Add(msg, folded);
    // FFolds becoming non-zero is what turns on the parent walk in Folded.
    if (folded >= 0) {
      // Only rows after the folded enter can be inside it.
      ++FFolds;
      if (FHides.size() > static_cast<std::size_t>(folded)) {
        std::fill(FHides.begin() + folded, FHides.end(), std::int8_t{-1});
      }
    }
    // While paused, messages are stored, but FConsidered does not advance, so the rebuild on
    // unpause picks them up.
    if (FPaused) continue;
    if (folded >= 0) {
      // Considered first so the rows up to the collapsing exit are pending; Fold then strips the
      // hidden ones from both the pending list and FVisible.
      Consider(added);
      Fold(folded, added);
    }
  }
  // Catches the messages stored after the last fold.
  if (!FPaused) Consider(added);
  Publish(added);
}

void TMessageListModel::DropOldestHalf() {
  // For example, at 5,000,000 stored, 2,500,000 go, and every surviving index drops by that many.
  const std::size_t count = FStore.Size() / 2;
  FStore.DropOldest(count);
  std::unordered_set<std::uint32_t> unfolded;
  // Unfolded marks on dropped rows vanish with them.
  for (const std::uint32_t i : FUnfolded) {
    if (i >= count) unfolded.insert(static_cast<std::uint32_t>(i - count));
  }
  FUnfolded = std::move(unfolded);
  FFolds = 0;
  // Recounted from the re-nested survivors: an exit whose enter was dropped no longer folds
  // anything.
  for (std::size_t i = 0; i < FStore.Size(); ++i) FFolds += FStore.At(i).FoldEnd >= 0 ? 1 : 0;
  // Every index shifted, so the cache starts over.
  FHides.clear();
  TQuillmarMessage note;
  note.SetMsgType(qmmWarning);
  note.SetAppName("QMViewer");
  note.SetMsgText(std::to_string(count) + " oldest message(s) forgotten: the viewer keeps at most " +
                  std::to_string(FMaxMessages));
  std::int32_t folded = -1;
  // A warning never folds, so the note simply lands after the kept messages.
  FStore.Add(note, folded);
  Rebuild();
}

void TMessageListModel::AddMissed(std::uint64_t Count) {
  TQuillmarMessage msg;
  msg.SetMsgType(qmmWarning);
  msg.SetAppName("QMViewer");
  msg.SetMsgText(std::to_string(Count) +
                 " message(s) missed: the viewer fell behind the dispatcher's backlog");
  // Goes through Append, so the limit and pausing apply to the note as to any message.
  Append({msg});
}

void TMessageListModel::Clear() {
  beginResetModel();
  FStore.Clear();
  FVisible.clear();
  FUnfolded.clear();
  FFolds = 0;
  FHides.clear();
  FConsidered = 0;
  endResetModel();
}

void TMessageListModel::SetFilter(TMessageFilter Filter) {
  FFilter = std::move(Filter);
  Rebuild();
}

void TMessageListModel::SetPaused(bool Paused) {
  if (Paused == FPaused) return;
  FPaused = Paused;
  // Folds may have closed over rows shown before the pause.
  if (!FPaused) Rebuild();
}

bool TMessageListModel::ToggleFold(int Row) {
  if (Row < 0 || Row >= rowCount()) return false;
  const std::uint32_t index = FVisible[static_cast<std::size_t>(Row)];
  if (FStore.At(index).FoldEnd < 0) return false;
  // erase returns 0 when the index was not unfolded, which then inserts it, so each call flips the
  // state.
  if (!FUnfolded.erase(index)) FUnfolded.insert(index);
  // Any enter nested inside this one may change, so the whole cache is dropped.
  FHides.clear();
  Rebuild();
  return true;
}

// Hidden inside a folded method: any enclosing enter row folded and not opened.
bool TMessageListModel::Folded(const TStoredMessage& Msg) const {
  // Until a collapsing exit has been seen, no walk is done at all.
  return FFolds != 0 && Msg.Parent >= 0 && EnterHides(Msg.Parent);
}

bool TMessageListModel::EnterHides(std::int32_t Enter) const {
  // The cache grows lazily, with new entries unknown.
  if (FHides.size() < FStore.Size()) FHides.resize(FStore.Size(), -1);
  std::vector<std::int32_t> unknown;
  std::int32_t p = Enter;
  // Walks up the parents until a known entry or the top. For example, with chain 0 ← 5 ← 9 and
  // FHides[0] known as 1, unknown becomes [9, 5], and both are set to 1.
  for (; p >= 0 && FHides[static_cast<std::size_t>(p)] < 0; p = FStore.At(static_cast<std::size_t>(p)).Parent) {
    unknown.push_back(p);
  }
  // Reaching the top with nothing known starts from "does not hide".
  bool hides = p >= 0 && FHides[static_cast<std::size_t>(p)] == 1;
  // Outermost first: each enter hides when it is folded or its parent hides.
  for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
    const auto at = static_cast<std::size_t>(*it);
    hides = hides || (FStore.At(at).FoldEnd >= 0 && FUnfolded.count(static_cast<std::uint32_t>(at)) == 0);
    FHides[at] = hides ? 1 : 0;
  }
  return hides;
}

void TMessageListModel::Consider(std::vector<std::uint32_t>& Added) {
  // FConsidered advances past rows that are not added too, so each store entry is tested once
  // between rebuilds.
  for (; FConsidered < FStore.Size(); ++FConsidered) {
    const TStoredMessage& m = FStore.At(FConsidered);
    if (FFilter.Matches(FStore, m) && !Folded(m)) {
      Added.push_back(static_cast<std::uint32_t>(FConsidered));
    }
  }
}

// The method entered at Enter was folded: rows of it already listed go.
void TMessageListModel::Fold(std::int32_t Enter, std::vector<std::uint32_t>& Added) {
  const auto hidden = [&](std::uint32_t i) {
    return i > static_cast<std::uint32_t>(Enter) && Folded(FStore.At(i));
  };
  Added.erase(std::remove_if(Added.begin(), Added.end(), hidden), Added.end());
  // FVisible is ascending, so every row that can be inside the fold lies after this position.
  const auto from = static_cast<std::size_t>(
      std::upper_bound(FVisible.begin(), FVisible.end(), static_cast<std::uint32_t>(Enter)) -
      FVisible.begin());
  // Removed in runs from the end, so earlier row numbers stay right.
  for (std::size_t i = FVisible.size(); i > from;) {
    --i;
    if (!hidden(FVisible[i])) continue;
    std::size_t start = i;
    while (start > from && hidden(FVisible[start - 1])) --start;
    beginRemoveRows({}, static_cast<int>(start), static_cast<int>(i));
    FVisible.erase(FVisible.begin() + static_cast<std::ptrdiff_t>(start),
                   FVisible.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    endRemoveRows();
    // The loop decrement then continues just before the removed run.
    i = start;
  }
}

void TMessageListModel::Publish(std::vector<std::uint32_t>& Added) {
  if (Added.empty()) return;
  const int first = static_cast<int>(FVisible.size());
  // For example, with 10 rows and 3 pending, rows 10 to 12 are inserted in one step.
  beginInsertRows({}, first, first + static_cast<int>(Added.size()) - 1);
  FVisible.insert(FVisible.end(), Added.begin(), Added.end());
  endInsertRows();
  Added.clear();
}

void TMessageListModel::Rebuild() {
  beginResetModel();
  FVisible.clear();
  FConsidered = 0;
  std::vector<std::uint32_t> all;
  // While paused, nothing is considered, so the rebuilt list is empty and FConsidered stays 0
  // until SetPaused(false) rebuilds.
  if (!FPaused) Consider(all);
  FVisible = std::move(all);
  endResetModel();
}

int TMessageListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(FVisible.size());
}

int TMessageListModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : colCount;
}

QVariant TMessageListModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= rowCount()) return {};
  const std::size_t index = FVisible[static_cast<std::size_t>(Index.row())];
  const TStoredMessage& m = FStore.At(index);
  switch (Role) {
    case Qt::DisplayRole:
      return Display(index, Index.column());
    case Qt::DecorationRole:
      return Index.column() == colType ? QVariant(TypeIcon(m.Type)) : QVariant();
    case Qt::BackgroundRole:
      return Background(m, Index.column());
    case Qt::ForegroundRole:
      // Name id 0 is the empty name, so the font colour applies only when a category is set.
      return Index.column() == colCategory && m.Category != 0 ? ColorOf(m.CategoryFontColor)
                                                              : QVariant();
    case kIndexRole:
      return static_cast<qulonglong>(index);
    case kDepthRole:
      return m.Depth;
    case kMsgTypeRole:
      return m.Type;
    default:
      return {};
  }
}

QVariant TMessageListModel::Display(std::size_t Index, int Column) const {
  const TStoredMessage& m = FStore.At(Index);
  switch (Column) {
    case colTime:
      return QString::fromStdString(dispatcher::FormatTimeOfDay(m.Stamp.Time));
    case colType:
      return QString::fromStdString(dispatcher::MessageTypeName(m.Type));
    case colApp:
      return QString::fromStdString(FStore.Name(m.App));
    case colProcess:
      return m.ProcessID;
    case colThread:
      return QString::fromStdString(FStore.Name(m.Thread));
    case colCategory:
      return QString::fromStdString(FStore.Name(m.Category));
    case colText: {
      // Forty U+2500 horizontal box-drawing characters form the separator line.
      if (IsSeparator(m.Type)) return QString(40, QChar(0x2500));
      // Four spaces per nesting level; for example, depth 2 indents by 8.
      QString text(m.Depth * 4, QLatin1Char(' '));
      if (m.FoldEnd >= 0) {
        // FUnfolded holds store indices, which is why Index and not the row is looked up.
        const bool open = FUnfolded.count(static_cast<std::uint32_t>(Index)) != 0;
        text += open ? QStringLiteral("\u25BC ") : QStringLiteral("\u25B6 ");
      }
      return text + FromUtf8(m.Text());
    }
    default:
      return {};
  }
}

QVariant TMessageListModel::Background(const TStoredMessage& m, int Column) const {
  // A category cell's own colour takes precedence over every type-based background.
  if (Column == colCategory && m.Category != 0) return ColorOf(m.CategoryColor);
  if (IsSeparator(m.Type)) return QColor(0xE0, 0xE0, 0xE0);
  if (m.Type == qmmCheckPoint) return QColor(0xDD, 0xEE, 0xFF);
  if (m.Type == qmmError || m.Type == qmmException) return QColor(0xFF, 0xE4, 0xE1);
  if (m.Type == qmmWarning) return QColor(0xFF, 0xF8, 0xDC);
  return {};
}

QVariant TMessageListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  static const char* const kNames[] = {"Time",   "Type",     "Application", "Process",
                                       "Thread", "Category", "Text"};
  // kNames follows the TColumn order, so Section indexes it directly.
  return Section >= 0 && Section < colCount ? QString::fromLatin1(kNames[Section]) : QVariant();
}

}  // namespace quillmar::viewer
