// QMViewer: the scratch pad, one line per line id, each replaced in place
// by the next write to it ("LineID@text"). Lines keep the order of their
// first write.
#pragma once

#include <QAbstractTableModel>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmar::viewer {

class TScratchPadModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Lines beyond this many are not added (a sender making up ids cannot
  // grow the pad without end); writes to existing lines still show.
  static constexpr std::size_t kMaxLines = 10000;

  using QAbstractTableModel::QAbstractTableModel;

  // One write: the text up to the first "@" is the line id (none: the empty id).
  void Write(std::string_view MsgText);
  void Clear();
  // The text of line Id, or nullptr.
  const std::string* Line(std::string_view Id) const;

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

 private:
  struct TLine {
    std::string Id;
    std::string Text;
  };
  std::vector<TLine> FLines;
  std::unordered_map<std::string, std::size_t> FRows;
};

}  // namespace quillmar::viewer
