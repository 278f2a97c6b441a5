// Vibration as a service; the desktop backend has no motor and writes a log line instead.
#pragma once

#include <cstdint>

namespace engine {

class Haptics {
 public:
  virtual ~Haptics() = default;
  // One vibration of the platform's default length.
  virtual void Vibrate() = 0;
  virtual void Vibrate(int64_t milliseconds) = 0;
};

class LogHaptics : public Haptics {
 public:
  void Vibrate() override;
  void Vibrate(int64_t milliseconds) override;
  int count = 0;  // vibrations so far, for tests
};

}  // namespace engine
