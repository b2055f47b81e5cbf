// QMViewer: watches of timing messages, per method: how often it was timed
// and its shortest, median and longest time.
//
// A timing message reads "ELAPSED - what", ELAPSED in one of the timers'
// forms: "hh:mm:ss.ffffff", "N counts", "N ms" or "N µs" (the last two with
// two decimals and the sender's separators). Messages of another form are
// not counted.
#pragma once

#include <QAbstractTableModel>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmar::viewer {

struct TElapsed {
  double Value;  // microseconds, or counts
  bool Counts;
};

// The elapsed time at the start of a timing message, and what was timed.
std::optional<TElapsed> ParseTiming(std::string_view MsgText, std::string& What);

class TTimingWatchesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum TColumn { colWhat, colCount, colMin, colMedian, colMax, colCount_ };

  using QAbstractTableModel::QAbstractTableModel;

  void Add(std::string_view MsgText);
  void Clear();

  struct TWatch {
    std::string What;
    bool Counts = false;
    std::vector<double> Values;
    double Min = 0, Max = 0;
    mutable std::optional<double> Median;
  };
  const TWatch* Watch(std::string_view What) const;
  static double MedianOf(const TWatch& Watch);

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;

 private:
  std::vector<TWatch> FWatches;
  std::unordered_map<std::string, std::size_t> FRows;  // by what and unit
};

}  // namespace quillmar::viewer
