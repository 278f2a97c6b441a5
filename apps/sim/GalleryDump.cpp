// The gallery's dump fields, read from the world's managers and the objects they show.
#include "apps/sim/GalleryDump.h"

#include <cmath>

#include "apps/sim/Dump.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVDailyRewardManager.h"
#include "kav/KAVDailyRewardPopUp.h"
#include "kav/KAVGameDataManager.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVNotification.h"
#include "kav/KAVPickerWheelPopUp.h"
#include "kav/KAVTabbarView.h"

namespace sim {

using nlohmann::json;

namespace {

// The first component T on an object in the world's hierarchy (active or not), or null.
template <class T>
T* Find(const DumpSource& sim) {
  // Scans the whole world on each call and stops at the first match. Inactive objects count, so a
  // popup that exists but is closed is still found.
  for (engine::GameObject* go : sim.world().AllObjects())
    if (T* t = go->GetComponent<T>()) return t;
  return nullptr;
}

// Reads the object's own switch, not its parents', so a cell's state reads the same while the
// popup around it is hidden. An empty reference counts as not shown.
bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }

// What a calendar cell shows: "claimed" or "claimable" when that state's objects are shown, else
// "locked".
const char* CellState(KAVDailyItem& cell) {
  // Claimed is tested first and wins when both states' objects are shown.
  if (Shown(cell.receviedDaily)) return "claimed";
  if (Shown(cell.activeDaily)) return "claimable";
  return "locked";
}

}  // namespace

json DiamondsField(const DumpSource& sim) {
  KAVGameDataManager* m = sim.Instance<KAVGameDataManager>();
  // A default json is null, which makes Dump leave the field out; a balance of 0 is a number and
  // stays.
  return m ? json(m->DiamondLiveData.Get()) : json();
}

json HeartsField(const DumpSource& sim) {
  KAVGameDataManager* m = sim.Instance<KAVGameDataManager>();
  return m ? json(m->HeartLiveData.Get()) : json();
}

json LuckyField(const DumpSource& sim) {
  KAVGameDataManager* m = sim.Instance<KAVGameDataManager>();
  return m ? json(m->LuckyLiveData.Get()) : json();
}

json WheelField(const DumpSource& sim) {
  KAVLuckyWheelManager* m = sim.Instance<KAVLuckyWheelManager>();
  if (!m) return json();
  json rotation;  // null until a wheel popup is made
  if (auto* popup = Find<KAVUIManagerV2::KAVPickerWheelPopUp>(sim); popup && popup->PickerWheelTrans) {
    // fmod keeps the sign, so -90 stays -90 and the next line turns it into 270, while 725 becomes
    // 5. Rounding comes last, so 359.9996 is reported as 360.
    float z = std::fmod(popup->PickerWheelTrans->localRotation().EulerZ(), 360.0f);
    if (z < 0) z += 360;
    rotation = std::round(z * 1000) / 1000;
  }
  return {{"status", static_cast<int>(m->SpiningStatus.Get())}, {"countDown", m->countDown.Get()}, {"rotation", rotation}};
}

json DailyField(const DumpSource& sim) {
  KAVDailyRewardManager* m = sim.Instance<KAVDailyRewardManager>();
  if (!m) return json();
  json cells = json::array();
  // Without a popup the counters are still given, with an empty list of cells.
  if (auto* popup = Find<KAVUIManagerV2::KAVDailyRewardPopUp>(sim))
    for (auto& cell : popup->DailyItems)
      if (cell) cells.push_back(CellState(*cell));
  return {{"open", m->OpenGameCount()}, {"claimed", m->OpenGameCountDailyClaimed()}, {"cells", cells}};
}

json ToastField(const DumpSource& sim) {
  KAVNotification* t = sim.Instance<KAVNotification>();
  if (!t) return json();
  // The first shown object decides, in the order loading, success, fail.
  int stage = Shown(t->Loading) ? 0 : Shown(t->Success) ? 1 : Shown(t->Fail) ? 2 : -1;
  // Unlike the stage, this also depends on the parents being active, so a stage can be reported
  // while `shown` is false.
  return {{"shown", t->Notification && t->Notification->activeInHierarchy()},
          {"stage", stage},
          {"message", t->messageText ? t->messageText->text : std::string()}};
}

json TabField(const DumpSource& sim) {
  // The tab bar is found as a component in the hierarchy, not through a manager instance.
  KAVTabbarView* tabs = Find<KAVTabbarView>(sim);
  return tabs ? json(tabs->selectedIndex) : json();
}

}  // namespace sim
