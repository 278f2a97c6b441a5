// The idle countdown's holds.
#include "ads/IdleHolds.h"

#include <cassert>

#include "engine/World.h"

namespace ads {

// Tokens and the set share a slot number: Take finds or adds the slot for a reason and counts it
// up, and the token's Release counts it down through Give. The token reaches the set through a
// weak pointer, so it may outlive it. Slots are never removed, which keeps the numbers in tokens
// valid.
IdleHold::IdleHold(IdleHold&& other) noexcept
    : holds_(std::move(other.holds_)), slot_(other.slot_), reason_(other.reason_) {
  other.reason_ = nullptr;
}

IdleHold& IdleHold::operator=(IdleHold&& other) noexcept {
  if (this != &other) {
    Release();
    holds_ = std::move(other.holds_);
    slot_ = other.slot_;
    reason_ = other.reason_;
    other.reason_ = nullptr;
  }
  return *this;
}

void IdleHold::Release() {
  if (!reason_) return;
  // Cleared before Give raises Changed, so a listener that releases this same token finds it empty
  // and the count drops once.
  reason_ = nullptr;
  if (std::shared_ptr<IdleHolds> holds = holds_.lock()) holds->Give(slot_);
  holds_.reset();
}

IdleHolds& IdleHolds::Of(engine::World& world) {
  return world.services().GetOrOwn<IdleHolds>([] { return std::make_shared<IdleHolds>(); });
}

IdleHold IdleHolds::Take(const char* reason) {
  size_t slot = 0;
  while (slot < entries_.size() && std::string_view(entries_[slot].reason) != reason) ++slot;
  if (slot == entries_.size()) entries_.push_back({reason, 0});
  ++entries_[slot].count;
  ++total_;
  Changed.Invoke();
  return IdleHold(weak_from_this(), slot, entries_[slot].reason);
}

int IdleHolds::Count(std::string_view reason) const {
  for (const Entry& e : entries_)
    if (reason == e.reason) return e.count;
  return 0;
}

void IdleHolds::Give(size_t slot) {
  assert(slot < entries_.size() && entries_[slot].count > 0);
  --entries_[slot].count;
  --total_;
  Changed.Invoke();
}

}  // namespace ads
