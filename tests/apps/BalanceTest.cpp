// The balance report: the strategies' choices on small hand-made power lists, the report's rows
// and verdict from a hand-made timeline, and a short real run whose first minute is worked out
// by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "apps/balance/Balance.h"
#include "apps/balance/Plot.h"
#include "apps/balance/Report.h"
#include "apps/balance/Strategy.h"

namespace {

namespace fs = std::filesystem;
using balance::Offer;
using balance::Strategy;

constexpr ZPTPowerType SPC = ZPTPowerType::SPC, SPS = ZPTPowerType::SPS;

TEST(BalanceStrategyTest, PicksOnHandMadePowerLists) {
  // At 5 taps a second and multiplier 4 an SPC power adds 20 x its value a second.
  const std::vector<Offer> clickOrIdle = {{"click", SPC, 1, 10, 0}, {"idle", SPS, 5, 40, 0}};  // payback 0.5 s, 8 s
  const std::vector<Offer> tiers = {{"small", SPC, 1, 10, 0}, {"big", SPC, 10, 50, 0}};        // payback 0.5 s, 0.25 s
  const std::vector<Offer> owned = {{"a", SPC, 1, 10, 1}, {"b", SPS, 1, 50, 0}, {"c", SPS, 9, 100, 0}};
  const std::vector<Offer> allOwned = {{"a", SPC, 1, 10, 1}, {"b", SPS, 1, 50, 2}, {"c", SPS, 9, 100, 1}};
  const std::vector<Offer> ties = {{"first", SPS, 2, 20, 0}, {"second", SPS, 4, 40, 0}, {"dud", SPS, 0, 1, 0}};
  const std::vector<Offer> ceiling = {{"a", SPC, 1, 10, 1, false}, {"b", SPS, 1, 50, 2}, {"c", SPC, 9, 100, 1, false}};
  struct Case {
    const char* name;
    Strategy strategy;
    const std::vector<Offer>* offers;
    double score, tapsPerSecond;
    int multiplier, want;
  };
  const Case cases[] = {
      {"payback: the click power pays back sooner", Strategy::Payback, &clickOrIdle, 100, 5, 4, 0},
      {"payback: at a slow tap the idle power does", Strategy::Payback, &clickOrIdle, 100, 0.1, 1, 1},
      {"payback: of what it can afford", Strategy::Payback, &tiers, 30, 5, 4, 0},
      {"payback: the better one once affordable", Strategy::Payback, &tiers, 50, 5, 4, 1},
      {"payback: nothing affordable", Strategy::Payback, &tiers, 9, 5, 4, -1},
      {"payback: a tie goes to the earlier", Strategy::Payback, &ties, 100, 5, 4, 0},
      {"cheapest: the cheapest, not the best", Strategy::Cheapest, &tiers, 50, 5, 4, 0},
      {"cheapest: a power that adds nothing is never bought", Strategy::Cheapest, &ties, 100, 5, 4, 0},
      {"cheapest: nothing affordable", Strategy::Cheapest, &clickOrIdle, 5, 5, 4, -1},
      {"save: the next tier when affordable", Strategy::Save, &owned, 60, 5, 4, 1},
      {"save: nothing else while saving for it", Strategy::Save, &owned, 40, 5, 4, -1},
      {"save: every tier owned, the dearest", Strategy::Save, &allOwned, 100, 5, 4, 2},
      {"save: every tier owned, saving for the dearest", Strategy::Save, &allOwned, 60, 5, 4, -1},
      {"payback: a power whose sum is at its ceiling is never bought", Strategy::Payback, &ceiling, 100, 5, 4, 1},
      {"save: every tier owned, the dearest that still raises", Strategy::Save, &ceiling, 100, 5, 4, 1},
      {"an empty list", Strategy::Payback, nullptr, 100, 5, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::span<const Offer> offers = c.offers ? std::span<const Offer>(*c.offers) : std::span<const Offer>();
    EXPECT_EQ(balance::Pick(c.strategy, offers, c.score, c.tapsPerSecond, c.multiplier), c.want);
  }
  EXPECT_DOUBLE_EQ(balance::AddedPerSecond({"x", SPC, 3, 1, 0}, 5, 4), 60);
  EXPECT_DOUBLE_EQ(balance::AddedPerSecond({"x", SPS, 3, 1, 0}, 5, 4), 3);
}

balance::Sample At(double t, double score, int spc, int sps) { return {t, score, spc, sps, sps + spc * 4 * 5.0}; }

// Two hours: the skins at 0, 60 s, 3000 s and one never reached; a purchase at 30 s.
balance::Timeline HandMade() {
  balance::Timeline tl;
  tl.gameSeconds = 7200;
  tl.multiplier = 4;
  using K = balance::Event::Kind;
  tl.events = {{K::Skin, "level_1", 0, 0, At(0, 0, 1, 0)},
               {K::Skin, "level_2", 100, 60, At(60, 100, 2, 0)},
               {K::Skin, "level_3", 1000, 3000, At(3000, 1000, 3, 1)},
               {K::Skin, "level_4", 5000, -1, {}},
               {K::Power, "Cursor", 15, 30, At(30, 15, 1, 0)},
               {K::Power, "Auto Click", 60, -1, {}}};
  tl.hours = {At(3600, 2000, 3, 1), At(7200, 4000, 3, 1)};
  tl.curve = {At(0, 0, 1, 0), At(7200, 4000, 3, 1)};
  return tl;
}

TEST(BalanceReportTest, RowsVerdictAndBothFormsOfAHandMadeTimeline) {
  balance::Timeline tl = HandMade();
  std::vector<std::string> order;
  for (const balance::Row& r : balance::Rows(tl)) order.push_back(r.name);
  EXPECT_EQ(order, (std::vector<std::string>{"level_1", "Cursor", "level_2", "level_3", "hour 1", "hour 2", "level_4",
                                             "Auto Click"}));
  // The open wait (4200 s after level_3, to the end) is longer than 60 s to 3000 s.
  balance::Stall s = balance::LongestWait(tl);
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.from, "level_3");
  EXPECT_EQ(s.to, "level_4");
  EXPECT_DOUBLE_EQ(s.seconds, 4200);
  EXPECT_EQ(balance::Verdict(tl),
            "Progress stalls at level_4: it is not reached in 2 h 00 min, 1 h 10 min after level_3 (0:50:00).");
  tl.events[3].t = 3100;  // level_4 reached: the longest wait is now level_2 to level_3
  tl.events[3].at = At(3100, 5000, 3, 1);
  EXPECT_EQ(balance::Verdict(tl),
            "Progress waits longest between level_2 (0:01:00) and level_3 (0:50:00): 49 min 00 s.");
  tl = HandMade();

  const std::string md = balance::Markdown(tl);
  EXPECT_NE(md.find("| 0:00:30 | first purchase | Cursor | 15 | 15 | 1 | 0 | 20 |\n"), std::string::npos) << md;
  EXPECT_NE(md.find("| 1:00:00 | hour | hour 1 |  | 2,000 | 3 | 1 | 61 |\n"), std::string::npos) << md;
  EXPECT_NE(md.find("| not reached | skin threshold | level_4 | 5,000 |"), std::string::npos) << md;
  const std::string csv = balance::Csv(tl);
  std::istringstream lines(csv);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 9u);  // the header and the same eight rows
  EXPECT_EQ(rows[0], "seconds,time,event,what,threshold_or_price,score,spc,sps,points_per_second");
  EXPECT_EQ(rows[2], "30.000,0:00:30,first purchase,Cursor,15,15,1,0,20");
  EXPECT_EQ(rows[5], "3600.000,1:00:00,hour,hour 1,,2000,3,1,61");
  EXPECT_EQ(rows[8], ",not reached,first purchase,Auto Click,60,,,,");
}

