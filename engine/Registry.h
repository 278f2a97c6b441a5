// A world's list of the enabled components of one kind (cameras, canvases, event systems), in
// the order they were enabled. Components add themselves when enabled and leave when disabled,
// so the list holds only live, enabled components of its own world.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class Registry {
 public:
  void Add(T* item) {
    items_.push_back(item);
    ++version_;
  }
  void Remove(T* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    ++version_;
  }
  const std::vector<T*>& items() const { return items_; }
  // Changes whenever the list changes, or when a member reports a change of its own.
  uint64_t version() const { return version_; }
  void Touch() { ++version_; }

 private:
  std::vector<T*> items_;
  uint64_t version_ = 0;
};

}  // namespace engine
