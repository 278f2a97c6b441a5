// A wheel prize slot.
#include "kav/KAVPickerWheelItem.h"

#include <algorithm>
#include <limits>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"

// The name kept here is also the key GetReward adds to, so a slot needs its prize before it is
// awarded.
void KAVPickerWheelItem::SetItem(const std::string& name, const engine::Sprite* sprite, int32_t amount) {
  ItemName = name;
  Amount = amount;
  if (ItemImage) ItemImage->sprite = sprite;
  if (AmountText) AmountText->SetText(std::to_string(amount));
}

void KAVPickerWheelItem::GetReward() {
  engine::PreferenceStore& prefs = world().prefs();
  // Added in 64 bits so that the sum cannot overflow before it is checked: 2147483647 + 1 gives
  // 2147483648, which is then stored as 2147483647.
  const int64_t sum = int64_t{prefs.GetInt(ItemName, 0)} + Amount;
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  if (sum < lo || sum > hi)
    engine::Log::Error("The wheel prize counter \"" + ItemName + "\" would pass the 32-bit range (" +
                       std::to_string(sum) + "); it stops at " + std::to_string(std::clamp(sum, lo, hi)));
  prefs.SetInt(ItemName, static_cast<int32_t>(std::clamp(sum, lo, hi)));
}