// Two players side by side: one column each, the rows of the first player's lists.
TEST(BalanceReportTest, TheComparisonPutsThePlayersSideBySide) {
  balance::Timeline slow = HandMade(), quick = HandMade();
  quick.config.strategy = Strategy::Save;
  quick.config.tapsPerSecond = 1;
  quick.events[3].t = 3100;  // level_4 reached
  quick.events[5].t = 45;    // Auto Click bought
  const std::string md = balance::CompareMarkdown({slow, quick});
  EXPECT_NE(md.find("| | threshold or price | payback 5/s | save 1/s |\n"), std::string::npos) << md;
  EXPECT_NE(md.find("| level_4 | 5,000 | - | 0:51:40 |\n"), std::string::npos) << md;
  EXPECT_NE(
      md.find("| **longest wait between two skins** | | 1 h 10 min, level_4 not reached | 49 min 00 s (level_2 to "
              "level_3) |\n"),
      std::string::npos)
      << md;
  EXPECT_NE(md.find("| Auto Click | 60 | - | 0:00:45 |\n"), std::string::npos) << md;
  EXPECT_NE(md.find("| SPC at the end | | 3 | 3 |\n"), std::string::npos) << md;
  const std::string csv = balance::CompareCsv({slow, quick});
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "event,what,threshold_or_price,payback 5/s seconds,save 1/s seconds");
  EXPECT_NE(csv.find("\nskin threshold,level_4,5000,,3100.000\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nlongest wait,,,4200.000,2940.000\n"), std::string::npos) << csv;

  std::vector<balance::PlayerConfig> players = balance::ComparePlayers({});
  std::vector<std::string> labels;
  for (const balance::PlayerConfig& p : players) labels.push_back(balance::PlayerLabel(p));
  EXPECT_EQ(labels, (std::vector<std::string>{"payback 5/s", "cheapest 5/s", "save 5/s", "payback 1/s"}));

  fs::path png = fs::temp_directory_path() / ("tapfield-compare-" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(balance::WriteComparePlot({slow, quick}, png, &error)) << error;
  std::ifstream in(png, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), balance::kComparePlotWidth);
  EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), balance::kComparePlotHeight);
  fs::remove(png);
}

