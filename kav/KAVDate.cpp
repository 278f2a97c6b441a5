// Unix-second arithmetic for KAVDate. The civil conversion is done by hand so that it is
// independent of the process time zone and accepts unnormalised fields.
#include "kav/KAVDate.h"

#include <chrono>
#include <cstdio>

#include "engine/Clock.h"

namespace {

// Converts between calendar fields, text and whole seconds counted from 1970. Civil fields go
// through TimeInterval, which normalises the month and lets DaysFromCivil count the days, while
// LocalDateTimeString and ParseLocalDateTime are inverses for four-digit years. Local readings are
// counted as if they were UTC, so they should be compared with other local readings and not with
// NowTimeInterval.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days from 1970-01-01 to year-month-01 in the proleptic Gregorian calendar; month is 1..12.
// Counts in 400-year eras starting each year on 1 March, so the leap day falls at the end.
int64_t DaysFromCivil(int64_t year, int64_t month) {
  // January and February count as the last months of the previous year, in line with the 1 March
  // start.
  year -= month <= 2;
  // Flooring keeps yearOfEra within 0..399 for negative years too: year -1 gives era -1 and
  // yearOfEra 399.
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  // Gives the days before the month, counted from March: 0 for March, 31 for April, 61 for May and
  // 337 for February.
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 is the day count from 0000-03-01 to 1970-01-01. For January
  // 1970, era 4 gives 584388 and dayOfEra is 135080, so the result is 0.
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

int64_t KAVDate::NowTimeInterval() { return TimeInterval(engine::Clock::Current().NowUtc()); }

int64_t KAVDate::TimeInterval(std::chrono::system_clock::time_point date) {
  // duration_cast truncates toward zero, which is the rounding we want before 1970 too.
  return std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
}

int64_t KAVDate::TimeInterval(const DateTime& date) {
  const int64_t monthIndex = int64_t{date.month} - 1;
  const int64_t year = date.year + FloorDiv(monthIndex, 12);
  // Month 13 has index 12 and becomes month 1 of the next year; month 0 has index -1 and becomes
  // month 12 of the year before.
  const int64_t month = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
  const int64_t days = DaysFromCivil(year, month) + (int64_t{date.day} - 1);
  return days * 86400 + int64_t{date.hour} * 3600 + int64_t{date.minute} * 60 + date.second;
}

int64_t KAVDate::GetHour(int64_t t) { return t / 3600; }

int64_t KAVDate::GetSecond(int64_t t) { return t % 60; }

std::string KAVDate::GetDayHouseMinSecondString(int64_t t) {
  const int64_t hours = t / 3600;
  // For 3725 s this is 62 total minutes less 60 for the full hour, leaving 2.
  const int64_t minutes = t / 60 - hours * 60;
  return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(t % 60);
}

int64_t KAVDate::NowLocalInterval() { return TimeInterval(engine::Clock::Current().NowLocal()); }

std::string KAVDate::LocalDateString() {
  using namespace std::chrono;
  const year_month_day ymd{floor<days>(engine::Clock::Current().NowLocal())};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

std::string KAVDate::LocalDateTimeString(int64_t localSeconds) {
  using namespace std::chrono;
  const sys_seconds t{seconds{localSeconds}};
  const auto day = floor<days>(t);
  const year_month_day ymd{day};
  // Because day was floored, the remainder is never negative, so times before 1970 also print a
  // valid clock time.
  const hh_mm_ss<seconds> hms{t - day};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return buf;
}

std::optional<int64_t> KAVDate::ParseLocalDateTime(std::string_view text) {
  // Exactly yyyy-MM-ddTHH:mm:ss.
  static constexpr std::string_view kShape = "0000-00-00T00:00:00";
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A '0' in the shape stands for any digit; every other character must match exactly, so a
    // space in place of the 'T' is refused.
    if (kShape[i] == '0' ? !digit : text[i] != kShape[i]) return std::nullopt;
  }
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  const DateTime d{num(0, 4), num(5, 2), num(8, 2), num(11, 2), num(14, 2), num(17, 2)};
  using namespace std::chrono;
  const year_month_day ymd{year{d.year}, month{static_cast<unsigned>(d.month)}, day{static_cast<unsigned>(d.day)}};
  // TimeInterval would carry bad fields over, turning 2023-02-29 into 1 March, so they are
  // rejected first.
  if (!ymd.ok() || d.hour > 23 || d.minute > 59 || d.second > 59) return std::nullopt;
  return TimeInterval(d);
}
