// Rows, the verdict and the two text forms of the balance report.
#include "apps/balance/Report.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace balance {

// Turns finished runs into text: a Markdown report and a CSV for one timeline, and the same two
// forms for several players side by side. The single-run forms both take their lines from Rows,
// which merges events and whole hours into one sorted list, so they agree on order. The comparison
// forms take their lines from the first timeline and look each one up in the others by kind and
// name. LongestWait supplies the stall figures for both. A negative time means not reached
// throughout, and the timelines are only read.
std::vector<Row> Rows(const Timeline& timeline) {
  std::vector<Row> rows;
  for (const Event& e : timeline.events)
    rows.push_back({e.kind == Event::Kind::Skin ? Row::Kind::Skin : Row::Kind::Power, e.name, e.amount, e.t, e.at});
  for (size_t h = 0; h < timeline.hours.size(); ++h)
    rows.push_back({Row::Kind::Hour, "hour " + std::to_string(h + 1), 0, timeline.hours[h].t, timeline.hours[h]});
  // Reached rows by time (an hour after what happened in its frame); the rest keep list order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // When just one of the two was reached, it goes first. Without this test the negative time of
    // an unreached row would sort it ahead of everything.
    if ((a.t < 0) != (b.t < 0)) return b.t < 0;
    // Two unreached rows compare as equal, which lets the stable sort leave them in list order.
    if (a.t < 0) return false;
    if (a.t != b.t) return a.t < b.t;
    return a.kind != Row::Kind::Hour && b.kind == Row::Kind::Hour;
  });
  return rows;
}

// Finds the longest gap between consecutive skins reached, then sets it against the wait still
// running when the run ended. With skins reached at 10, 40 and 100 s, a fourth never reached and a
// run of 300 s, the gaps are 30 and 60 and the open wait is 200, so the open one wins. The time
// before the first reached skin is not counted as a gap.
Stall LongestWait(const Timeline& timeline) {
  std::vector<const Event*> skins;
  for (const Event& e : timeline.events)
    if (e.kind == Event::Kind::Skin) skins.push_back(&e);
  Stall best;
  // Starts below zero so that even a gap of 0 s, two skins reached at the same moment, counts as a
  // wait.
  best.seconds = -1;
  const Event* last = nullptr;
  double lastT = 0;
  // Skins in the order they were reached; the ones not reached are waited for in list order.
  std::vector<const Event*> reached;
  for (const Event* e : skins)
    if (e->t >= 0) reached.push_back(e);
  std::stable_sort(reached.begin(), reached.end(), [](const Event* a, const Event* b) { return a->t < b->t; });
  for (const Event* e : reached) {
    // The strict comparison keeps the earliest of equal gaps.
    if (last && e->t - lastT > best.seconds) best = {last->name, e->name, lastT, e->t - lastT, false};
    last = e;
    lastT = e->t;
  }
  for (const Event* e : skins) {
    if (e->t >= 0) continue;
    // Measured from the last skin reached, or from 0 if none was. Later unreached skins would give
    // the same wait, so the loop ends after the first.
    double wait = timeline.gameSeconds - lastT;
    if (wait > best.seconds) best = {last ? last->name : std::string("the start"), e->name, lastT, wait, true};
    break;
  }
  // No gap and no open wait was found. The callers recognise this by the empty `from`.
  if (best.seconds < 0) best = {};
  return best;
}

std::string Clock(double seconds) {
  // Rounds down, so a time is not shown before it has come; the small addend keeps 3599.9999999
  // from reading 0:59:59 instead of 1:00:00. 3725.4 gives 1:02:05.
  auto s = static_cast<int64_t>(std::floor(seconds + 1e-6));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%" PRId64 ":%02d:%02d", s / 3600, static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return buf;
}

std::string Amount(double value) {
  // Handled before the conversion below, which has no defined result for infinities, NaN or values
  // too large for the integer.
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", value);
    return buf;
  }
  // The sign is left out while grouping, or -123 would come out as -,123. A comma goes wherever a
  // multiple of three digits remains: 1234567 gets one before the 2 and one before the 5.
  std::string digits = std::to_string(static_cast<int64_t>(std::llround(std::fabs(value))));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

