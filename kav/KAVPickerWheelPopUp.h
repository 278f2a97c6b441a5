// The lucky wheel popup: builds divider lines and prize slots from its prize list, spins the
// wheel with a linear slow-down, and awards the prize under the pointer at the wheel's zero
// angle, both to the prize's own counter and to the diamonds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVPickerWheelItem.h"
#include "kav/KAVView.h"

namespace KAVUIManagerV2 {

// One prize of the wheel.
struct KAVPickerWheelItemInfp {
  // Shown as the win text and used as the preference key of the prize's counter.
  std::string NameItem;
  const engine::Sprite* Icon = nullptr;
  int32_t Amount = 0;

  void Fields(engine::FieldVisitor& v) {
    v("NameItem", NameItem);
    v("Icon", Icon);
    v("Amount", Amount);
  }
};

class KAVPickerWheelPopUp : public KAVView {
  ENGINE_COMPONENT(KAVPickerWheelPopUp, KAVView)

 public:
  // The prizes in wheel order; n is their count.
  std::vector<KAVPickerWheelItemInfp> PickerWheelItemInfos;
  engine::Ref<KAVPickerWheelItem> PickerWheelItemSample;
  // Generated: slot i shows prize i.
  std::vector<engine::Ref<KAVPickerWheelItem>> PickerWheelItemList;
  engine::Ref<engine::GameObject> LineSample;
  // Generated divider lines.
  std::vector<engine::Ref<engine::GameObject>> LineList;
  // The part of the wheel that turns.
  engine::Ref<engine::Transform> PickerWheelTrans;
  // Nominal spin length, game seconds.
  float RotateTime = 0;
  engine::Ref<engine::Text> winText;
  // Shown whenever the wheel is not spinning; a Button (or KAVButton) on it spins the wheel.
  engine::Ref<engine::GameObject> buttonFreeSpin;
  // "Spin", or the time left as hours:minutes:seconds.
  engine::Ref<engine::Text> freeSpinText;
  // The second spin button (what it does is the game's to bind), shown while the cooldown runs.
  engine::Ref<engine::GameObject> buttonAdsSpin;

  // The segment angle: 360 div n in whole degrees (45 for 8 prizes, 51 for 7); 0 without prizes.
  int Step() const;
  // The prize under the pointer for a wheel turned to `degrees`: the whole degrees of the angle
  // in [0, 360), Z, lie in [i * step, (i + 1) * step); the leftover degrees when 360 is not a
  // multiple of n give prize 0.
  int PrizeIndexAt(float degrees) const;

  // Starts the spin routine. It does not check the cooldown or the status: the buttons do.
  void Spin();
  // Builds the divider lines, then the prize slots, under the popup's first child.
  void GenerateWheel();
  void GenerateWheel2() { GenerateWheel(); }

  void Init() override {}
  // Binds the buttons and the free-spin label to the wheel manager (an error line without one).
  void Start() override;
  // A spin cut short (the popup hidden or deactivated mid-turn) returns the wheel to IDLE,
  // so that the spin buttons come back; nothing is awarded and no cooldown starts.
  void OnDisable() override;
  void Fields(engine::FieldVisitor& v) override;

  // Observers of the manager.
  void BindingSpiningStatus(KAVLuckyWheelManager::SpinStatus status);
  void BindingCountDown(int64_t seconds);

 private:
  void GenerateLineList();
  void GenerateItems();
  engine::Transform* WheelParent();
  engine::Routine IEnumSpin();
  void Award(KAVLuckyWheelManager& manager);
  void UpdateButtonStatus();
  void UnbindManager();
  // Joins (or leaves) the click of the free-spin button.
  void SpinButton(bool listen);

  engine::Ref<KAVLuckyWheelManager> manager_;
  bool spinning_ = false;
};

}  // namespace KAVUIManagerV2
