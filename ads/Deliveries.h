// Completions of asynchronous work (ad loads, remote-configuration steps, HTTP answers) handed to
// the main thread at frame boundaries. Each is due a set number of real seconds after it was
// queued and may also wait for outside work to be ready. With `deterministic` set (the
// simulator, tests) a due item whose outside work is not ready is waited for before the frame
// goes on, so what a frame sees never depends on thread or network timing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {
class World;
class HttpClient;
}  // namespace engine

namespace ads {

class Deliveries {
 public:
  // Polls at step 2 of every frame of `world`, after the dispatcher's work; `http`, when given,
  // is polled first, once a frame.
  Deliveries(engine::World& world, engine::HttpClient* http);
  Deliveries(const Deliveries&) = delete;
  Deliveries& operator=(const Deliveries&) = delete;

  // Any thread. Runs `work` on the main thread at the first frame boundary at least `delay` real
  // seconds from the last one, once `ready` (when given) holds. Items queued during a delivery
  // wait for the next frame. Equal due times run in queuing order.
  void After(double delay, std::function<void()> work, std::function<bool()> ready = {});
  // Main thread: runs what is due. Called by the world every frame.
  void Poll();
  // Real time of the last frame boundary, readable on any thread.
  double Now() const { return now_.load(std::memory_order_acquire); }
  size_t PendingCount() const;

  std::atomic<bool> deterministic{false};

 private:
  struct Item {
    double due;
    uint64_t seq;
    std::function<void()> work;
    std::function<bool()> ready;
  };
  engine::World& world_;
  engine::HttpClient* http_;
  mutable std::mutex mutex_;
  std::vector<Item> items_;
  std::vector<Item> running_;
  uint64_t seq_ = 0;
  std::atomic<double> now_{0};
};

}  // namespace ads
