// Rows, the verdict and the two text forms of the balance report.
#include "apps/balance/Report.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace balance {

// Turns a Timeline into the report's text, without touching files or the game. Rows flattens
// events and whole hours into one sorted list, and both Markdown and the Csv that takes a Timeline
// walk it, so the two outputs agree in content and order. LongestWait finds the widest gap between
// skins, Verdict words it as a sentence, and Markdown closes with that sentence. Throughout, a
// negative time means the event did not happen; such rows are printed as "not reached" with their
// state columns empty.
std::vector<Row> Rows(const Timeline& timeline) {
  std::vector<Row> rows;
  for (const Event& e : timeline.events)
    rows.push_back({e.kind == Event::Kind::Skin ? Row::Kind::Skin : Row::Kind::Power, e.name, e.amount, e.t, e.at});
  for (size_t h = 0; h < timeline.hours.size(); ++h)
    rows.push_back({Row::Kind::Hour, "hour " + std::to_string(h + 1), 0, timeline.hours[h].t, timeline.hours[h]});
  // Reached rows by time (an hour after what happened in its frame); the rest keep list order.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if ((a.t < 0) != (b.t < 0)) return b.t < 0;
    // Two unreached rows compare as equal, which lets the stable sort keep their list order.
    if (a.t < 0) return false;
    if (a.t != b.t) return a.t < b.t;
    return a.kind != Row::Kind::Hour && b.kind == Row::Kind::Hour;
  });
  return rows;
}

// Finds the longest gap between consecutive skins, counting the still open wait for the next one.
// Reached at 60, 300 and 1500 s, the best closed gap is 1200 s from 300; if a fourth is missing
// after 28800 s, its open wait of 27300 s wins.
Stall LongestWait(const Timeline& timeline) {
  std::vector<const Event*> skins;
  for (const Event& e : timeline.events)
    if (e.kind == Event::Kind::Skin) skins.push_back(&e);
  Stall best;
  // Below any real wait, so that even a gap of 0 s, two skins reached in one frame, is recorded.
  best.seconds = -1;
  const Event* last = nullptr;
  double lastT = 0;
  // Skins in the order they were reached; the ones not reached are waited for in list order.
  std::vector<const Event*> reached;
  for (const Event* e : skins)
    if (e->t >= 0) reached.push_back(e);
  std::stable_sort(reached.begin(), reached.end(), [](const Event* a, const Event* b) { return a->t < b->t; });
  for (const Event* e : reached) {
    // The first skin reached has no predecessor, so the time up to it is not counted. On a tie the
    // earlier gap stays.
    if (last && e->t - lastT > best.seconds) best = {last->name, e->name, lastT, e->t - lastT, false};
    last = e;
    lastT = e->t;
  }
  for (const Event* e : skins) {
    if (e->t >= 0) continue;
    // With no skin reached, lastT is still 0 and the wait is the whole run, counted from "the
    // start".
    double wait = timeline.gameSeconds - lastT;
    if (wait > best.seconds) best = {last ? last->name : std::string("the start"), e->name, lastT, wait, true};
    break;
  }
  // Nothing to compare, for instance a single skin that was reached: the result is reset, and
  // Verdict recognises it by the empty `from`.
  if (best.seconds < 0) best = {};
  return best;
}

std::string Clock(double seconds) {
  // Rounds down, but the small margin keeps a time like 3599.9999999 from showing as 0:59:59.
  // Hours do not wrap at a day: 100000 s gives 27:46:40.
  auto s = static_cast<int64_t>(std::floor(seconds + 1e-6));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%" PRId64 ":%02d:%02d", s / 3600, static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return buf;
}

std::string Amount(double value) {
  // Values this large, infinities and NaN skip the integer path, where llround could go out of
  // range.
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", value);
    return buf;
  }
  // Only the magnitude is turned into digits, so the sign cannot upset the grouping.
  std::string digits = std::to_string(static_cast<int64_t>(std::llround(std::fabs(value))));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains: 1234567 has 6 left at i = 1 and 3
    // at i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

namespace {

std::string Duration(double seconds) {
  // Rounds to the nearest second before choosing the unit, so 59.6 s reads "1 min 00 s". From an
  // hour up the seconds are dropped: 5025 s is "1 h 23 min".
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

// Whole digits without grouping, since a comma would split the CSV field.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", v);
  return buf;
}

// Quotes one field only when it needs it, doubling inner quotes: a"b,c becomes "a""b,c".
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
  // The text from Duration is a temporary that lives until this call ends, so its c_str() may be
  // passed here but not kept.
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
    out += "| " + (reached ? Clock(r.t) : std::string("not reached")) + " | " + KindText(r.kind) + " | " + r.name + " | " +
           (r.kind == Row::Kind::Hour ? std::string() : Amount(r.amount)) + " | ";
    if (reached)
      out += Amount(r.at.score) + " | " + Amount(r.at.spc) + " | " + Amount(r.at.sps) + " | " + Amount(r.at.perSecond) + " |\n";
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
    // Stays empty for an unreached row, leaving the numeric column blank while the time column
    // says so in words.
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

}  // namespace balance
