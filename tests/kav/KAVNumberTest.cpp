// Tests for KAVNumber: money scaling and rounding, countdown text and percentages.
#include "kav/KAVNumber.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

TEST(KAVNumberFormatMoney, ScalesAndRoundsHalfToEven) {
  struct Case {
    int64_t money;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {999, "999"},
      {-5, "-5"},
      {-123456, "-123456"},  // negatives are never scaled
      {1000, "1K"},
      {1500, "1.5K"},
      {1250, "1.25K"},
      {1234, "1.23K"},
      {1001, "1.00K"},  // inexact: always two decimals
      {1005, "1.00K"},  // tie, 0 is even
      {1015, "1.02K"},  // tie, rounds up to even
      {1025, "1.02K"},  // tie, rounds down to even
      {1026, "1.03K"},
      {1104, "1.10K"},  // inexact, ten hundredths: two digits, no padding
      {999500, "999.5K"},
      {999995, "1000.00K"},  // carries into the whole part, stays in K
      {999999, "1000.00K"},
      {1000000, "1M"},
      {1200000, "1.2M"},
      {1200001, "1.20M"},
      {1235000, "1.24M"},
      {1245000, "1.24M"},
      {999999999, "1000.00M"},
      {1000000000, "1B"},
      {2500000000, "2.5B"},
      {1000000000000, "1000B"},  // no unit above B
      {std::numeric_limits<int64_t>::max(), "9223372036.85B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KAVNumber::FormatMoney(c.money), c.text) << "money " << c.money;
  }
}

// A double amount: within the 64-bit range as the integer amount; beyond it (a score of 2^63
// and more) from the double's exact decimal digits, so any finite amount reads rightly.
TEST(KAVNumberFormatMoney, AnyFiniteDoubleAmount) {
  struct Case {
    double money;
    std::string text;
  };
  const Case cases[] = {
      {0, "0"},
      {1500, "1.5K"},
      {-5, "-5"},
      {2500000000.0, "2.5B"},
      {9223372036854774784.0, "9223372036.85B"},  // the largest double below 2^63
      {9223372036854775808.0, "9223372036.85B"},  // 2^63
      {1e19, "10000000000B"},
      {12345678901234567168.0, "12345678901.23B"},
      {12345678901235000000.0 + 4096, "12345678901.24B"},
      {-1e19, "-10000000000000000000"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::nan(""), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(KAVNumber::FormatMoneyValue(c.money), c.text) << c.money;
  // The largest double: its 309 digits, the last nine as the two decimals of B.
  const std::string largest = KAVNumber::FormatMoneyValue(std::numeric_limits<double>::max());
  EXPECT_EQ(largest.size(), 304u);
  EXPECT_EQ(largest.substr(0, 20), "17976931348623157081");
  EXPECT_EQ(largest.substr(largest.size() - 13), "404026184.12B");
}

TEST(KAVNumberFormatMoney, UsesTheDecimalPointOfTheCurrentLocale) {
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  // Restores even when an assertion below fails, so later tests keep the "C" point.
  struct Restore {
    std::string name;
    ~Restore() { std::setlocale(LC_NUMERIC, name.c_str()); }
  } restore{saved};

  // A call in the "C" locale first, so a cached decimal point would show up below.
  EXPECT_EQ(KAVNumber::FormatMoney(1500), "1.5K");

  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
  bool switched = false;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr && std::string(std::localeconv()->decimal_point) == ",") {
      switched = true;
      break;
    }
  }
  if (!switched) GTEST_SKIP() << "no locale with a ',' decimal point is installed";

  EXPECT_EQ(KAVNumber::FormatMoney(1500), "1,5K");
  EXPECT_EQ(KAVNumber::FormatMoney(1234), "1,23K");
  EXPECT_EQ(KAVNumber::FormatMoney(1000), "1K");

  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(KAVNumber::FormatMoney(1500), "1.5K");
}

TEST(KAVNumberFormatTime, MinutesThenTwoDigitSeconds) {
  struct Case {
    int seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "0:00"}, {9, "0:09"}, {10, "0:10"}, {59, "0:59"}, {60, "1:00"}, {65, "1:05"}, {600, "10:00"}, {3600, "60:00"}, {6001, "100:01"},
      {-1, "0:00"}, {-65, "0:00"}, {std::numeric_limits<int>::min(), "0:00"},  // an overshot countdown has run out
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KAVNumber::FormatTime(c.seconds), c.text) << "seconds " << c.seconds;
  }
}

TEST(KAVNumberFormatGeneral, PlainDigitsBelowTenToTheFifteenthAndReadsBackExactly) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {99997, "99997"},
      {100000, "100000"},
      {1e6, "1000000"},
      {1.2e8, "120000000"},
      {1e14, "100000000000000"},
      {999999999999999, "999999999999999"},
      {1e15, "1E+15"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-7, "-7"},
      {-120000000, "-120000000"},
      {123456.789, "123456.789"},
      {1.2345678901234568e17, "1.2345678901234568E+17"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157E+308"},
      {std::numeric_limits<double>::denorm_min(), "5E-324"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    std::string text = KAVNumber::FormatGeneral(c.value);
    EXPECT_EQ(text, c.text);
    if (std::isfinite(c.value)) {
      double back = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
      EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size() && back == c.value) << text;
    }
  }
  // The heap-free form refuses a buffer that is too small instead of writing past it.
  char small[4];
  EXPECT_EQ(KAVNumber::FormatGeneralTo(small, small + sizeof small, 100000).ec, std::errc::value_too_large);
}

TEST(KAVNumberFormatPercent, RoundsTheSinglePrecisionRatioHalfToEven) {
  struct Case {
    float time;
    int maxTime;
    const char* text;
  };
  const Case cases[] = {
      {2.5f, 5, "50%"},
      {0.0f, 5, "0%"},
      {5.0f, 5, "100%"},
      {1.0f, 3, "33%"},
      {2.0f, 3, "67%"},
      {0.125f, 1, "12%"},  // exact tie 12.5 -> even
      {1.25f, 10, "12%"},  // exact tie 12.5
      {1.35f, 10, "14%"},  // float arithmetic lands exactly on 13.5 -> even
      {27.0f, 200, "14%"},  // exact tie 13.5
      {0.5f, 100, "0%"},   // tie 0.5 -> 0
      {1.5f, 100, "2%"},   // tie 1.5 -> 2
      // In float 0.025f*100 is exactly 2.5 (-> 2); in double it is just above 2.5 (-> 3).
      {0.025f, 1, "2%"},
      {0.165f, 1, "16%"},
      {-0.4f, 100, "0%"},  // rounds to -0, shown without a sign
      {-2.5f, 1, "-250%"},
      {0x1p100f, 100, "1267650600228229401496703205376%"},  // 2^100: beyond any integer type
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KAVNumber::FormatPercent(c.time, c.maxTime), c.text) << "time " << c.time << " maxTime " << c.maxTime;
  }
}

TEST(KAVNumberFormatPercent, ZeroMaxTimeIsZeroPercent) {
  // x/0 is inf or nan in floating point; neither has an integer value to show.
  EXPECT_EQ(KAVNumber::FormatPercent(1.0f, 0), "0%");
  EXPECT_EQ(KAVNumber::FormatPercent(-1.0f, 0), "0%");
  EXPECT_EQ(KAVNumber::FormatPercent(0.0f, 0), "0%");
}

}  // namespace
