// The collapsible banner.
#include "ads/KAVCollapseBanner.h"

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/AdUnits.h"
#include "ads/RemoteSettings.h"
#include "engine/Log.h"
#include "engine/World.h"

// Keeps at most one collapsible banner view and asks again after failed loads. Awake takes the
// production unit and Start may swap in the test one, so a load belongs after both.
// LoadCollapseBanner replaces the view and requests its ad; a failure leads through RetryLoad back
// to it.
void KAVCollapseBanner::Awake() {
  ads::TakeProductionUnit(world(), ads::kCollapseBannerUnit, idCollapseBanner);
}

void KAVCollapseBanner::Start() {
  ads::TakeTestUnitIfSwitched(world(), ads::kCollapseBannerUnit, idCollapseBanner);
}

void KAVCollapseBanner::Subscribe(bool on) {
  // Needs a current view even when unsubscribing. Its address is the key under which StopListening
  // drops the subscriptions together.
  ads::BannerView& v = *collapseBanner;
  if (!on) return StopListening(&v);
  Listen(v.OnBannerAdLoaded, engine::Bind(this, &KAVCollapseBanner::OnLoaded), &v);
  Listen(v.OnBannerAdLoadFailed, engine::Bind(this, &KAVCollapseBanner::OnLoadFailed), &v);
  Listen(v.OnAdFullScreenContentClosed, engine::Bind(this, &KAVCollapseBanner::OnClosed), &v);
}

void KAVCollapseBanner::DestroyCollapseAd() {
  if (!collapseBanner) return;
  Subscribe(false);
  collapseBanner->Destroy();
  collapseBanner.reset();
  visible_ = false;
}

void KAVCollapseBanner::LoadCollapseBanner() {
  DestroyCollapseAd();
  collapseBanner = ads::AdServices::Of(world()).network().CreateBannerView(idCollapseBanner, ads::AdSize::Banner(), bannerPosition);
  visible_ = true;  // not hidden: it shows as soon as its ad arrives
  // Subscribed before LoadAd, so a result raised during that call is still heard.
  Subscribe(true);
  ads::AdRequest request;
  request.extras["collapsible"] = "bottom";
  collapseBanner->LoadAd(request);
}

void KAVCollapseBanner::OnLoaded() { engine::Log::Info("Collapse banner loaded"); }

void KAVCollapseBanner::OnLoadFailed(const ads::AdError& error) {
  engine::Log::Warning("Collapse banner failed to load: " + error.message);
  // Drops a retry still waiting: failures at 0 s and 10 s leave one reload, at 40 s.
  StopRoutine(retry_);
  retry_ = StartRoutine(RetryLoad());
}

engine::Routine KAVCollapseBanner::RetryLoad() {
  co_await engine::WaitSeconds(30);
  LoadCollapseBanner();
}

void KAVCollapseBanner::ActiveCollapseBannerView(bool active) {
  AdAssignment* ads = AdAssignment::Instance(world());
  // Review mode or an emulator overrides the argument: even a call with true hides the view and
  // clears the flag.
  if (ads::RemoteSettings::Of(world()).isReviewApp || (ads && ads->IsEmulator())) {
    if (collapseBanner) {
      collapseBanner->Hide();
      visible_ = false;
    }
    if (ads) ads->isShowCollapseBanner = false;
    return;
  }
  if (collapseBanner) {
    if (active)
      collapseBanner->Show();
    else
      collapseBanner->Hide();
    visible_ = active;
  }
  // Set even when no view exists.
  if (ads) ads->isShowCollapseBanner = active;
}

const char* KAVCollapseBanner::State() const {
  if (!collapseBanner) return "none";
  return visible_ ? "shown" : "hidden";
}
