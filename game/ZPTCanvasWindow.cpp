// Navigation between the game's screens.
#include "game/ZPTCanvasWindow.h"

#include "engine/Log.h"
#include "engine/World.h"
#include "game/ZPTAds.h"
#include "game/ZPTClickPowerView.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInGameView.h"
#include "game/ZPTLoadingView.h"
#include "game/ZPTNativeAdsView.h"
#include "game/ZPTNewSkinRewardView.h"
#include "game/ZPTRequire.h"
#include "game/ZPTSettingView.h"
#include "game/ZPTSkinView.h"

namespace {
// Every screen is created under the top window and opened on this one.
template <class T>
T* Create(engine::World& world) {
  // No top window means no screen: the callers below test for null and then leave the current
  // screens as they are.
  KAVWindow* top = KAVWindow::FindTopWindow(world);
  return top ? top->GetView<T>() : nullptr;
}
}  // namespace

void ZPTCanvasWindow::ShowLoadingView() {
  ZPTLoadingView* view = Create<ZPTLoadingView>(world());
  if (!view) return;
  view->callback_LoadingComplete = [this, view] {
    // Idle time stays off after loading until the start-up interlude has come and gone: the
    // interlude holds it while shown, its routine until then.
    ads::IdleHold startUp = ads::IdleHolds::Of(world()).Take(kHoldStartUpInterlude);
    // The start-up hold is already taken at this point, so the idle countdown stays held while one
    // screen gives way to the next.
    view->Back();
    ZPTAds::ShowBanner(world());
    ShowInGameView();
    StartInterlude(std::move(startUp));
  };
  ShowSubView(view);
}

void ZPTCanvasWindow::ShowInGameView() {
  ZPTInGameView* view = Create<ZPTInGameView>(world());
  if (!view) return;
  view->callback_ClickPower = [this] { ShowClickPowerView(); };
  view->callback_AutoClick = [this, view] {
    ZPTGameController* controller = game::RequireInstance<ZPTGameController>(this, "the rewarded auto-click does not start");
    // A second call while auto-click is running does nothing, so there is never a second 30-second
    // countdown from here beside the first.
    if (!controller || controller->isAutoClick) return;
    controller->AutoClick();
    view->StartRoutine(view->AutoClick30Seconds(30));
  };
  view->callback_Skin = [this] { ShowSkinView(); };
  view->callback_Setting = [this] { ShowSettingView(); };
  // The view is shown last, once its callbacks are set, so that no button can be pressed while it
  // still leads nowhere. The other Show functions keep the same order.
  ShowSubView(view);
}

void ZPTCanvasWindow::ShowClickPowerView() {
  ZPTClickPowerView* view = Create<ZPTClickPowerView>(world());
  if (!view) return;
  view->callback_Back = [this, view] {
    view->Back();
    // The draw comes after the close, and the skin and settings screens do the same. It is
    // separate from the interstitial that closing such a screen requests.
    RandomShowNativeAdsView();
  };
  ShowSubView(view);
}

void ZPTCanvasWindow::ShowSkinView() {
  ZPTSkinView* view = Create<ZPTSkinView>(world());
  if (!view) return;
  view->callback_Back = [this, view] {
    view->Back();
    RandomShowNativeAdsView();
  };
  ShowSubView(view);
}

void ZPTCanvasWindow::ShowSettingView() {
  ZPTSettingView* view = Create<ZPTSettingView>(world());
  if (!view) return;
  view->callback_Back = [this, view] {
    view->Back();
    RandomShowNativeAdsView();
  };
  ShowSubView(view);
}

void ZPTCanvasWindow::ShowNativeAdsView() {
  // The window's history is searched because an interlude may still be open when the wait for the
  // next one ends.
  for (const engine::Ref<KAVView>& open : _history)
    if (AsView<ZPTNativeAdsView>(open.get())) return;  // one interlude at a time
  ZPTNativeAdsView* view = Create<ZPTNativeAdsView>(world());
  if (!view) return;
  view->callback_Back = [view] { view->Back(); };
  ShowSubView(view);
}

void ZPTCanvasWindow::ShowNewSkinRewardView() {
  ZPTNewSkinRewardView* view = Create<ZPTNewSkinRewardView>(world());
  if (!view) return;
  // Declining the offer just closes it; unlike the power, skin and settings screens, it draws no
  // interlude.
  view->callback_Back = [view] { view->Back(); };
  // Only the completed video closes the offer. A failed one is logged and leaves the view open, so
  // the player can claim again or go back.
  view->callback_Claim = [this, view] {
    ZPTAds::ShowRewardedVideo(
        world(),
        [this, view] {
          if (auto* data = game::RequireInstance<ZPTDataConfig>(this, "the twelfth skin is neither unlocked nor selected")) {
            // The unlock is set before the selection, so whoever observes the selected skin
            // already finds it unlocked.
            if (KAVLiveData<int>* unlock = data->SkinUnlock(ZPTDataConfig::OfferedSkinKey())) unlock->Set(1, true);
            data->ZPTSelectedSkin.Set(ZPTDataConfig::kOfferedSkin, true);
          }
          view->Back();
        },
        [] { engine::Log::Info("Show rewarded video failed"); }, "ClaimNewSkin");
  };
  ShowSubView(view);
}

void ZPTCanvasWindow::RandomShowNativeAdsView() {
  // The draw gives 0 to 9, and only 0 and 1 go on: 2 in 10.
  if (world().random().Range(0, 10) >= 2) return;
  // An empty hold is passed, so this wait does not stop the idle countdown.
  StartInterlude({});
}

void ZPTCanvasWindow::StartInterlude(ads::IdleHold hold) {
  // Stopping the earlier wait restarts the clock: interludes asked for at 0 s and at 1 s end as
  // one, opening at 3 s.
  StopRoutine(routineShowNativeAdsView);
  routineShowNativeAdsView = StartRoutine(IEnumShowNativeAdsView(std::move(hold)));
}

// The hold is taken by value so that it lives in the coroutine's frame across the wait; a
// reference would dangle once StartInterlude returned.
engine::Routine ZPTCanvasWindow::IEnumShowNativeAdsView(ads::IdleHold hold) {
  co_await waitInterlude;
  ShowNativeAdsView();
  hold.Release();  // the interlude holds for itself now
}
