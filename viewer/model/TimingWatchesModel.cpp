/*
 * Turns timing messages into per-method statistics. ParseTiming splits "ELAPSED - what" and reads
 * ELAPSED, through the helpers below, as microseconds or a count. Add files the value under a
 * watch keyed by the what and its unit, updating count, minimum and maximum at once. MedianOf
 * computes the median only when asked and caches it in the watch until the next value comes, so
 * repaints do not re-sort.
 */
#include "TimingWatchesModel.h"

#include <algorithm>
#include <charconv>

namespace quillmar::viewer {

namespace {

// Digits of a number written with any grouping and a decimal separator
// (two decimals), as the timers write it.
std::optional<double> ParseGrouped(std::string_view Text) {
  // Every non-digit is dropped and the last two digits are taken as decimals, so "1,234.56" and
  // "1.234,56" both give 123456 and then 1234.56.
  std::string digits;
  for (const char c : Text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Fewer than three digits cannot hold a whole part and the two decimals; more than thirty are
  // refused.
  if (digits.size() < 3 || digits.size() > 30) return std::nullopt;
  double value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value / 100;
}

std::optional<double> ParseStopwatch(std::string_view Text) {
  // hh:mm:ss.ffffff, the hours possibly longer
  const std::size_t dot = Text.rfind('.');
  // The fraction must be exactly six digits after the last dot, and at least the eight characters
  // of "hh:mm:ss" must come before it.
  if (dot == std::string_view::npos || Text.size() - dot != 7 || dot < 8) return std::nullopt;
  unsigned long long h = 0, m = 0, s = 0, us = 0;
  const auto num = [&](std::string_view part, unsigned long long& out) {
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size();
  };
  if (Text[dot - 3] != ':' || Text[dot - 6] != ':' || !num(Text.substr(0, dot - 6), h) ||
      !num(Text.substr(dot - 5, 2), m) || !num(Text.substr(dot - 2, 2), s) ||
      !num(Text.substr(dot + 1), us) || h > 1000000) {
    return std::nullopt;
  }
  // "01:02:03.000004" gives ((1 * 60 + 2) * 60 + 3) * 1000000 + 4 = 3723000004 microseconds.
  return static_cast<double>(((h * 60 + m) * 60 + s) * 1000000 + us);
}

}  // namespace

std::optional<TElapsed> ParseTiming(std::string_view MsgText, std::string& What) {
  const std::size_t dash = MsgText.find(" - ");
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view elapsed = MsgText.substr(0, dash);
  // What is set whenever " - " is found, even when the elapsed part then fails to parse.
  What = MsgText.substr(dash + 3);
  const auto endsWith = [&](std::string_view unit) {
    // The part must be longer than the unit, so " ms" alone is not read as milliseconds.
    return elapsed.size() > unit.size() && elapsed.substr(elapsed.size() - unit.size()) == unit;
  };
  if (endsWith(" counts")) {
    long long n = 0;
    const std::string_view digits = elapsed.substr(0, elapsed.size() - 7);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return TElapsed{static_cast<double>(n), true};
  }
  if (endsWith(" ms")) {
    const auto v = ParseGrouped(elapsed.substr(0, elapsed.size() - 3));
    return v ? std::optional<TElapsed>({*v * 1000, false}) : std::nullopt;
  }
  // This suffix is four bytes long, because the micro sign takes two bytes in UTF-8.
  if (endsWith(" \u00B5s")) {
    const auto v = ParseGrouped(elapsed.substr(0, elapsed.size() - 4));
    return v ? std::optional<TElapsed>({*v, false}) : std::nullopt;
  }
  const auto v = ParseStopwatch(elapsed);
  return v ? std::optional<TElapsed>({*v, false}) : std::nullopt;
}

void TTimingWatchesModel::Add(std::string_view MsgText) {
  std::string what;
  const std::optional<TElapsed> elapsed = ParseTiming(MsgText, what);
  if (!elapsed) return;
  // The extra byte keeps a counts watch apart from a time watch with the same what.
  const std::string key = what + (elapsed->Counts ? "\x01" : "");
  auto it = FRows.find(key);
  if (it == FRows.end()) {
    const int row = static_cast<int>(FWatches.size());
    beginInsertRows({}, row, row);
    it = FRows.emplace(key, FWatches.size()).first;
    // Values starts empty; the push below adds the first value, which is already Min and Max.
    FWatches.push_back({what, elapsed->Counts, {}, elapsed->Value, elapsed->Value, {}});
    endInsertRows();
  }
  TWatch& w = FWatches[it->second];
  w.Values.push_back(elapsed->Value);
  w.Min = std::min(w.Min, elapsed->Value);
  w.Max = std::max(w.Max, elapsed->Value);
  // Drops the cached median so that MedianOf recomputes it with the new value.
  w.Median.reset();
  emit dataChanged(index(static_cast<int>(it->second), colCount),
                   index(static_cast<int>(it->second), colMax));
}

void TTimingWatchesModel::Clear() {
  beginResetModel();
  FWatches.clear();
  FRows.clear();
  endResetModel();
}

const TTimingWatchesModel::TWatch* TTimingWatchesModel::Watch(std::string_view What) const {
  for (const TWatch& w : FWatches) {
    if (w.What == What) return &w;
  }
  return nullptr;
}

double TTimingWatchesModel::MedianOf(const TWatch& Watch) {
  if (!Watch.Median) {
    std::vector<double> v = Watch.Values;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    // nth_element puts the upper middle value at mid, with all smaller values before it. For an
    // even size the lower middle is the largest of those, so {4, 1, 3, 2} gives (3 + 2) / 2 = 2.5.
    std::nth_element(v.begin(), mid, v.end());
    double median = *mid;
    if (v.size() % 2 == 0) median = (median + *std::max_element(v.begin(), mid)) / 2;
    Watch.Median = median;
  }
  return *Watch.Median;
}

int TTimingWatchesModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : static_cast<int>(FWatches.size());
}

int TTimingWatchesModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : colCount_;
}

QVariant TTimingWatchesModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid()) return {};
  const TWatch& w = FWatches[static_cast<std::size_t>(Index.row())];
  if (Role == Qt::TextAlignmentRole && Index.column() != colWhat) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  if (Role != Qt::DisplayRole) return {};
  // Times are stored in microseconds and shown as milliseconds with three decimals, so 1234.56
  // becomes "1.235 ms".
  const auto show = [&](double v) {
    return w.Counts ? QString::number(v, 'f', 0) + QStringLiteral(" counts")
                    : QString::number(v / 1000, 'f', 3) + QStringLiteral(" ms");
  };
  switch (Index.column()) {
    case colWhat: return QString::fromStdString(w.What);
    case colCount: return static_cast<qulonglong>(w.Values.size());
    case colMin: return show(w.Min);
    case colMedian: return show(MedianOf(w));
    case colMax: return show(w.Max);
    default: return {};
  }
}

QVariant TTimingWatchesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  static const char* const kNames[] = {"Method", "Count", "Min", "Median", "Max"};
  return Section >= 0 && Section < colCount_ ? QString::fromLatin1(kNames[Section]) : QVariant();
}

}  // namespace quillmar::viewer
