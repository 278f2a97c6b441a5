// A wheel prize slot.
#include "kav/KAVPickerWheelItem.h"

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Saturating.h"
#include "engine/World.h"

// Fills a prize slot and later pays it out: SetItem stores the name and amount that GetReward uses
// as preference key and increment, while a missing image or label is skipped.
void KAVPickerWheelItem::SetItem(const std::string& name, const engine::Sprite* sprite, int32_t amount) {
  ItemName = name;
  Amount = amount;
  if (ItemImage) ItemImage->sprite = sprite;
  if (AmountText) AmountText->SetText(std::to_string(amount));
}

void KAVPickerWheelItem::GetReward() {
  engine::PreferenceStore& prefs = world().prefs();
  const int32_t held = prefs.GetInt(ItemName, 0);
  const int32_t sum = engine::SaturatingAdd(held, Amount);
  // The 64-bit sum differs from the saturated one only when clamped: 2147483647 held plus 5 stays
  // 2147483647.
  if (int64_t{held} + Amount != sum)
    engine::Log::Error("The wheel prize counter \"" + ItemName + "\" would pass the 32-bit range (" +
                       std::to_string(int64_t{held} + Amount) + "); it stops at " + std::to_string(sum));
  prefs.SetInt(ItemName, sum);
}
