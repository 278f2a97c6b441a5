// The system clock and the process-wide current clock.
#include "engine/Clock.h"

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

int64_t SystemClock::LocalOffsetSeconds() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace engine
