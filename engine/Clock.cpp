// The system clock and the process-wide current clock.
#include "engine/Clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace engine {
namespace {
SystemClock g_systemClock;
Clock* g_current = &g_systemClock;
}  // namespace

Clock& Clock::Current() { return *g_current; }

Clock* Clock::SetCurrent(Clock* clock) {
  Clock* previous = g_current;
  g_current = clock ? clock : &g_systemClock;
  return previous == &g_systemClock ? nullptr : previous;
}

Clock::TimePoint SystemClock::NowUtc() const { return std::chrono::system_clock::now(); }

Clock::TimePoint SimulatedClock::Earliest() {
  using namespace std::chrono;
  return sys_days{year{kEarliestYear} / January / 1};
}

Clock::TimePoint SimulatedClock::Latest() {
  using namespace std::chrono;
  return sys_days{year{kLatestYear} / December / 31} + hours{23} + minutes{59} + seconds{59};
}

bool SimulatedClock::CanAdvance(double seconds) const {
  if (!std::isfinite(seconds)) return false;
  // In double seconds, where nothing can overflow; the ends are whole seconds, so a reading a
  // fraction of a second past one is refused rather than rounded in.
  double local = std::chrono::duration<double>(NowLocal().time_since_epoch()).count() + seconds;
  return local >= std::chrono::duration<double>(Earliest().time_since_epoch()).count() &&
         local <= std::chrono::duration<double>(Latest().time_since_epoch()).count();
}

void SimulatedClock::Advance(double seconds) {
  using Duration = std::chrono::system_clock::duration;
  const auto offset = std::chrono::seconds(offset_);
  if (CanAdvance(seconds)) {
    now_ += std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
    // The cast rounds; keep the reading inside even then.
    now_ = std::clamp(now_, Earliest() - offset, Latest() - offset);
  } else if (!std::isnan(seconds)) {
    now_ = seconds < 0 ? Earliest() - offset : Latest() - offset;
  }
}

int64_t SystemClock::LocalOffsetSeconds() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace engine