namespace {

std::string Duration(double seconds) {
  // Rounded before the unit is chosen, so 59.6 becomes 1 min 00 s and not 60 s. From an hour up
  // the seconds are dropped.
  auto s = static_cast<int64_t>(std::llround(seconds));
  char buf[48];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%" PRId64 " h %02d min", s / 3600, static_cast<int>(s / 60 % 60));
  else if (s >= 60)
    std::snprintf(buf, sizeof buf, "%d min %02d s", static_cast<int>(s / 60), static_cast<int>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%d s", static_cast<int>(s));
  return buf;
}

const char* KindText(Row::Kind k) {
  switch (k) {
    case Row::Kind::Skin:
      return "skin threshold";
    case Row::Kind::Power:
      return "first purchase";
    case Row::Kind::Hour:
      return "hour";
  }
  return "";
}

// Plain digits for the CSV forms, where the commas that Amount inserts would split the field.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// Quotes a field only if it holds a comma, a quote or a line break, doubling the quotes inside it.
std::string Csv(std::string s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

std::string Verdict(const Timeline& timeline) {
  Stall s = LongestWait(timeline);
  if (s.from.empty()) return "No skin has a threshold to wait for.";
  if (s.open)
    return "Progress stalls at " + s.to + ": it is not reached in " + Duration(timeline.gameSeconds) + ", " +
           Duration(s.seconds) + " after " + s.from + " (" + Clock(s.start) + ").";
  return "Progress waits longest between " + s.from + " (" + Clock(s.start) + ") and " + s.to + " (" +
         Clock(s.start + s.seconds) + "): " + Duration(s.seconds) + ".";
}

std::string Markdown(const Timeline& tl) {
  const PlayerConfig& c = tl.config;
  char head[512];
  std::snprintf(head, sizeof head,
                "# Balance report\n\n"
                "%s of play, %g taps a second, strategy `%s`%s; %" PRId64 " taps, %" PRId64 " purchases in %" PRId64
                " visits of the power screen.\n"
                "Points/s is SPS + SPC x multiplier x taps a second (multiplier %d, the taps' own).\n\n",
                Duration(tl.gameSeconds).c_str(), c.tapsPerSecond, StrategyName(c.strategy),
                c.boosts ? ", with boosts" : ", no ads and no boosts", tl.taps, tl.buys, tl.visits, tl.multiplier);
  std::string out = head;
  out += "| time | event | what | threshold or price | score | SPC | SPS | points/s |\n";
  out += "|---|---|---|---:|---:|---:|---:|---:|\n";
  for (const Row& r : Rows(tl)) {
    bool reached = r.t >= 0;
    out += "| " + (reached ? Clock(r.t) : std::string("not reached")) + " | " + KindText(r.kind) + " | " + r.name +
           " | " + (r.kind == Row::Kind::Hour ? std::string() : Amount(r.amount)) + " | ";
    // Both branches must write four cells to fill the eight columns of the header.
    if (reached)
      out += Amount(r.at.score) + " | " + Amount(r.at.spc) + " | " + Amount(r.at.sps) + " | " + Amount(r.at.perSecond) +
             " |\n";
    else
      out += " |  |  |  |\n";
  }
  out += "\n" + Verdict(tl) + "\n";
  return out;
}

std::string Csv(const Timeline& tl) {
  std::string out = "seconds,time,event,what,threshold_or_price,score,spc,sps,points_per_second\n";
  for (const Row& r : Rows(tl)) {
    bool reached = r.t >= 0;
    // Stays empty for an unreached row, so the numeric column never carries the -1 marker.
    char t[32] = "";
    if (reached) std::snprintf(t, sizeof t, "%.3f", r.t);
    out += std::string(t) + "," + (reached ? Clock(r.t) : std::string("not reached")) + "," + KindText(r.kind) + "," +
           Csv(r.name) + "," + (r.kind == Row::Kind::Hour ? std::string() : Number(r.amount)) + ",";
    if (reached)
      out += Number(r.at.score) + "," + std::to_string(r.at.spc) + "," + std::to_string(r.at.sps) + "," +
             Number(r.at.perSecond) + "\n";
    else
      out += ",,,\n";
  }
  return out;
}

// Only strategy, tap rate and boosts appear, so players differing in other settings share a label.
// The boosts suffix holds a comma, which is why CompareCsv passes the label through the quoting.
std::string PlayerLabel(const PlayerConfig& c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %g/s%s", StrategyName(c.strategy), c.tapsPerSecond, c.boosts ? ", boosts" : "");
  return buf;
}

namespace {

// The rows of the comparison: every event of the first timeline, skins first, in list order.
struct CompareRow {
  Event::Kind kind;
  std::string name;
  double amount;
};

// The first timeline decides the rows; an event found only in a later one gets none. Skins come
// before powers whatever the event order, and CompareMarkdown relies on that to place its divider
// once.
std::vector<CompareRow> CompareRows(const std::vector<Timeline>& tls) {
  std::vector<CompareRow> rows;
  if (tls.empty()) return rows;
  for (Event::Kind kind : {Event::Kind::Skin, Event::Kind::Power})
    for (const Event& e : tls.front().events)
      if (e.kind == kind) rows.push_back({e.kind, e.name, e.amount});
  return rows;
}

// Matches on kind as well as name, so a skin and a power may share a name. The pointer is into
// `tl` and is valid only as long as its events are.
const Event* Find(const Timeline& tl, const CompareRow& row) {
  for (const Event& e : tl.events)
    if (e.kind == row.kind && e.name == row.name) return &e;
  return nullptr;
}

std::string WaitText(const Timeline& tl) {
  Stall s = LongestWait(tl);
  if (s.from.empty()) return "";
  if (s.open) return Duration(s.seconds) + ", " + s.to + " not reached";
  return Duration(s.seconds) + " (" + s.from + " to " + s.to + ")";
}

}  // namespace

std::string CompareMarkdown(const std::vector<Timeline>& tls) {
  std::string out = "# Balance comparison\n\n";
  if (tls.empty()) return out;
  // Length and boosts are quoted from the first player for everyone, so the timelines should come
  // from runs that share both.
  const PlayerConfig& c = tls.front().config;
  out += Duration(tls.front().gameSeconds) + " of play for each player, a fresh game each" +
         (c.boosts ? std::string(", with boosts") : std::string(", no ads and no boosts")) +
         ". Times are game time (h:mm:ss) at which the score held first reaches a skin's threshold, and at which "
         "a power is first bought; \"-\" is not in the run.\n\n";
  std::string head = "| | threshold or price |", rule = "|---|---:|";
  for (const Timeline& tl : tls) {
    head += " " + PlayerLabel(tl.config) + " |";
    rule += "---:|";
  }
  out += head + "\n" + rule + "\n";
  bool powers = false;
  for (const CompareRow& row : CompareRows(tls)) {
    // At the first power the skins are done, so the wait row and the heading of the purchases go
    // in here, each with one cell per player.
    if (row.kind == Event::Kind::Power && !powers) {
      powers = true;
      std::string line = "| **longest wait between two skins** | |";
      for (const Timeline& tl : tls) line += " " + WaitText(tl) + " |";
      out += line + "\n";
      line = "| **first purchase** | |";
      for (size_t i = 0; i < tls.size(); ++i) line += " |";
      out += line + "\n";
    }
    std::string line = "| " + row.name + " | " + Amount(row.amount) + " |";
    for (const Timeline& tl : tls) {
      const Event* e = Find(tl, row);
      line += " " + (e && e->t >= 0 ? Clock(e->t) : std::string("-")) + " |";
    }
    out += line + "\n";
  }
  // An empty curve yields a default sample, which prints as zeros.
  auto last = [](const Timeline& tl) { return tl.curve.empty() ? Sample{} : tl.curve.back(); };
  struct End {
    const char* what;
    double (*get)(const Sample&);
  };
  const End ends[] = {{"SPC at the end", [](const Sample& s) { return double(s.spc); }},
                      {"SPS at the end", [](const Sample& s) { return double(s.sps); }},
                      {"score at the end", [](const Sample& s) { return s.score; }}};
  for (const End& e : ends) {
    std::string line = std::string("| ") + e.what + " | |";
    for (const Timeline& tl : tls) line += " " + Amount(e.get(last(tl))) + " |";
    out += line + "\n";
  }
  out += "\n";
  for (const Timeline& tl : tls) out += "- " + PlayerLabel(tl.config) + ": " + Verdict(tl) + "\n";
  return out;
}

std::string CompareCsv(const std::vector<Timeline>& tls) {
  std::string out = "event,what,threshold_or_price";
  for (const Timeline& tl : tls) out += "," + Csv(PlayerLabel(tl.config) + " seconds");
  out += "\n";
  for (const CompareRow& row : CompareRows(tls)) {
    out += std::string(row.kind == Event::Kind::Skin ? "skin threshold" : "first purchase") + "," + Csv(row.name) +
           "," + Number(row.amount);
    for (const Timeline& tl : tls) {
      const Event* e = Find(tl, row);
      char t[32] = "";
      if (e && e->t >= 0) std::snprintf(t, sizeof t, "%.3f", e->t);
      out += std::string(",") + t;
    }
    out += "\n";
  }
  // The two extra commas leave the name and price fields empty, lining the waits up under the
  // players' columns. A wait still open at the end of the run is included without a mark.
  out += "longest wait,,";
  for (const Timeline& tl : tls) {
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", LongestWait(tl).seconds);
    out += std::string(",") + t;
  }
  return out + "\n";
}

}  // namespace balance
