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

void ZPTGameController::SetAutoClickInterval() {
  currentSpeed += world().time().deltaTime * speed;
  XClaim(MultiplierFor(currentSpeed));
  if (ZPTEffectManagement* effects = ZPTEffectManagement::Instance.get()) effects->ShowEffect("CFXR3", {0, 0, 0});
  UpdateScoreOnClick();
  callback_AutoClick.Invoke();
}

void ZPTGameController::AutoClick() { StartRoutine(AutoClick30Seconds()); }

engine::Routine ZPTGameController::AutoClick30Seconds() {
  CountDownFreeTime = false;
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
      CountDownFreeTime = true;
      co_return;
    }
  }
}

void ZPTGameController::AutoClick10Seconds() {
  StopRoutine(autoClick10SecondsRoutine);
  autoClick10SecondsRoutine = StartRoutine(IEnumAutoClick10Seconds());
}

engine::Routine ZPTGameController::IEnumAutoClick10Seconds() {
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
  if (ZPTAds::IsReviewApp() || isAutoClick10Seconds || isAutoClick || !isFirebaseReady || !CountDownFreeTime) return;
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
  co_await engine::WaitUntil([] { return ZPTAds::IsFirebaseReady(); });
  engine::Log::Info(std::string("ShowInterRuntime") + (ZPTAds::IsFirebaseReady() ? "True" : "False"));
  if (!isAutoClick) {
    engine::Log::Info("ShowInterRuntime" + std::to_string(ZPTAds::InterRuntimeInterval()));
    ZPTAds::ShowLoadingInterstitialImageAds(engine::Bind(this, &ZPTGameController::AutoClick10Seconds));
  }
  co_await engine::WaitUntil([this] { return !isAutoClick10Seconds; });
}

void ZPTGameController::ClaimNewSkin() {
  ZPTDataConfig& data = *ZPTDataConfig::Instance;
  if (auto it = data.skinUnlockData.find("level_12"); it != data.skinUnlockData.end() && it->second.Get() == 1) return;
  if (!isClaimNewSkin) {
    isClaimNewSkin = true;
    if (window) window->ShowNewSkinRewardView();
    return;
  }
  if (world().random().Range(0, 10) < 3 && window) window->ShowNewSkinRewardView();
}
