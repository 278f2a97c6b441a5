// The calendar cell's state.
#include "kav/KAVDailyItem.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "kav/KAVDailyRewardManager.h"

// Picks which of the cell's three state objects is shown by comparing Day with the manager's
// claimed and open counters, both read afresh on each call.
void KAVDailyItem::UpdateUI() {
  KAVDailyRewardManager* manager = KAVDailyRewardManager::Instance(world());
  if (!manager) {
    engine::Log::Error("KAVDailyItem on '" + gameObject()->Path() +
                       "': there is no KAVDailyRewardManager to count days and claims; place one in the scene");
    return;
  }
  const int claimed = manager->OpenGameCountDailyClaimed();
  const int open = manager->OpenGameCount();
  const bool isClaimed = claimed >= Day;
  // Both counters start at -1, so Day 0 needs claimed -1 and open at least 0. With claimed 1 and
  // open 2, Day 2 is claimable and Day 3 stays locked.
  const bool isClaimable = !isClaimed && claimed == Day - 1 && open >= Day;
  if (receviedDaily) receviedDaily->SetActive(isClaimed);
  if (activeDaily) activeDaily->SetActive(isClaimable);
  if (inActiveDaily) inActiveDaily->SetActive(!isClaimed && !isClaimable);
}

void KAVDailyItem::SetUp(const DailyRewardItemData&, ClaimedCallback) {}
