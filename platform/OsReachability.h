// Reachability from the operating system's network interfaces: reachable when some interface
// other than loopback is up and has an address. A background thread looks once a second, so
// the fixed-step checks of the game read a flag and never make a system call or allocate.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/Reachability.h"

namespace platform {

class OsReachability : public engine::Reachability {
 public:
  explicit OsReachability(double periodSeconds = 1.0);
  ~OsReachability() override;
  bool IsReachable() const override { return reachable_.load(std::memory_order_relaxed); }
  // One look at the interfaces now, on the calling thread.
  static bool InterfacesUp();

 private:
  void Run();
  double period_;
  std::atomic<bool> reachable_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace platform
