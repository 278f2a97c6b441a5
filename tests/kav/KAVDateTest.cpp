// Tests for KAVDate: Unix seconds from clock readings and civil dates, and countdown pieces.
#include "kav/KAVDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/Clock.h"

namespace {

using std::chrono::system_clock;
using namespace std::chrono_literals;

// Fractions are dropped towards zero on both sides of the epoch: -1500 ms gives -1 and -999 ms
// gives 0, where rounding down would give -2 and -1.
TEST(KAVDateTimeInterval, TruncatesTimePointsTowardZero) {
  const system_clock::time_point epoch{};
  struct Case {
    system_clock::duration sinceEpoch;
    int64_t seconds;
  };
  const Case cases[] = {
      {0s, 0},
      {1500ms, 1},
      {999ms, 0},
      {-999ms, 0},
      {-1500ms, -1},
      {-1s, -1},
      {1709210096s + 999999us, 1709210096},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KAVDate::TimeInterval(epoch + c.sinceEpoch), c.seconds)
        << std::chrono::duration_cast<std::chrono::microseconds>(c.sinceEpoch).count() << " us";
  }
}

TEST(KAVDateTimeInterval, CivilDateTimes) {
  struct Case {
    KAVDate::DateTime date;
    int64_t seconds;
  };
  // The fields are read as UTC. Nothing is rejected here: a month, day, hour or second outside its
  // range moves the result on or back, so month 13 of 2023 is January 2024. ParseLocalDateTime,
  // tested further down, is strict instead.
  const Case cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{1969, 12, 31, 23, 59, 59}, -1},
      {{2000, 3, 1, 0, 0, 0}, 951868800},  // after a leap day in a 400-year
      {{2024, 2, 29, 12, 34, 56}, 1709210096},
      {{2100, 3, 1, 0, 0, 0}, 4107542400},  // 2100 has no 29 February
      {{2038, 1, 19, 3, 14, 8}, 2147483648},  // past 32-bit time_t
      {{1900, 1, 1, 0, 0, 0}, -2208988800},
      {{1601, 1, 1, 0, 0, 0}, -11644473600},
      // Out-of-range fields carry over.
      {{2023, 13, 1, 0, 0, 0}, 1704067200},   // = 2024-01-01
      {{2024, 0, 1, 0, 0, 0}, 1701388800},    // = 2023-12-01
      {{2023, 2, 29, 0, 0, 0}, 1677628800},   // = 2023-03-01
      {{2024, 1, 1, 24, 0, 0}, 1704153600},   // = 2024-01-02
      {{2024, 1, 1, 0, 0, 60}, 1704067260},   // = 00:01:00
      {{2024, 1, 1, 0, 0, -1}, 1704067199},   // = 2023-12-31 23:59:59
  };
  for (const Case& c : cases) {
    const KAVDate::DateTime& d = c.date;
    EXPECT_EQ(KAVDate::TimeInterval(d), c.seconds)
        << d.year << "-" << d.month << "-" << d.day << " " << d.hour << ":" << d.minute << ":" << d.second;
  }
}

TEST(KAVDateTimeInterval, CivilDatesAgreeWithTheStandardCalendar) {
  // Every day across six centuries on both sides of 1970, against std::chrono's calendar.
  using namespace std::chrono;
  // Covers 1700 up to the end of 2299, some 219,000 days, including century years with and without
  // a leap day.
  for (sys_days day = sys_days{year{1700} / January / 1}; day < sys_days{year{2300} / January / 1}; day += days{1}) {
    const year_month_day ymd{day};
    // A time within the day checks that seconds are added to negative day counts properly:
    // 1969-12-31 13:45:30 is -86400 + 49530 = -36870.
    const KAVDate::DateTime date{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), 13, 45, 30};
    const int64_t expected = duration_cast<seconds>(day.time_since_epoch()).count() + 13 * 3600 + 45 * 60 + 30;
    // ASSERT stops at the first wrong date, as one error in the calendar could otherwise report
    // thousands.
    ASSERT_EQ(KAVDate::TimeInterval(date), expected) << date.year << "-" << date.month << "-" << date.day;
  }
}

