// What reaches a log sink: the caller's message, made valid UTF-8 when it quotes bytes that
// are not.
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"

namespace {

TEST(Utf8Test, IllFormedPartsBecomeOneReplacementEach) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain ascii", "plain ascii"},
      {"Zo\xC3\xAB \xE5\x90\x8D \xF0\x9F\x8E\xAE", "Zo\xC3\xAB \xE5\x90\x8D \xF0\x9F\x8E\xAE"},
      {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
      {"caf\xE9!", "caf" + R + "!"},                    // Latin-1
      {"\xFF\xFE", R + R},                              // never in UTF-8
      {"\xC0\xAF", R + R},                              // overlong '/'
      {"\xE0\x80\xAF", R + R + R},                      // overlong, three bytes
      {"\xED\xA0\x80", R + R + R},                      // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},              // past U+10FFFF
      {"\xE5\x90", R},                                  // cut short at the end
      {"\xE5\x90x", R + "x"},                           // cut short before ASCII
      {"\xF0\x9F\x8E", R},                              // four-byte lead, three bytes
      {"\x80\xBF", R + R},                              // lone continuation bytes
      {"a\xC3\xC3\xAB", "a" + R + "\xC3\xAB"},          // a lead interrupted by another lead
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(engine::ValidUtf8(c.in), c.out);
    EXPECT_EQ(engine::IsValidUtf8(c.in), c.in == c.out);
    EXPECT_TRUE(engine::IsValidUtf8(c.out));
  }
}

// Outside text echoed in an error line cannot drive the terminal or split the line.
TEST(Utf8Test, PrintableEscapesControlCharactersAndQuotedIsPrintable) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain Zo\xC3\xAB", "plain Zo\xC3\xAB"},
      {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},   // retitles an xterm
      {"a\nb\r\tc", "a\\nb\\r\\tc"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
      {"\xC2\x9B" "2J", "\\u009b2J"},               // CSI as one C1 character
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},             // U+00A0 is no control
      {"caf\xE9", "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(engine::Printable(c.in), c.out);
    EXPECT_EQ(engine::Quoted(c.in), "\"" + c.out + "\"");
  }
}

TEST(LogTest, SinksOnlyEverSeeValidUtf8) {
  engine::CapturingLogSink sink;
  engine::ScopedLogSink scoped(&sink);
  engine::Log::Error("Preference \"k\xFF\" holds \"caf\xE9\"");
  engine::Log::Info("already fine: \xC3\xAB");
  auto lines = sink.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, "Preference \"k\xEF\xBF\xBD\" holds \"caf\xEF\xBF\xBD\"");
  EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
  EXPECT_EQ(lines[1].message, "already fine: \xC3\xAB");
}

}  // namespace
