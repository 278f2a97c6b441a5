// The daily reward popup: its cells and the claim.
#include "kav/KAVDailyRewardPopUp.h"

#include <string>

#include "engine/Log.h"
#include "engine/Saturating.h"
#include "engine/World.h"
#include "kav/KAVDailyRewardManager.h"
#include "kav/KAVGameDataManager.h"

namespace KAVUIManagerV2 {

void KAVDailyRewardPopUp::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("DailyItems", DailyItems);
  v("DailyRewardDataSystem", DailyRewardDataSystem);
  v("templateCell", templateCell);
}

void KAVDailyRewardPopUp::Init() {
  if (!DailyRewardDataSystem || !templateCell) {
    engine::Log::Error("KAVDailyRewardPopUp on '" + gameObject()->Path() +
                       "': DailyRewardDataSystem and templateCell must both be set; the calendar stays empty");
    return;
  }
  // The loop below uses each copy's KAVDailyItem without a null check, so the template is checked
  // once, before anything is cloned.
  if (!templateCell->GetComponent<KAVDailyItem>()) {
    engine::Log::Error("KAVDailyRewardPopUp: templateCell '" + templateCell->Path() +
                       "' carries no KAVDailyItem; the calendar stays empty");
    return;
  }
  for (const auto& record : DailyRewardDataSystem->DailyRewardsDatas) {
    engine::GameObject* copy = world().Instantiate(templateCell.get(), templateCell->transform()->parent());
    if (!copy) continue;
    KAVDailyItem* item = copy->GetComponent<KAVDailyItem>();
    DailyItems.emplace_back(item);
    // Copied out so that the claim action holds the number itself, not a reference into the
    // asset's record list.
    const int32_t amount = record.Amount;
    item->SetUp(record, [this, amount](KAVDailyItem*) { Claim(amount); });
    // Activation follows SetUp because OnEnable picks the cell's state from Day, which a cell's
    // SetUp can fill in.
    copy->SetActive(true);
  }
}

void KAVDailyRewardPopUp::Claim(int32_t amount) {
  KAVGameDataManager* data = KAVGameDataManager::Instance(world());
  KAVDailyRewardManager* manager = KAVDailyRewardManager::Instance(world());
  // Both managers must exist before either is changed, so diamonds are not added without the claim
  // being counted.
  if (!data || !manager) {
    engine::Log::Error(std::string("KAVDailyRewardPopUp: there is no ") +
                       (data ? "KAVDailyRewardManager" : "KAVGameDataManager") + "; the reward of " +
                       std::to_string(amount) + " diamonds was not claimed");
    return;
  }
  data->DiamondLiveData.Set(engine::SaturatingAdd<int64_t>(data->DiamondLiveData.Get(), amount));
  data->DiamondLiveData.Notify();
  manager->SaveDayOpenGameCountDailyClaimed(engine::SaturatingAdd(manager->OpenGameCountDailyClaimed(), 1));
  // One claim can change two cells, so all are refreshed: with claimed 0 and open 1, claiming Day
  // 1 stores 1; Day 1 then reads claimed, while Day 2 stays locked until open reaches 2.
  UpdateUI();
}

void KAVDailyRewardPopUp::UpdateUI() {
  for (auto& item : DailyItems)
    if (item) item->UpdateUI();
}

// The day count can move while the popup is hidden, so the states are recomputed before it
// appears.
void KAVDailyRewardPopUp::Show() {
  UpdateUI();
  KAVView::Show();
}

}  // namespace KAVUIManagerV2
