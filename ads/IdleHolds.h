// What keeps the game's idle countdown from counting: a counted set of named reasons, one set per
// world. Whoever covers the game or stands in for the player (a screen, a boost, a full-screen ad,
// the loading overlay, a lost network) takes a hold and keeps the token for as long as the reason
// lasts; dropping the token (Release, reassignment, destruction) gives it back, so a holder that
// goes away never leaves the countdown stuck. Idle seconds count only while nothing holds.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Delegate.h"

namespace engine {
class World;
}

namespace ads {

// The reasons the ad layer holds for; the game's screens hold under their view names.
inline constexpr const char kHoldNoNetwork[] = "noNetwork";
inline constexpr const char kHoldFullScreenAd[] = "fullScreenAd";
inline constexpr const char kHoldLoadingOverlay[] = "loadingOverlay";

class IdleHolds;

// One hold on the countdown; move-only. An empty token holds nothing.
class IdleHold {
 public:
  IdleHold() = default;
  IdleHold(IdleHold&& other) noexcept;
  IdleHold& operator=(IdleHold&& other) noexcept;
  IdleHold(const IdleHold&) = delete;
  IdleHold& operator=(const IdleHold&) = delete;
  ~IdleHold() { Release(); }

  // Gives the hold back; does nothing on an empty token or once the world's set is gone.
  void Release();
  explicit operator bool() const { return reason_ != nullptr; }

 private:
  friend class IdleHolds;
  IdleHold(std::weak_ptr<IdleHolds> holds, size_t slot, const char* reason)
      : holds_(std::move(holds)), slot_(slot), reason_(reason) {}
  std::weak_ptr<IdleHolds> holds_;
  size_t slot_ = 0;
  const char* reason_ = nullptr;
};

class IdleHolds : public std::enable_shared_from_this<IdleHolds> {
 public:
  struct Entry {
    const char* reason;  // a string that outlives the world (a literal)
    int count;
  };

  // The set of `world`, made on first use and kept by the world's services.
  static IdleHolds& Of(engine::World& world);

  // A hold for `reason`, which must outlive the world (a string literal). Taking a reason seen
  // before touches no heap memory.
  IdleHold Take(const char* reason);
  // Whether any reason holds the countdown off.
  bool Held() const { return total_ > 0; }
  // How many holds `reason` has now.
  int Count(std::string_view reason) const;
  bool Held(std::string_view reason) const { return Count(reason) > 0; }
  // Every reason seen so far with its count now (0 once released), in the order first taken.
  const std::vector<Entry>& Entries() const { return entries_; }

  // Raised after every take and release, with the set already changed.
  engine::Event<> Changed;

 private:
  friend class IdleHold;
  void Give(size_t slot);
  std::vector<Entry> entries_;
  int total_ = 0;
};

}  // namespace ads
