// The balance report's table: the time to each skin's threshold and to each power's first
// purchase, the points per second at each hour, and where progress waits longest; as Markdown
// and as CSV with the same rows.
#pragma once

#include <string>
#include <vector>

#include "apps/balance/Player.h"

namespace balance {

struct Row {
  enum class Kind { Skin, Power, Hour };
  Kind kind;
  std::string name;   // skin key, power name, or "hour N"
  double amount = 0;  // threshold or price; 0 for an hour
  double t = -1;      // game seconds; -1: not reached in the run
  Sample at;          // the state then (unset when not reached)
};

// Every row, in time order; what the run did not reach comes last, in list order.
std::vector<Row> Rows(const Timeline& timeline);

// The longest wait between two unlocks, counting the start as the first skin's unlock and, when
// a skin is not reached, the time from the last unlock to the end of the run as a wait that is
// still open.
struct Stall {
  std::string from, to;  // skin keys; `to` names the skin still waited for when `open`
  double start = 0, seconds = 0;
  bool open = false;
};
Stall LongestWait(const Timeline& timeline);
// One line: "Progress waits longest between level_8 (0:42:10) and level_9 (1:30:00): 47 min 50 s."
std::string Verdict(const Timeline& timeline);

// "1:02:03" (hours, minutes, seconds of game time).
std::string Clock(double seconds);
// A whole amount with thousands separated by commas ("1,200,000"), exponent form past 1e15.
std::string Amount(double value);

std::string Markdown(const Timeline& timeline);
std::string Csv(const Timeline& timeline);

// "payback 5/s": the strategy and the taps a second, and ", boosts" when the player starts them.
std::string PlayerLabel(const PlayerConfig& config);

// Several players on the same content side by side, one column each: the time to each skin's
// threshold, the longest wait, the time of each power's first purchase, SPC, SPS and the score
// at the end. The timelines share the skin and power lists (the same content).
std::string CompareMarkdown(const std::vector<Timeline>& timelines);
std::string CompareCsv(const std::vector<Timeline>& timelines);

}  // namespace balance