TEST(BalanceOptionsTest, BadValuesAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--hours", "0"}, "--hours takes a number of hours"},
      {{"--hours", "nan"}, "--hours takes"},
      {{"--taps-per-second", "13"}, "at most 12 (what a finger can do)"},
      {{"--taps-per-second", "-1"}, "--taps-per-second takes"},
      {{"--strategy", "greedy"}, "payback, cheapest or save"},
      {{"--seed", "-3"}, "--seed takes a whole number"},
      {{"--out"}, "--out needs a directory"},
      {{"--data-dir", "d"}, "--data-dir is an option of tapfield play, not of tapfield balance"},
      {{"--fast"}, "unknown option --fast"},
      // Less than one frame of play: nothing to report.
      {{"--hours", "1e-300"}, "at least one frame of play (1/60 s) and at most 1000; 1e-300 h plays none"},
      {{"--compare", "--strategy", "save"}, "--compare plays every strategy; leave out --strategy"},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("tapfield"), const_cast<char*>("balance")};
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    balance::Options o;
    std::string message;
    EXPECT_EQ(balance::ParseOptions(static_cast<int>(argv.size()), argv.data(), 2, o, message),
              apps::ParseResult::Error);
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
  const char* good[] = {"tapfield", "balance", "--hours", "0.5", "--taps-per-second", "12", "--strategy", "save",
                        "--seed",   "7",       "--out",   "r",   "--boosts"};
  balance::Options o;
  std::string message;
  ASSERT_EQ(balance::ParseOptions(13, const_cast<char**>(good), 2, o, message), apps::ParseResult::Run) << message;
  EXPECT_EQ(o.player.hours, 0.5);
  EXPECT_EQ(o.player.tapsPerSecond, 12);
  EXPECT_EQ(o.player.strategy, Strategy::Save);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.out, "r");
  EXPECT_TRUE(o.player.boosts);
}

// A run of the report with what it prints on either stream, in order, and its timeline.
struct Played {
  int status = 0;
  std::string said;
  balance::Timeline tl;
};

Played RunCaptured(const balance::Options& o) {
  char* text = nullptr;
  size_t size = 0;
  FILE* sink = open_memstream(&text, &size);
  Played r;
  r.status = balance::Run(o, sink, sink, false, &r.tl);
  std::fclose(sink);
  r.said.assign(text, size);
  std::free(text);
  return r;
}

