// Frame-boundary delivery of asynchronous completions.
#include "ads/Deliveries.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/HttpClient.h"
#include "engine/World.h"

namespace ads {

namespace {
constexpr double kEpsilon = 1e-9;
// How long one wait for outside work lasts before the readiness is asked again.
constexpr double kWaitSlice = 0.02;
}  // namespace

Deliveries::Deliveries(engine::World& world, engine::HttpClient* http) : world_(world), http_(http) {
  now_.store(world.time().unscaledTime);
  world.AddInputProcessor(engine::Bind(this, &Deliveries::Poll));
}

void Deliveries::After(double delay, std::function<void()> work, std::function<bool()> ready) {
  std::lock_guard lock(mutex_);
  items_.push_back({Now() + std::max(0.0, delay), seq_++, std::move(work), std::move(ready)});
}

size_t Deliveries::PendingCount() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void Deliveries::Poll() {
  const double now = world_.time().unscaledTime;
  if (http_) http_->Poll(0);
  {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
      now_.store(now, std::memory_order_release);
      return;
    }
    // Due items leave the queue; the rest stay, in order. Both lists keep their storage.
    size_t kept = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].due <= now + kEpsilon)
        running_.push_back(std::move(items_[i]));
      else if (kept != i)
        items_[kept++] = std::move(items_[i]);
      else
        ++kept;
    }
    items_.resize(kept);
  }
  std::sort(running_.begin(), running_.end(), [](const Item& a, const Item& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  // Work queued while delivering counts from this boundary, so a zero delay means the next frame.
  now_.store(now, std::memory_order_release);
  std::vector<Item> later;
  for (Item& item : running_) {
    if (item.ready && !item.ready()) {
      if (!deterministic.load()) {
        later.push_back(std::move(item));
        continue;
      }
      while (!item.ready()) {
        if (http_) {
          http_->Poll(kWaitSlice);
        } else {
          std::this_thread::sleep_for(std::chrono::duration<double>(kWaitSlice));
        }
      }
    }
    if (item.work) item.work();
  }
  running_.clear();
  if (!later.empty()) {
    std::lock_guard lock(mutex_);
    for (Item& i : later) items_.push_back(std::move(i));
  }
}

}  // namespace ads
