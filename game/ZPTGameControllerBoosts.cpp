// The two auto-click boosts, the idle timer, the idle sequence and the offer of the last skin.
// Both boosts step every 0.15 s of game time and count elapsed time in single precision, so the
// 30-second boost makes 201 taps and the 10-second one 67.
#include <string>

#include "engine/Log.h"
#include "engine/World.h"
#include "game/ZPTAds.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTGameController.h"
#include "game/ZPTRequire.h"

void ZPTGameController::SetAutoClickInterval() {
  currentSpeed += world().time().deltaTime * speed;
  XClaim(MultiplierFor(currentSpeed));
  if (ZPTEffectManagement* effects = ZPTEffectManagement::Instance(world())) effects->ShowEffect("CFXR3", {0, 0, 0});
  UpdateScoreOnClick();
  callback_AutoClick.Invoke();
}

void ZPTGameController::AutoClick() { StartRoutine(AutoClick30Seconds()); }

engine::Routine ZPTGameController::AutoClick30Seconds() {
  // Held for as long as the routine lives: also when it is stopped or the controller goes.
  ads::IdleHold hold = ads::IdleHolds::Of(world()).Take(kHoldRewardedBoost);
  freeTime = 0;
  isAutoClick = true;
  float elapsed = 0;
  const float step = 0.15f, length = 30;
  for (;;) {
    co_await waitAutoClickStep;
    elapsed += step;
    SetAutoClickInterval();
    if (elapsed >= length) {
      isAutoClick = false;
      co_return;
    }
  }
}

void ZPTGameController::AutoClick10Seconds() {
  StopRoutine(autoClick10SecondsRoutine);
  autoClick10SecondsRoutine = StartRoutine(IEnumAutoClick10Seconds());
}

engine::Routine ZPTGameController::IEnumAutoClick10Seconds() {
  ads::IdleHold hold = ads::IdleHolds::Of(world()).Take(kHoldFreeBoost);
  isAutoClick10Seconds = true;
  float elapsed = 0;
  const float step = 0.15f, length = 10;
  callback_AutoClick10Seconds.Invoke(length);
  for (;;) {
    co_await waitAutoClickStep;
    elapsed += step;
    SetAutoClickInterval();
    if (elapsed >= length) {
      isAutoClick10Seconds = false;
      freeTime = 0;
      autoClick10SecondsRoutine = {};
      ClaimNewSkin();
      co_return;
    }
  }
}

void ZPTGameController::CountFreeTime() {
  if (remote_->isReviewApp || isAutoClick10Seconds || isAutoClick || !isFirebaseReady || !CountDownFreeTime) return;
  freeTime += world().time().deltaTime;
  if (freeTime >= freeTimeInterval) {
    freeTime = freeTimeInterval;
    isAutoClick10Seconds = true;
    ShowInterRuntime();
  }
}

void ZPTGameController::ShowInterRuntime() { StartRoutine(IEnumShowInterRuntime()); }

engine::Routine ZPTGameController::IEnumShowInterRuntime() {
  co_await waitBeforeInter;
  co_await engine::WaitUntil([this] { return remote_->IsFirebaseReady(); });
  engine::Log::Info(std::string("ShowInterRuntime") + (remote_->IsFirebaseReady() ? "True" : "False"));
  if (!isAutoClick && AdOnItsWay()) {
    // A full-screen ad came up (or is announced) while the sequence waited, a rewarded video the
    // player chose, say: no idle ad and no free boost behind it; idle time counts again from 0
    // once it is over.
    isAutoClick10Seconds = false;
    freeTime = 0;
    co_return;
  }
  if (!isAutoClick) {
    engine::Log::Info("ShowInterRuntime" + std::to_string(remote_->interRuntimeInterval));
    ZPTAds::ShowLoadingInterstitialImageAds(world(), engine::Bind(this, &ZPTGameController::AutoClick10Seconds));
  }
  co_await engine::WaitUntil([this] { return !isAutoClick10Seconds; });
}

bool ZPTGameController::AdOnItsWay() const {
  const ads::IdleHolds* holds = CountDownFreeTime.holds_;
  return holds && (holds->Held(ads::kHoldFullScreenAd) || holds->Held(ads::kHoldLoadingOverlay));
}

void ZPTGameController::ClaimNewSkin() {
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the twelfth skin is not offered");
  if (!data) return;
  if (auto it = data->skinUnlockData.find(ZPTDataConfig::OfferedSkinKey());
      it != data->skinUnlockData.end() && it->second.Get() == 1)
    return;
  if (!isClaimNewSkin) {
    isClaimNewSkin = true;
    if (window) window->ShowNewSkinRewardView();
    return;
  }
  if (world().random().Range(0, 10) < 3 && window) window->ShowNewSkinRewardView();
}