balance::Timeline PlayShipped(const balance::Options& base, const char* name) {
  balance::Options o = base;
  o.out = fs::temp_directory_path() / ("tapfield-balance-test-" + std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(o.out);
  Played r = RunCaptured(o);
  EXPECT_EQ(r.status, 0) << r.said;
  fs::remove_all(o.out);
  return r.tl;
}

const balance::Event* EventNamed(const balance::Timeline& tl, const std::string& name) {
  for (const balance::Event& e : tl.events)
    if (e.name == name) return &e;
  return nullptr;
}

// A minute of the real game at 5 taps a second, payback. Worked out by hand: the loading screen
// fills for 5 s; the HUD's first tap from an empty meter earns 3, every later one 4 (a tap adds
// 0.5 to the meter, which drains 1/30 a second, also over the start-up interlude's countdown):
// 100 points, level_2, after 26 taps; 860, the price of the Auto Click, after 216. So the
// purchase comes after 5 s + 216 beats of 0.2 s, plus the interlude that opens 2 s into the HUD
// and holds the player for its 5 s countdown and the press that closes it.
TEST(BalanceRunTest, AMinuteOfTheRealGameMatchesTheHandWorkedStartAndWritesTheReport) {
  fs::path out = fs::temp_directory_path() / ("tapfield-balance-test-" + std::to_string(::getpid()));
  fs::remove_all(out);
  balance::Options o;
  o.player.hours = 1.0 / 60;
  o.out = out;
  const auto [status, said, tl] = RunCaptured(o);
  ASSERT_EQ(status, 0) << said;

  const balance::Event* first = EventNamed(tl, "Auto Click");
  ASSERT_TRUE(first);
  const double beats = 5 + 216 * 0.2;
  EXPECT_GE(first->t, beats);
  EXPECT_LE(first->t, beats + 5 + 1.5) << "the interlude holds the player for its countdown and a beat or so";
  EXPECT_GE(first->at.score, 860);
  EXPECT_LT(first->at.score, 860 + 4);
  EXPECT_EQ(first->at.spc, 1);
  EXPECT_EQ(first->at.sps, 0);
  const balance::Event* level2 = EventNamed(tl, "level_2");
  ASSERT_TRUE(level2);
  EXPECT_GE(level2->t, 5 + 25 * 0.2);
  EXPECT_LE(level2->t, 5 + 25 * 0.2 + 5 + 1.5);
  EXPECT_EQ(tl.multiplier, 4);
  EXPECT_EQ(tl.frames, 3600);
  EXPECT_EQ(tl.events.front().t, 0);  // level_1 needs nothing
  EXPECT_TRUE(tl.hours.empty());

  // The files: the Markdown table and the CSV carry the same rows; the chart is 1200x700.
  std::ifstream md(out / "report.md"), csv(out / "report.csv");
  int tableRows = 0, csvRows = 0;
  for (std::string line; std::getline(md, line);) tableRows += line.rfind("| ", 0) == 0 && line.find("| time |") != 0;
  for (std::string line; std::getline(csv, line);) ++csvRows;
  EXPECT_EQ(tableRows, static_cast<int>(balance::Rows(tl).size()));
  EXPECT_EQ(csvRows, tableRows + 1);
  std::ifstream png(out / "progress.png", std::ios::binary);
  unsigned char head[24] = {};
  png.read(reinterpret_cast<char*>(head), sizeof head);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), balance::kPlotWidth);
  EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), balance::kPlotHeight);
  std::ifstream svg(out / "progress.svg");
  std::stringstream svgText;
  svgText << svg.rdbuf();
  EXPECT_NE(svgText.str().find("<svg"), std::string::npos);
  EXPECT_NE(said.find("x real time"), std::string::npos) << said;
  fs::remove_all(out);
}

