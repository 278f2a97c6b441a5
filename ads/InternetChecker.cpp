// The connectivity gate.
#include "ads/InternetChecker.h"

#include "ads/IdleHolds.h"
#include "ads/SceneOverlay.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Reachability.h"
#include "engine/World.h"

// Watches reachability along two independent paths. A routine begun in Start waits half a second,
// then looks again every second until the network answers, raises OnHasInternet and ends. Each
// fixed step meanwhile brings the panel and the idle hold in line with the current state, so they
// also follow losses and recoveries after the routine has ended.
void InternetChecker::Awake() {
  ads::PlaceOverlay(*this, InternetErrorPanel);
}

void InternetChecker::Start() {
  SetPanel(false);
  StartRoutine(WaitForInternet());
}

bool InternetChecker::IsHasInternet() const { return world().reachability().IsReachable(); }

engine::Routine InternetChecker::WaitForInternet() {
  co_await wait05_;
  while (!IsHasInternet()) {
    co_await wait1_;
    engine::Log::Info("Waiting for internet connection");
  }
  OnHasInternet.Invoke();
}

void InternetChecker::FixedUpdate() {
  if (IsHasInternet()) {
    SetPanel(false);
    noNetworkHold_.Release();
    // Both flags start true, so the first step logs whichever state it finds; later steps log only
    // a change.
    if (checkNoInternet) {
      checkHasInternet = true;
      checkNoInternet = false;
      engine::Log::Info("Has Internet");
    }
  } else {
    SetPanel(true);
    // Without the empty-token test, every offline step would take a new hold and give back the old
    // one, raising Changed each time.
    if (!noNetworkHold_) noNetworkHold_ = ads::IdleHolds::Of(world()).Take(ads::kHoldNoNetwork);
    if (checkHasInternet) {
      checkHasInternet = false;
      checkNoInternet = true;
      engine::Log::Info("No Internet");
    }
  }
}

void InternetChecker::CheckInternet(engine::Delegate<void(bool)> hasInternet) {
  bool online = IsHasInternet();
  SetPanel(!online);
  if (hasInternet) hasInternet(online);
}

void InternetChecker::OpenWifiSettings() {
  // The desktop has no settings screen to open; a phone backend starts the Wi-Fi settings intent.
  engine::Log::Info("OpenWifiSettings: would open android.settings.WIFI_SETTINGS (no such screen on this platform)");
}

void InternetChecker::SetPanel(bool shown) {
  if (InternetErrorPanel && InternetErrorPanel->activeSelf() != shown) InternetErrorPanel->SetActive(shown);
}
