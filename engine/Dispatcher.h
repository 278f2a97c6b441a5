// Work that finishes on another thread and must continue on the main thread is posted here;
// the world runs it at the start of the next frame, in posting order. Work that throws is
// logged and the rest still runs.
#pragma once

#include <functional>
#include <string>
#include <mutex>
#include <vector>

#include "engine/Guard.h"

namespace engine {

class Dispatcher {
 public:
  // Any thread.
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  // Main thread: runs what was posted before the call; work posted meanwhile waits.
  void Drain() {
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return;
      running_.swap(queue_);
    }
    for (auto& w : running_) RunGuarded(w, [] { return std::string("Posted work"); });
    running_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_, running_;
};

}  // namespace engine