TEST(KAVDateNowTimeInterval, ReadsTheCurrentClockInUtc) {
  // A local offset that NowTimeInterval must ignore.
  engine::SimulatedClock clock(system_clock::time_point{1709210096s}, 5 * 3600);
  engine::Clock* previous = engine::Clock::SetCurrent(&clock);
  // Puts the former clock back however the test ends. It is declared after `clock` and so
  // destroyed first, which means the current clock never points to a dead object.
  struct Restore {
    engine::Clock* clock;
    ~Restore() { engine::Clock::SetCurrent(clock); }
  } restore{previous};

  EXPECT_EQ(KAVDate::NowTimeInterval(), 1709210096);
  clock.Advance(0.75);
  EXPECT_EQ(KAVDate::NowTimeInterval(), 1709210096);
  // 0.75 and 0.25 are exact in binary, so the sum is a whole second and the reading has to move
  // on.
  clock.Advance(0.25);
  EXPECT_EQ(KAVDate::NowTimeInterval(), 1709210097);
  clock.Set(system_clock::time_point{} - 2500ms);
  // -2.5 s becomes -2, the same truncation towards zero as for time points.
  EXPECT_EQ(KAVDate::NowTimeInterval(), -2);
}

TEST(KAVDateParts, HoursSecondsAndCountdownText) {
  struct Case {
    int64_t t;
    int64_t hours;
    int64_t seconds;
    const char* text;
  };
  // The seconds are what remains after whole minutes, while the hours are the full total. The text
  // has no leading zeros: 3725 = 3600 + 2 * 60 + 5 gives "1:2:5".
  const Case cases[] = {
      {0, 0, 0, "0:0:0"},
      {59, 0, 59, "0:0:59"},
      {60, 0, 0, "0:1:0"},
      {3599, 0, 59, "0:59:59"},
      {3600, 1, 0, "1:0:0"},
      {3725, 1, 5, "1:2:5"},
      {86400, 24, 0, "24:0:0"},  // hours do not wrap into days
      {90061, 25, 1, "25:1:1"},
      {1709210096, 474780, 56, "474780:34:56"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KAVDate::GetHour(c.t), c.hours) << "t " << c.t;
    EXPECT_EQ(KAVDate::GetSecond(c.t), c.seconds) << "t " << c.t;
    EXPECT_EQ(KAVDate::GetDayHouseMinSecondString(c.t), c.text) << "t " << c.t;
  }
}

}  // namespace

namespace {

// Local readings: the date of the local calendar, and the ISO 8601 text that stamps a time the
// same way in every culture.
TEST(KAVDateLocal, DateTextFollowsTheLocalCalendar) {
  // 2024-03-05 22:30 UTC is already 2024-03-06 at UTC+2, still 2024-03-05 at UTC-5.
  for (auto [offset, text] : {std::pair{7200, "2024-03-06"}, std::pair{-18000, "2024-03-05"}, std::pair{0, "2024-03-05"}}) {
    engine::SimulatedClock clock{system_clock::time_point{1709677800s}, offset};
    engine::Clock* previous = engine::Clock::SetCurrent(&clock);
    EXPECT_EQ(KAVDate::LocalDateString(), text) << offset;
    // The local interval is the UTC count plus the offset, so it is not a Unix time and must not
    // be mixed with NowTimeInterval.
    EXPECT_EQ(KAVDate::NowLocalInterval(), 1709677800 + offset);
    // Restored in each round, because `clock` dies at the end of the loop body.
    engine::Clock::SetCurrent(previous);
  }
}

TEST(KAVDateLocal, IsoTextRoundTripsAndRejectsEverythingElse) {
  for (auto [seconds, text] : {std::pair<int64_t, const char*>{1709677800, "2024-03-05T22:30:00"},
                               {951868799, "2000-02-29T23:59:59"}, {0, "1970-01-01T00:00:00"},
                               {-1, "1969-12-31T23:59:59"}}) {
    EXPECT_EQ(KAVDate::LocalDateTimeString(seconds), text);
    // -1 is a valid result, one second before 1970, so failure needs an empty optional and not a
    // special number.
    EXPECT_EQ(KAVDate::ParseLocalDateTime(text), std::optional<int64_t>(seconds)) << text;
  }
  // Only the exact form passes. Days that do not exist and hour 24 are refused, not carried over,
  // and so is a trailing Z. "+024" has the length of a four-digit year, so checking the length and
  // reading a signed number would let it through.
  for (const char* bad : {"", "3/5/2024 10:30:00 PM", "05.03.2024 22:30:00", "2024-03-05 22:30:00",
                          "2024-03-05T22:30", "2024-02-30T00:00:00", "2023-02-29T00:00:00", "2024-13-01T00:00:00",
                          "2024-03-05T24:00:00", "2024-03-05T22:60:00", "2024-03-05T22:30:60", "2024-03-05T22:30:00Z",
                          "+024-03-05T22:30:00"})
    EXPECT_EQ(KAVDate::ParseLocalDateTime(bad), std::nullopt) << bad;
}

}  // namespace
