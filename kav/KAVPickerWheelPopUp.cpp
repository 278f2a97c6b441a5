// The lucky wheel popup: layout, the spin and the prize decision.
#include "kav/KAVPickerWheelPopUp.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "engine/Log.h"
#include "engine/Saturating.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "kav/KAVButton.h"
#include "kav/KAVDate.h"
#include "kav/KAVGameDataManager.h"

namespace KAVUIManagerV2 {

using SpinStatus = KAVLuckyWheelManager::SpinStatus;

namespace {
// The float's shortest text ("22.5", "45").
std::string FloatText(float f) {
  // The shortest text of a float, at its longest something like "-1.17549435e-38", fits well
  // within 32 characters, so the error code is not examined.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, end);
}
}  // namespace

void KAVPickerWheelPopUp::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("PickerWheelItemInfos", PickerWheelItemInfos);
  v("PickerWheelItemSample", PickerWheelItemSample);
  v("PickerWheelItemList", PickerWheelItemList);
  v("LineSample", LineSample);
  v("LineList", LineList);
  v("PickerWheelTrans", PickerWheelTrans);
  v("RotateTime", RotateTime);
  v("winText", winText);
  v("buttonFreeSpin", buttonFreeSpin);
  v("freeSpinText", freeSpinText);
  v("buttonAdsSpin", buttonAdsSpin);
}

int KAVPickerWheelPopUp::Step() const {
  const int n = static_cast<int>(PickerWheelItemInfos.size());
  return n > 0 ? 360 / n : 0;
}

// Adding 360 brings a negative remainder into range, so -30 degrees counts as 330. The final
// modulo catches an angle that the tolerance lifts to 360, as 359.9995 becomes 0.
int KAVPickerWheelPopUp::PrizeIndexAt(float degrees) const {
  const int n = static_cast<int>(PickerWheelItemInfos.size());
  const int step = Step();
  if (n == 0 || !std::isfinite(degrees)) return 0;
  double a = std::fmod(static_cast<double>(degrees), 360.0);
  if (a < 0) a += 360.0;
  // A rotation read back from the transform carries float noise: a wheel set to 45 degrees may
  // read 44.99999, which must still count as 45.
  const int z = static_cast<int>(std::floor(a + 1e-3)) % 360;
  // With 7 prizes the step is 51, so 100 degrees gives prize 1, while 357 to 359 give index 7,
  // which is past the end and falls back to prize 0.
  const int i = z / step;
  return i < n ? i : 0;
}

engine::Transform* KAVPickerWheelPopUp::WheelParent() {
  if (transform()->childCount() > 0) return transform()->GetChild(0);
  engine::Log::Error("KAVPickerWheelPopUp on '" + gameObject()->Path() +
                     "' has no child to hold the wheel's lines and prizes; give the popup a first child");
  return nullptr;
}

void KAVPickerWheelPopUp::GenerateWheel() {
  GenerateLineList();
  GenerateItems();
}

void KAVPickerWheelPopUp::GenerateLineList() {
  engine::Transform* parent = WheelParent();
  // Checked before the old lines are destroyed, so a failed call leaves the existing wheel as it
  // was. A missing parent has already been logged by WheelParent.
  if (!LineSample || !parent) {
    if (!LineSample) engine::Log::Error("KAVPickerWheelPopUp: no LineSample is set, so the wheel has no lines");
    return;
  }
  LineSample->SetActive(true);
  // Lines of an earlier build go first, so that repeated calls do not pile them up. The sample is
  // spared even if it is in the list, because the clones below are made from it.
  for (auto& line : LineList)
    if (line && line.get() != LineSample.get()) world().DestroyImmediate(line.get());
  LineList.clear();
  const int n = static_cast<int>(PickerWheelItemInfos.size());
  const int step = Step();
  for (int i = 0; i < n; ++i) {
    engine::GameObject* line = world().Instantiate(LineSample.get(), parent);
    if (!line) continue;
    // With 8 prizes the lines stand at 0, 45, 90 and so on up to 315 degrees.
    line->transform()->SetLocalRotation(engine::Quat::FromEulerZ(static_cast<float>(step * i)));
    LineList.emplace_back(line);
  }
  LineSample->SetActive(false);
}

