// The toolkit's calendar cell.
#include "kav/KAVDefaultDailyItem.h"

#include <string>

// Fills the cell from a record and forwards clicks on the claim button to the callback stored by
// SetUp. Until a callback is stored, a click does nothing.
void KAVDefaultDailyItem::SetUp(const DailyRewardItemData& data, ClaimedCallback callback) {
  claimedCallback = std::move(callback);
  Day = data.Day;
  const std::string title = "DAY " + std::to_string(Day);
  for (auto& t : titleTexts)
    if (t) t->SetText(title);
  for (auto& t : itemTexts)
    if (t) t->SetText(data.RewardName);
  for (auto& i : icons)
    if (i) i->sprite = data.Icon;
}

void KAVDefaultDailyItem::ClaimedButtonClick() {
  if (claimedCallback) claimedCallback(this);
}

void KAVDefaultDailyItem::Start() {
  if (claimButton) claimButton->onClick += engine::Bind(this, &KAVDefaultDailyItem::ClaimedButtonClick);
}

void KAVDefaultDailyItem::OnDestroy() {
  // Removes the listener added in Start, so a button that outlives the cell no longer calls into
  // it.
  if (claimButton) claimButton->onClick -= engine::Bind(this, &KAVDefaultDailyItem::ClaimedButtonClick);
}
