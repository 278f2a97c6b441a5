// Calendar helpers for timers and rewards: Unix seconds from the toolkit clock or a civil
// date-time, and the hour/minute/second pieces used in countdown text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class KAVDate {
 public:
  // A clock reading, taken as-is with no time-zone conversion. Out-of-range fields carry
  // over like timegm does (month 13 is January of the next year, second 60 the next minute).
  struct DateTime {
    int year, month, day, hour, minute, second;
  };

  // Whole seconds since 1970-01-01 00:00:00 UTC, per engine::Clock::Current().
  static int64_t NowTimeInterval();
  // Whole seconds since 1970-01-01 00:00:00, truncated toward zero (so -1.5 s reads -1).
  static int64_t TimeInterval(std::chrono::system_clock::time_point date);
  static int64_t TimeInterval(const DateTime& date);

  // Total hours, not hour of the day: 90000 s is 25.
  static int64_t GetHour(int64_t t);
  static int64_t GetSecond(int64_t t);
  // "hours:minutes:seconds" with plain digits, e.g. 3725 -> "1:2:5"; hours do not wrap at 24.
  static std::string GetDayHouseMinSecondString(int64_t t);

  // The local clock reading of engine::Clock::Current() in whole seconds, counted as if it were
  // UTC (so differences between two readings are plain subtractions).
  static int64_t NowLocalInterval();
  // The local date, "yyyy-MM-dd" (2024-03-05): one text per calendar day.
  static std::string LocalDateString();
  // A local reading as ISO 8601 without zone, whole seconds: "2024-03-05T14:07:09". The same in
  // every culture, so what one device writes another reads.
  static std::string LocalDateTimeString(int64_t localSeconds);
  // The reading of a LocalDateTimeString text, or nothing for any other text (a calendar date
  // that does not exist included).
  static std::optional<int64_t> ParseLocalDateTime(std::string_view text);
};
