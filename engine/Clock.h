// The wall clock as a service, so that the simulator and tests decide what "now" is.
// Game time (engine::Time) is separate: it stops, scales and steps with frames; the wall clock
// is what a calendar on the device would show.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  // The current instant (UTC).
  virtual TimePoint NowUtc() const = 0;
  // Offset of the local time zone from UTC at the current instant, in seconds.
  virtual int64_t LocalOffsetSeconds() const = 0;
  // The local clock reading at the current instant, as if it were a UTC time point.
  TimePoint NowLocal() const { return NowUtc() + std::chrono::seconds(LocalOffsetSeconds()); }

  // The clock the toolkit reads; the system clock unless an application or test sets another.
  // Not owned; nullptr restores the system clock. Returns the previous one.
  static Clock& Current();
  static Clock* SetCurrent(Clock* clock);
};

// The operating system's clock and time zone.
class SystemClock : public Clock {
 public:
  TimePoint NowUtc() const override;
  int64_t LocalOffsetSeconds() const override;
};

// A clock that moves only when told to; the simulator advances it with unscaled frame time.
// A TimePoint counts 64-bit nanoseconds, which reach from 1677 to 2262; this clock keeps its
// local reading within the whole years inside that span (Earliest() to Latest()), so that the
// UTC instant and the local reading (UTC plus a zone offset of under a day) both fit.
class SimulatedClock : public Clock {
 public:
  static constexpr int kEarliestYear = 1678, kLatestYear = 2261;
  // The first and the last local reading the clock holds: kEarliestYear-01-01T00:00:00 and
  // kLatestYear-12-31T23:59:59, as UTC time points (the form of NowLocal()).
  static TimePoint Earliest();
  static TimePoint Latest();

  explicit SimulatedClock(TimePoint startUtc = TimePoint{}, int64_t localOffsetSeconds = 0)
      : now_(startUtc), offset_(localOffsetSeconds) {}
  TimePoint NowUtc() const override { return now_; }
  int64_t LocalOffsetSeconds() const override { return offset_; }
  void Set(TimePoint utc) { now_ = utc; }
  // Whether Advance(seconds) keeps the local reading within Earliest() to Latest().
  bool CanAdvance(double seconds) const;
  // Moves the clock by `seconds` (negative: back); a move past either end stops there, so
  // callers that take seconds from outside ask CanAdvance first.
  void Advance(double seconds);

 private:
  TimePoint now_;
  int64_t offset_;
};

}  // namespace engine
