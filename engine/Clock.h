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
class SimulatedClock : public Clock {
 public:
  explicit SimulatedClock(TimePoint startUtc = TimePoint{}, int64_t localOffsetSeconds = 0)
      : now_(startUtc), offset_(localOffsetSeconds) {}
  TimePoint NowUtc() const override { return now_; }
  int64_t LocalOffsetSeconds() const override { return offset_; }
  void Set(TimePoint utc) { now_ = utc; }
  void Advance(double seconds) {
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
  }

 private:
  TimePoint now_;
  int64_t offset_;
};

}  // namespace engine