void KAVPickerWheelPopUp::GenerateItems() {
  engine::Transform* parent = WheelParent();
  if (!PickerWheelItemSample || !parent) {
    if (!PickerWheelItemSample)
      engine::Log::Error("KAVPickerWheelPopUp: no PickerWheelItemSample is set, so the wheel has no prizes");
    return;
  }
  engine::GameObject* sample = PickerWheelItemSample->gameObject();
  sample->SetActive(true);
  // The same rebuild rule as for the lines, except that the list holds components, so the object
  // that owns each slot is what gets destroyed.
  for (auto& slot : PickerWheelItemList)
    if (slot && slot.get() != PickerWheelItemSample.get()) world().DestroyImmediate(slot->gameObject());
  PickerWheelItemList.clear();
  const int n = static_cast<int>(PickerWheelItemInfos.size());
  const int step = Step();
  for (int i = 0; i < n; ++i) {
    KAVPickerWheelItem* slot = world().Instantiate(PickerWheelItemSample.get(), parent);
    if (!slot) continue;
    // Half a step centres the slot in its segment. The angle is negated so that turning the wheel
    // by +angle brings slot i to zero, where PrizeIndexAt finds it: with 8 prizes slot 2 sits at
    // -112.5, and a wheel at 112.5 degrees gives 112 / 45 = 2.
    const float angle = (static_cast<float>(i) + 0.5f) * static_cast<float>(step);
    slot->transform()->SetLocalRotation(engine::Quat::FromEulerZ(-angle));
    engine::Log::Info("Item " + std::to_string(i) + " -- " + FloatText(angle));
    const KAVPickerWheelItemInfp& info = PickerWheelItemInfos[static_cast<size_t>(i)];
    slot->SetItem(info.NameItem, info.Icon, info.Amount);
    PickerWheelItemList.emplace_back(slot);
  }
  sample->SetActive(false);
}

void KAVPickerWheelPopUp::Start() {
  manager_ = KAVLuckyWheelManager::Instance(world());
  if (!manager_) {
    engine::Log::Error("KAVPickerWheelPopUp on '" + gameObject()->Path() +
                       "': there is no KAVLuckyWheelManager, so the wheel cannot count its cooldown; place one in the scene");
    return;
  }
  // manager_ is set before these bindings because both observers go through UpdateButtonStatus,
  // which does nothing while it is null.
  Listen(manager_->SpiningStatus.Binding(engine::Bind(this, &KAVPickerWheelPopUp::BindingSpiningStatus)));
  Listen(manager_->countDown.Binding(engine::Bind(this, &KAVPickerWheelPopUp::BindingCountDown)));
  destroyEvent += engine::Bind(this, &KAVPickerWheelPopUp::UnbindManager);
  SpinButton(true);
}

void KAVPickerWheelPopUp::SpinButton(bool listen) {
  if (!buttonFreeSpin) return;
  // A KAVButton owns its Button's click; its own event is the one to join.
  const auto spin = engine::Bind(this, &KAVPickerWheelPopUp::Spin);
  if (auto* kav = buttonFreeSpin->GetComponent<KAVButton>()) {
    if (listen)
      kav->Callback_OnClick += spin;
    else
      kav->Callback_OnClick -= spin;
  } else if (auto* button = buttonFreeSpin->GetComponent<engine::Button>()) {
    if (listen)
      button->onClick += spin;
    else
      button->onClick -= spin;
  }
}

void KAVPickerWheelPopUp::UnbindManager() {
  if (!manager_) return;
  // Clearing the pointer makes a second call do nothing and turns UpdateButtonStatus into a no-op;
  // the click is then left with the same binding that Start joined.
  manager_ = nullptr;
  SpinButton(false);
}

void KAVPickerWheelPopUp::BindingSpiningStatus(SpinStatus) { UpdateButtonStatus(); }

void KAVPickerWheelPopUp::BindingCountDown(int64_t seconds) {
  // The ads button depends on the countdown as well as on the status, so each new value refreshes
  // the buttons and not just the label.
  UpdateButtonStatus();
  if (freeSpinText) freeSpinText->SetText(seconds <= 0 ? "Spin" : KAVDate::GetDayHouseMinSecondString(seconds));
}

void KAVPickerWheelPopUp::UpdateButtonStatus() {
  if (!manager_) return;
  // DONE counts as idle too, so the free-spin button returns once a prize is awarded; the ads
  // button also needs time left on the countdown.
  const bool idle = manager_->SpiningStatus.Get() != SpinStatus::SPINGING;
  if (buttonFreeSpin) buttonFreeSpin->SetActive(idle);
  if (buttonAdsSpin) buttonAdsSpin->SetActive(idle && manager_->countDown.Get() > 0);
}

void KAVPickerWheelPopUp::Spin() { StartRoutine(IEnumSpin()); }

void KAVPickerWheelPopUp::OnDisable() {
  // The flag is set only while the spin loop runs, so closing the wheel after a finished spin
  // leaves its DONE status alone.
  if (!spinning_) return;
  spinning_ = false;
  engine::Log::Warning("KAVPickerWheelPopUp: the spin was cut short by closing the wheel; nothing was won and the spin is free again");
  if (KAVLuckyWheelManager* m = KAVLuckyWheelManager::Instance(world())) m->SpiningStatus.Set(SpinStatus::IDLE, true);
}

