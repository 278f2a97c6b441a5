// The adaptive banner.
#include "ads/KAVAdaptiveBanner.h"

#include "ads/AdServices.h"
#include "ads/AdUnits.h"
#include "ads/RemoteSettings.h"
#include "engine/Log.h"
#include "engine/World.h"

void KAVAdaptiveBanner::Awake() {
  ads::TakeProductionUnit(world(), ads::kAdaptiveBannerUnit, idBannerAdaptive);
}

void KAVAdaptiveBanner::Start() {
  ads::TakeTestUnitIfSwitched(world(), ads::kAdaptiveBannerUnit, idBannerAdaptive);
  // The ad components may start before remote configuration ends, while review mode is still on.
  Listen(ads::RemoteSettings::Of(world()).OnFirebaseReady, engine::Bind(this, &KAVAdaptiveBanner::OnConfigurationReady));
}

void KAVAdaptiveBanner::Subscribe(bool on) {
  ads::BannerView& v = *bannerAdaptive;
  if (!on) return StopListening(&v);
  Listen(v.OnBannerAdLoaded, engine::Bind(this, &KAVAdaptiveBanner::OnLoaded), &v);
  Listen(v.OnBannerAdLoadFailed, engine::Bind(this, &KAVAdaptiveBanner::OnLoadFailed), &v);
  Listen(v.OnAdFullScreenContentOpened, engine::Bind(this, &KAVAdaptiveBanner::OnOpened), &v);
  Listen(v.OnAdFullScreenContentClosed, engine::Bind(this, &KAVAdaptiveBanner::OnClosed), &v);
}

void KAVAdaptiveBanner::LoadBannerAdaptive() {
  ads::AdNetwork& network = ads::AdServices::Of(world()).network();
  if (bannerAdaptive) {
    Subscribe(false);  // a destroyed view raises nothing more
    bannerAdaptive->Destroy();
  }
  ads::AdSize size = ads::AdSize::AnchoredAdaptive(network.SafeAreaWidth());
  bannerAdaptive = network.CreateBannerView(idBannerAdaptive, size, adPosition);
  visible_ = true;  // a new banner view is on screen until hidden
  requested_ = activated_ = false;
  Subscribe(true);
  LoadBannerView();
}

void KAVAdaptiveBanner::LoadBannerView() {
  if (ads::RemoteSettings::Of(world()).isReviewApp) return;
  bannerAdaptive->LoadAd(ads::AdRequest{});
  requested_ = true;
  bannerAdaptive->Hide();
  visible_ = false;
  engine::Log::Info("LoadBannerView");
}

void KAVAdaptiveBanner::OnConfigurationReady() {
  // A view made in review mode was never requested; once review mode is known off it is, and a
  // view the banner loop has already put on screen stays there to take its ad.
  if (!bannerAdaptive || requested_ || ads::RemoteSettings::Of(world()).isReviewApp) return;
  bool keepShown = activated_;
  LoadBannerView();
  if (keepShown) ActiveBannerAdaptive(true);
}

void KAVAdaptiveBanner::OnLoaded() { engine::Log::Info("BannerAdaptive loaded"); }

void KAVAdaptiveBanner::OnLoadFailed(const ads::AdError& error) {
  engine::Log::Info("BannerAdaptive failed to load: " + error.ToString());
}

void KAVAdaptiveBanner::OnOpened() {
  engine::Log::Info("BannerAdaptive opened");
  LoadBannerAdaptive();
}

void KAVAdaptiveBanner::OnClosed() {
  engine::Log::Info("BannerAdaptive closed");
  LoadBannerAdaptive();
}

void KAVAdaptiveBanner::ActiveBannerAdaptive(bool active) {
  if (active) {
    if (bannerAdaptive) {
      bannerAdaptive->Show();
      visible_ = activated_ = true;
    } else {
      LoadBannerAdaptive();
    }
  } else if (bannerAdaptive) {
    bannerAdaptive->Hide();
    visible_ = activated_ = false;
  }
}

void KAVAdaptiveBanner::DestroyBannerAdaptive() {
  if (!bannerAdaptive) return;
  Subscribe(false);
  bannerAdaptive->Destroy();
  bannerAdaptive.reset();
  visible_ = requested_ = activated_ = false;
}

const char* KAVAdaptiveBanner::State() const {
  if (!bannerAdaptive) return "none";
  return visible_ ? "shown" : "hidden";
}
