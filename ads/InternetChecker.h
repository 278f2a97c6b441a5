// The connectivity gate: raises OnHasInternet once, when the network is first reachable; shows
// the no-connection panel and holds the idle countdown off while it is not.
#pragma once

#include "ads/IdleHolds.h"
#include "engine/Component.h"
#include "engine/Delegate.h"

class InternetChecker : public engine::Component {
  ENGINE_COMPONENT(InternetChecker, engine::Component)
  ENGINE_INSTANCE(LastWinsDestroyEarlier)

 public:

  bool checkHasInternet = true;
  bool checkNoInternet = true;
  engine::Event<> OnHasInternet;
  engine::Ref<engine::GameObject> InternetErrorPanel;

  bool IsHasInternet() const;
  void CheckInternet(engine::Delegate<void(bool)> hasInternet);
  void OpenWifiSettings();
  void ButtonClose() {}

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  // A gate that goes takes its hold with it.
  void OnDestroy() override { noNetworkHold_.Release(); }
  void Fields(engine::FieldVisitor& v) override { v("InternetErrorPanel", InternetErrorPanel); }

 private:
  engine::Routine WaitForInternet();
  void SetPanel(bool shown);
  ads::IdleHold noNetworkHold_;  // while the last fixed step found no network
  const engine::WaitSeconds wait05_{0.5f}, wait1_{1.0f};
};