engine::Routine KAVPickerWheelPopUp::IEnumSpin() {
  KAVLuckyWheelManager* manager = KAVLuckyWheelManager::Instance(world());
  if (!manager) {
    engine::Log::Error("KAVPickerWheelPopUp: there is no KAVLuckyWheelManager; the wheel does not spin");
    co_return;
  }
  if (!PickerWheelTrans) {
    engine::Log::Error("KAVPickerWheelPopUp: no PickerWheelTrans is set; the wheel does not spin");
    co_return;
  }
  // Set only after both checks above, so a refused spin never leaves the status at SPINGING with
  // the buttons hidden.
  spinning_ = true;
  manager->SpiningStatus.Set(SpinStatus::SPINGING, true);

  // The random term lengthens the spin by a fraction of a frame per second of RotateTime.
  const float dt = world().time().deltaTime;
  const float r = world().random().Range(0.25f * RotateTime, 0.5f * RotateTime);
  int frames = 0;
  if (dt > 0 && std::isfinite(RotateTime)) {
    // In double, and held within int: a frame of no time (a paused game) must not overflow.
    const double f = static_cast<double>(RotateTime) / dt + r;
    frames = f >= INT_MAX ? INT_MAX : (f > 0 ? static_cast<int>(f) : 0);
  }
  // The starting speed equals the frame count, so it runs down to 1 on the last turning frame.
  // With 201 frames of 0.02 s the wheel turns about 20301 * 0.02 = 406 degrees.
  float speed = static_cast<float>(frames);  // degrees per second, down by one each frame
  for (int i = 0; i < frames; ++i) {
    // Tested each frame because the wheel may be destroyed while the routine is suspended; the
    // loop then only counts down its frames.
    if (PickerWheelTrans) {
      const float z = PickerWheelTrans->localRotation().EulerZ() + speed * world().time().deltaTime;
      PickerWheelTrans->SetLocalRotation(engine::Quat::FromEulerZ(z));
    }
    speed -= 1;
    co_await engine::NextFrame();
  }
  // Cleared before the award, so that a popup disabled from here on does not reset the status to
  // IDLE.
  spinning_ = false;

  // Looked up again because the raw pointer from the start may have gone stale over the frames
  // spent waiting.
  manager = KAVLuckyWheelManager::Instance(world());
  if (!manager) {
    engine::Log::Error("KAVPickerWheelPopUp: the KAVLuckyWheelManager went away during the spin; nothing was won");
    co_return;
  }
  Award(*manager);
}

// Reads the resting angle back from the transform, turns it into a prize index, and uses that one
// index for both the slot and the prize data, so the two lists must match in order.
void KAVPickerWheelPopUp::Award(KAVLuckyWheelManager& manager) {
  const float angle = PickerWheelTrans ? PickerWheelTrans->localRotation().EulerZ() : 0.0f;
  const int index = PrizeIndexAt(angle);
  const size_t i = static_cast<size_t>(index);
  // PrizeIndexAt returns 0 for an empty prize list, so index 0 alone does not prove that a prize
  // exists; the list sizes and the slot reference are checked as well.
  if (PickerWheelItemInfos.empty() || i >= PickerWheelItemList.size() || !PickerWheelItemList[i]) {
    // Nothing to award: the spin is void rather than a cooldown for nothing.
    engine::Log::Error(PickerWheelItemInfos.empty()
                           ? "KAVPickerWheelPopUp: the wheel has no prizes; nothing was won"
                           : "KAVPickerWheelPopUp: the wheel was not built (call GenerateWheel); nothing was won");
    manager.SpiningStatus.Set(SpinStatus::IDLE, true);
    return;
  }
  // DONE is published before the payout, so observers of the status run while the prize counter,
  // win text and diamonds still hold their old values.
  manager.SpiningStatus.Set(SpinStatus::DONE, true);
  engine::Log::Info(std::to_string(index));
  PickerWheelItemList[i]->GetReward();
  const KAVPickerWheelItemInfp& info = PickerWheelItemInfos[i];
  if (winText) winText->SetText(info.NameItem);
  // The diamonds are separate from the slot's own counter, which has already been raised by now;
  // without a data manager only this second credit is lost. The 64-bit sum stops at its limit
  // instead of wrapping.
  if (KAVGameDataManager* data = KAVGameDataManager::Instance(world()))
    data->DiamondLiveData.Set(engine::SaturatingAdd<int64_t>(data->DiamondLiveData.Get(), info.Amount), true);
  else
    engine::Log::Error("KAVPickerWheelPopUp: there is no KAVGameDataManager, so the " + std::to_string(info.Amount) +
                       " diamonds of \"" + info.NameItem + "\" were not added");
}

}  // namespace KAVUIManagerV2
