// The image interstitial.
#include "ads/KAVInterstitialImage.h"

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/AdUnits.h"
#include "ads/IdleHolds.h"
#include "ads/RemoteSettings.h"
#include "engine/World.h"

// Keeps one interstitial loaded, shows it on request and loads the next when it ends.
// ShowInterstitialAd parks the caller's callback and takes the full-screen hold; closing or
// failing on screen both reach Finish, which releases the hold, runs the callback and reloads. The
// open flag outlives the ad by one second.
void KAVInterstitialImage::Awake() {
  ads::TakeProductionUnit(world(), ads::kInterstitialImageUnit, idInterstitialImage);
}

void KAVInterstitialImage::Start() {
  ads::TakeTestUnitIfSwitched(world(), ads::kInterstitialImageUnit, idInterstitialImage);
}

void KAVInterstitialImage::OnDestroy() { adHold_.Release(); }

void KAVInterstitialImage::Subscribe(bool on) {
  ads::InterstitialAd& ad = *interstitialAd;
  if (!on) return StopListening(&ad);
  Listen(ad.OnAdClicked, engine::Bind(this, &KAVInterstitialImage::OnClicked), &ad);
  Listen(ad.OnAdFullScreenContentClosed, engine::Bind(this, &KAVInterstitialImage::OnClosed), &ad);
  Listen(ad.OnAdFullScreenContentFailed, engine::Bind(this, &KAVInterstitialImage::OnFailed), &ad);
}

void KAVInterstitialImage::LoadInterstitialAd() {
  if (interstitialAd) {
    Subscribe(false);
    interstitialAd->Destroy();
    interstitialAd.reset();
  }
  ads::AdRequest request;
  request.keywords.push_back(kKeyword);
  engine::Ref<KAVInterstitialImage> self(this);
  ads::AdServices::Of(world()).network().LoadInterstitial(
      idInterstitialImage, request, [self](std::shared_ptr<ads::InterstitialAd> ad, const ads::AdError* error) {
        // The answer may come after the component is gone, so the reference is checked before use.
        KAVInterstitialImage* c = self.get();
        if (!c || !ad || error) return;  // a failed load is not retried
        // Two overlapping loads can both succeed; the later answer replaces the earlier ad.
        if (c->interstitialAd) {
          c->Subscribe(false);
          c->interstitialAd->Destroy();
        }
        c->interstitialAd = std::move(ad);
        c->Subscribe(true);
      });
}

bool KAVInterstitialImage::ShowInterstitialAd(engine::Delegate<void()> onComplete) {
  AdAssignment* assignment = AdAssignment::Instance(world());
  ads::IdleHolds& holds = ads::IdleHolds::Of(world());
  // Never over another full-screen ad (this one included): the caller goes on as without an ad,
  // and the open flag of the ad on screen is left as it is.
  if (!ads::RemoteSettings::Of(world()).isReviewApp && !(assignment && assignment->IsEmulator()) &&
      !holds.Held(ads::kHoldFullScreenAd)) {
    if (interstitialAd && interstitialAd->CanShowAd()) {
      // Callback and hold are stored before Show, so an end event raised inside it finds both in
      // Finish.
      pendingOnComplete = std::move(onComplete);
      adHold_ = holds.Take(ads::kHoldFullScreenAd);
      interstitialAd->Show();
      isInterOpen = true;
      return true;
    }
    // Reached only when showing was allowed but no ad was ready.
    isInterOpen = false;
  }
  if (onComplete) onComplete();
  return false;
}

void KAVInterstitialImage::OnClicked() { world().time().timeScale = 1; }

void KAVInterstitialImage::Finish() {
  adHold_.Release();  // closed: whoever runs next sees no ad open
  // Moved out and cleared before the call, so a callback that stores a new one does not lose it.
  engine::Delegate<void()> done = std::move(pendingOnComplete);
  pendingOnComplete = nullptr;
  if (done) done();
  LoadInterstitialAd();
  // Restarts the wait: ends at 10.0 s and 10.6 s clear the flag at 11.6 s, not 11.0 s.
  StopRoutine(openFlag_);
  openFlag_ = StartRoutine(ClearOpenFlag());
}

void KAVInterstitialImage::OnClosed() { Finish(); }

// A failure to show also runs the callback, so the caller is not left waiting.
void KAVInterstitialImage::OnFailed(const ads::AdError&) { Finish(); }

engine::Routine KAVInterstitialImage::ClearOpenFlag() {
  co_await wait1_;
  isInterOpen = false;
}
