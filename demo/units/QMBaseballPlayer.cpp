/*
 * Builds the sample player and turns a TBaseballPlayer carried in formatter data into either seven
 * text lines or nine name/value pairs. Both formatters share SalaryText, so money follows the
 * FormatSettings() in force when the data is formatted. IsPitcher chooses between an ERA line and
 * BattingAverageText. RegisterPlayerFormatters ties each formatter class to its message number
 * through QuillmarManager.
 */
#include "QMBaseballPlayer.h"

#include <quillmar/QuillmarManager.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <string>

namespace quillmar::demo {
namespace {

std::string SalaryText(const TBaseballPlayer& Player) {
  return FormatMoney(Player.Salary, FormatSettings());
}

// Exact and case-sensitive: "pitcher" or "Relief Pitcher" count as batters and get an average
// line.
bool IsPitcher(const TBaseballPlayer& Player) { return Player.Position == "Pitcher"; }

}  // namespace

TBaseballPlayer SamplePlayer() {
  TBaseballPlayer player;
  player.LastName = "Whitlock";
  player.FirstName = "Teodor";
  player.Position = "Short Stop";
  player.Salary = Currency::FromUnits(2400000);
  player.Games = 125;
  player.AtBats = 800;
  player.Hits = 221;
  player.ERA = 0;
  player.AllStar = true;
  return player;
}

std::string BattingAverageText(const TBaseballPlayer& Player) {
  // Returns before the division, which in double would print inf (hits with no at bats) or nan (0
  // / 0) rather than fail.
  if (Player.AtBats == 0) return "---";
  // In double on purpose: 221 / 800 is 0.27625 only in decimal; the binary
  // quotient lies just below and rounds to 0.276.
  return Format("%.3f", {static_cast<double>(Player.Hits) / Player.AtBats});
}

void TQMPlayerSummaryFormatter::FormatData(const TQuillmarFormatterData& Data) {
  const TBaseballPlayer player = Data.As<TBaseballPlayer>();
  AddLine(player.FirstName + " " + player.LastName);
  // The prefix depends only on AllStar: the sample gives "All-Star Short Stop".
  AddLine(player.AllStar ? "All-Star " + player.Position : player.Position);
  AddLine("");
  AddLine("Salary: " + SalaryText(player));
  AddLine("");
  AddLine(Format("Games Played: %d", {player.Games}));
  // A pitcher's AtBats and Hits never show in the summary; an ERA of 3.5 reads "ERA: 3.50".
  if (IsPitcher(player))
    AddLine(Format("ERA: %.2f", {static_cast<double>(player.ERA)}));
  else
    AddLine("Batting Avg: " + BattingAverageText(player));
}

void TQMPlayerDetailsFormatter::FormatData(const TQuillmarFormatterData& Data) {
  const TBaseballPlayer player = Data.As<TBaseballPlayer>();
  AddNameValuePair("LastName", player.LastName);
  AddNameValuePair("FirstName", player.FirstName);
  AddNameValuePair("Position", player.Position);
  AddNameValuePair("Salary", SalaryText(player));
  AddNameValuePair("Games", player.Games);
  AddNameValuePair("AtBats", player.AtBats);
  AddNameValuePair("Hits", player.Hits);
  // Unlike the summary, the details list ERA for every position, so a batter shows 0.00.
  AddNameValuePair("ERA", static_cast<long double>(player.ERA), 2);
  AddNameValuePair("AllStar", player.AllStar);
}

void RegisterPlayerFormatters() {
  QuillmarManager->RegisterCustomFormatter<TQMPlayerSummaryFormatter>(qmmPlayerSummary);
  QuillmarManager->RegisterCustomFormatter<TQMPlayerDetailsFormatter>(qmmPlayerDetails);
}

}  // namespace quillmar::demo
