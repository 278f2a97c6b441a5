// The loading overlay that precedes an interstitial.
#include "ads/KAVLoadingAdsView.h"

#include "ads/AdAssignment.h"
#include "ads/InternetChecker.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/RemoteSettings.h"
#include "ads/SceneOverlay.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace {
// Covers the screen with an overlay before an interstitial and makes sure the caller's callback is
// run when no ad can be shown. Both entry points skip the overlay in review mode; otherwise they
// start a routine that goes either to AdAssignment's interstitial or to the image interstitial.
// Show checks the connection before starting, while ShowLoadingViewAds leaves that check to its
// routine. A world without an InternetChecker counts as offline.
bool Online(engine::World& world) {
  InternetChecker* gate = InternetChecker::Instance(world);
  return gate && gate->IsHasInternet();
}
// Null when there is no holder or it has no image interstitial assigned; callers then go on
// without the ad.
KAVInterstitialImage* ImageAd(engine::World& world) {
  KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world);
  return holder ? holder->adsInterImage.get() : nullptr;
}
}  // namespace

void KAVLoadingAdsView::Awake() {
  ads::PlaceOverlay(*this, obj_LoadingAds);
}

void KAVLoadingAdsView::Hide() {
  if (obj_LoadingAds) obj_LoadingAds->SetActive(false);
}

bool KAVLoadingAdsView::Shown() const { return obj_LoadingAds && obj_LoadingAds->activeSelf(); }

void KAVLoadingAdsView::Show(Callback callback, bool showInterstitialDefault) {
  if (ads::RemoteSettings::Of(world()).isReviewApp || !Online(world())) {
    if (callback) callback();
    Hide();
    return;
  }
  if (obj_LoadingAds) obj_LoadingAds->SetActive(true);
  // A repeated call replaces the pending routine, and the one-second wait starts again with the
  // new callback.
  StopRoutine(show_);
  show_ = StartRoutine(IEnumShow(std::move(callback), showInterstitialDefault));
}

engine::Routine KAVLoadingAdsView::IEnumShow(Callback callback, bool showInterstitialDefault) {
  co_await engine::WaitSeconds(1);
  if (showInterstitialDefault) {
    if (AdAssignment* a = AdAssignment::Instance(world())) a->ShowLoadingInterstitialAds(callback);
    else if (callback) callback();
    Hide();
  } else {
    // The image ad gets no callback of its own: the caller's runs on the next line, whether or not
    // an ad opened, and does not wait for it to close.
    if (KAVInterstitialImage* image = ImageAd(world())) image->ShowInterstitialAd(nullptr);
    if (callback) callback();
    Hide();
  }
}

void KAVLoadingAdsView::ShowLoadingViewAds(Callback callback, bool showInterstitialDefault) {
  if (ads::RemoteSettings::Of(world()).isReviewApp) {
    if (callback) callback();
    Hide();
    return;
  }
  if (obj_LoadingAds) obj_LoadingAds->SetActive(true);
  StopRoutine(showLoadingViewAds_);
  showLoadingViewAds_ = StartRoutine(IEnumShowLoadingViewAds(std::move(callback), showInterstitialDefault));
}

engine::Routine KAVLoadingAdsView::IEnumShowLoadingViewAds(Callback callback, bool showInterstitialDefault) {
  bool online = Online(world());
  engine::Log::Info(online ? "Nointer netTrue" : "Nointer netFalse");
  if (online && showInterstitialDefault) {
    co_await engine::WaitSeconds(0.1f);
    // The completion may run after this view is gone. It holds its own copy of the callback and
    // looks the view up again only after that callback has run.
    engine::Ref<KAVLoadingAdsView> self(this);
    Callback done = [self, callback] {
      if (callback) callback();
      if (KAVLoadingAdsView* v = self.get()) v->Hide();
      engine::Log::Info("Done Ads");
    };
    if (AdAssignment* a = AdAssignment::Instance(world())) a->ShowLoadingInterstitialAds(done);
    else done();
  } else if (online) {
    // Neither this branch nor the offline one waits, so the overlay is hidden within the same step
    // of the routine.
    if (KAVInterstitialImage* image = ImageAd(world())) image->ShowInterstitialAd(nullptr);
    if (callback) callback();
    Hide();
  } else {
    engine::Log::Info("Nointer net");
    if (callback) callback();
    Hide();
  }
}
