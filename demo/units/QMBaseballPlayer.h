// A value of the application's own type sent through formatters: the
// baseball player record and its two formatters, for qmmUser + 1 (a text
// summary) and qmmUser + 2 (name/value details).
//
//   RegisterPlayerFormatters();                       // once, at start-up
//   Quillmar->SendCustomData(qmmPlayerSummary, "Baseball Player: Whitlock", player);
//
// Money and numbers follow the process's FormatSettings(); with the United
// States settings the sample player's summary reads
//   Teodor Whitlock / All-Star Short Stop / (empty) / Salary: $2,400,000.00 /
//   (empty) / Games Played: 125 / Batting Avg: 0.276
#pragma once

#include <quillmar/QuillmarFormatter.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <string>

namespace quillmar::demo {

inline constexpr std::int32_t qmmPlayerSummary = qmmUser + 1;  // 1001
inline constexpr std::int32_t qmmPlayerDetails = qmmUser + 2;  // 1002

struct TBaseballPlayer {
  std::string LastName;
  std::string FirstName;
  std::string Position;  // "Pitcher" (exactly) gets an ERA line instead of an average
  Currency Salary;
  std::int32_t Games = 0;
  std::int32_t AtBats = 0;
  std::int32_t Hits = 0;
  float ERA = 0;
  bool AllStar = false;
};

// Teodor Whitlock, an all-star short stop: salary 2,400,000.00, 125 games,
// 800 at bats, 221 hits, ERA 0.
TBaseballPlayer SamplePlayer();

// The batting average, Hits / AtBats with three decimals ("0.276"); a
// player who never batted has no average and shows "---".
std::string BattingAverageText(const TBaseballPlayer& Player);

// Seven lines (itStockText): the name; "All-Star " and the position, or
// the position; an empty line; "Salary: " and the money; an empty line;
// "Games Played: " and the games; "ERA: " with two decimals for a pitcher,
// else "Batting Avg: " and BattingAverageText.
class TQMPlayerSummaryFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TQMPlayerSummaryFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override;
  TQuillmarInspectorType InspectorType() override { return itStockText; }
  std::string TypeName() override { return "TBaseballPlayer"; }
};

// Name/value lines (itStockProperties): LastName, FirstName, Position,
// Salary (the money text), Games, AtBats, Hits, ERA (two decimals), AllStar.
class TQMPlayerDetailsFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TQMPlayerDetailsFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override;
  TQuillmarInspectorType InspectorType() override { return itStockProperties; }
  std::string TypeName() override { return "TBaseballPlayer"; }
};

// Registers the summary for qmmPlayerSummary, then the details for
// qmmPlayerDetails, with QuillmarManager. Call once at start-up.
void RegisterPlayerFormatters();

}  // namespace quillmar::demo