// The game's log beside the report on a full disk: the run fails, naming the file, under the
// command's own name. (The first warning, of the native ads' retries, comes at 8 s.)
TEST(BalanceRunTest, AGameLogThatCannotBeWrittenFailsTheRun) {
  fs::path out = fs::temp_directory_path() / ("tapfield-balance-log-" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  fs::create_symlink("/dev/full", out / "game.log");
  balance::Options o;
  o.player.hours = 10.0 / 3600;
  o.out = out;
  const auto [status, said, tl] = RunCaptured(o);
  EXPECT_EQ(status, 1);
  EXPECT_NE(said.find("tapfield balance: cannot write the log file \"" + (out / "game.log").string() +
                      "\": No space left on device"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("tapfield sim"), std::string::npos) << said;
  fs::remove_all(out);
}

// The shipped economy, played by the report's players: every power has its stretch as the best
// buy, the skins spread over hours without a long wait, a player who taps once a second still
// gets there through the per-second powers, and no value reaches the 32-bit limit where the sums
// saturate. A change of prices or thresholds that breaks one of these fails here; run
// `tapfield balance --compare` to see where.
void ExpectSkinsOverHours(const balance::Timeline& tl) {
  const std::string who = balance::PlayerLabel(tl.config);
  std::vector<const balance::Event*> skins;
  for (const balance::Event& e : tl.events)
    if (e.kind == balance::Event::Kind::Skin) skins.push_back(&e);
  ASSERT_EQ(skins.size(), 12u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(skins[i]->t, 0) << who << ": " << skins[i]->name;
    EXPECT_LE(skins[i]->t, 5 * 60) << who << ": the first three skins come within the first few minutes";
  }
  EXPECT_GE(skins[11]->t, 2 * 3600) << who << ": the twelfth skin takes hours";
  EXPECT_LE(skins[11]->t, 5 * 3600) << who << ": the twelfth skin within five hours";
  balance::Stall wait = balance::LongestWait(tl);
  EXPECT_FALSE(wait.open) << who << ": " << balance::Verdict(tl);
  EXPECT_LE(wait.seconds, 45 * 60) << who << ": " << balance::Verdict(tl);
}

void ExpectEveryPowerBoughtWithin(const balance::Timeline& tl, double seconds) {
  for (const balance::Event& e : tl.events)
    if (e.kind == balance::Event::Kind::Power) {
      EXPECT_GE(e.t, 0) << balance::PlayerLabel(tl.config) << " never buys " << e.name;
      EXPECT_LE(e.t, seconds) << balance::PlayerLabel(tl.config) << " buys " << e.name << " late";
    }
}

void ExpectBelowTheLimit(const balance::Timeline& tl) {
  constexpr int kLimit = std::numeric_limits<int>::max();
  ASSERT_FALSE(tl.curve.empty());
  EXPECT_LT(tl.curve.back().spc, kLimit) << balance::PlayerLabel(tl.config) << ": SPC saturates";
  EXPECT_LT(tl.curve.back().sps, kLimit) << balance::PlayerLabel(tl.config) << ": SPS saturates";
}

TEST(BalanceEconomyTest, PaybackAtFiveTapsASecondBuysEveryPowerAndReachesTheSkinsOverHours) {
  balance::Options o;
  balance::Timeline tl = PlayShipped(o, "payback");
  ExpectEveryPowerBoughtWithin(tl, 8 * 3600);
  ExpectSkinsOverHours(tl);
  ExpectBelowTheLimit(tl);
}

// Saving for each next power in turn: the first eight hours as above; then SPC and SPS stay under
// the limit for a whole day, as the player keeps saving for the dearest power.
TEST(BalanceEconomyTest, SaveBuysEveryPowerReachesTheSkinsOverHoursAndStaysBelowTheLimitForADay) {
  balance::Options o;
  o.player.strategy = balance::Strategy::Save;
  o.player.hours = 24;
  balance::Timeline tl = PlayShipped(o, "save");
  ExpectEveryPowerBoughtWithin(tl, 8 * 3600);
  ExpectSkinsOverHours(tl);
  ExpectBelowTheLimit(tl);
  ASSERT_EQ(tl.hours.size(), 24u);
}

TEST(BalanceEconomyTest, OneTapASecondReachesTheTwelfthSkinThroughThePerSecondPowers) {
  balance::Options o;
  o.player.tapsPerSecond = 1;
  balance::Timeline tl = PlayShipped(o, "one-tap");
  const balance::Event* twelfth = EventNamed(tl, "level_12");
  ASSERT_TRUE(twelfth);
  EXPECT_GE(twelfth->t, 0) << balance::Verdict(tl);
  EXPECT_GT(twelfth->at.sps, twelfth->at.perSecond / 2) << "most of the points come from SPS";
  ExpectBelowTheLimit(tl);
}

}  // namespace
