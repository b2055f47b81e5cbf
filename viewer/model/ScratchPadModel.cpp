/*
 * Keeps the scratch pad as a two-column table of line id and text. Write splits each message at
 * its first "@", then either replaces the text of a known id in place or appends a new row. FRows
 * maps each id to its index in FLines, so neither path needs a scan, and Clear empties both
 * together to keep them in step.
 */
#include "ScratchPadModel.h"

namespace quillmar::viewer {

void TScratchPadModel::Write(std::string_view MsgText) {
  const std::size_t at = MsgText.find('@');
  // A message with no "@" gives the empty id and the whole message as text; "a@b@c" gives id "a"
  // and text "b@c".
  const std::string id(at == std::string_view::npos ? std::string_view() : MsgText.substr(0, at));
  const std::string_view text = at == std::string_view::npos ? MsgText : MsgText.substr(at + 1);
  if (const auto it = FRows.find(id); it != FRows.end()) {
    FLines[it->second].Text = text;
    const QModelIndex cell = index(static_cast<int>(it->second), 1);
    // Only the text column changes; the row keeps the place of its first write.
    emit dataChanged(cell, cell);
    return;
  }
  if (FLines.size() >= kMaxLines) return;
  const int row = static_cast<int>(FLines.size());
  beginInsertRows({}, row, row);
  FRows.emplace(id, FLines.size());
  FLines.push_back({id, std::string(text)});
  endInsertRows();
}

void TScratchPadModel::Clear() {
  beginResetModel();
  FLines.clear();
  FRows.clear();
  endResetModel();
}

const std::string* TScratchPadModel::Line(std::string_view Id) const {
  const auto it = FRows.find(std::string(Id));
  // The pointer points into FLines, so a later Write that adds a line may move it, and Clear drops
  // it.
  return it == FRows.end() ? nullptr : &FLines[it->second].Text;
}

int TScratchPadModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(FLines.size());
}

int TScratchPadModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : 2; }

QVariant TScratchPadModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Role != Qt::DisplayRole) return {};
  const TLine& line = FLines[static_cast<std::size_t>(Index.row())];
  return QString::fromStdString(Index.column() == 0 ? line.Id : line.Text);
}

QVariant TScratchPadModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  return Section == 0 ? QStringLiteral("Line") : QStringLiteral("Text");
}

}  // namespace quillmar::viewer
