// The native-ad pool.
#include "ads/KAVNativeAdManager.h"

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/AdUnits.h"
#include "ads/RemoteSettings.h"
#include "engine/Log.h"
#include "engine/World.h"

// Loads native ads into nativePool, one per loader, lends them out and takes them back. Awake and
// Start settle the ad unit id that loaders are created with but request nothing, so loading begins
// with Init, PreloadAds, LoadNativeAd or a GetNativeAd call that finds the pool empty. A lent ad
// is flagged in activeAds, and a call to MarkAdAsRegistered decides whether its return destroys it
// or may pool it again.
void KAVNativeAdManager::Awake() {
  ads::TakeProductionUnit(world(), ads::kNativeAdUnit, nativeAdUnitId);
}

void KAVNativeAdManager::Start() {
  ads::TakeTestUnitIfSwitched(world(), ads::kNativeAdUnit, nativeAdUnitId);
}

void KAVNativeAdManager::PreloadAds() {
  // The cast keeps the subtraction signed: with 3 ads pooled n is -1 and the loop does nothing,
  // with none pooled it is 2.
  int n = minPoolSize - static_cast<int>(nativePool.size());
  for (int i = 0; i < n; ++i) LoadNativeAd();
}

void KAVNativeAdManager::LoadNativeAd() {
  if (static_cast<int>(nativePool.size()) >= maxPoolSize) return;
  std::shared_ptr<ads::AdLoader> loader = ads::AdServices::Of(world()).network().CreateNativeAdLoader(nativeAdUnitId);
  // The loader may answer after this manager is gone; the handlers check.
  engine::Ref<KAVNativeAdManager> self(this);
  loader->OnNativeAdLoaded += [self](const Ad& ad) {
    if (KAVNativeAdManager* m = self.get()) m->OnAdLoaded(ad);
  };
  loader->OnAdFailedToLoad += [self](const ads::AdError& error) {
    if (KAVNativeAdManager* m = self.get()) m->OnAdFailed(error);
  };
  loader->LoadAd(ads::AdRequest{});
}

void KAVNativeAdManager::OnAdLoaded(const Ad& ad) {
  const size_t before = nativePool.size();
  engine::Log::Info("Native ad loaded. Pool size: " + std::to_string(before));
  if (before < static_cast<size_t>(maxPoolSize)) {
    nativePool.push_back(ad);
    retryCount = 0;
    if (before == 0) callback_OnNativeAdLoaded.Invoke();
    // The size is read again because a handler may have taken the ad. A first load leaves 1 and
    // asks for another; the second leaves 2 and the chain ends.
    if (nativePool.size() <= 1) LoadNativeAd();
  } else {
    engine::Log::Warning("Native ad pool is full, destroying ad");
    ad->Destroy();
  }
}

void KAVNativeAdManager::OnAdFailed(const ads::AdError& error) {
  engine::Log::Info("Native ad failed to load: " + error.message);
  if (retryCount < maxRetryCount) {
    ++retryCount;
    // Replaces a retry that is still waiting, so failures close together share one timer.
    StopRoutine(retry_);
    retry_ = StartRoutine(Retry());
  } else {
    engine::Log::Warning("Max retry count reached for native ad loading");
    retryCount = 0;
  }
}

engine::Routine KAVNativeAdManager::Retry() {
  co_await engine::WaitSeconds(retryDelay);
  LoadNativeAd();
}

KAVNativeAdManager::Ad KAVNativeAdManager::GetNativeAd() {
  AdAssignment* ads = AdAssignment::Instance(world());
  if (ads::RemoteSettings::Of(world()).isReviewApp || (ads && ads->IsEmulator())) return nullptr;
  if (nativePool.empty()) {
    PreloadAds();
    return nullptr;
  }
  Ad ad = nativePool.front();
  nativePool.pop_front();
  activeAds[ad] = true;
  // Lending one of 2 ads leaves 1 and requests 1 more.
  if (nativePool.size() <= 1) PreloadAds();
  return ad;
}

void KAVNativeAdManager::ReturnNativeAd(const Ad& ad) {
  if (!ad) return;
  auto it = activeAds.find(ad);
  // An ad that was not lent out, or has already come back, is ignored, so a second return cannot
  // pool it twice.
  if (it == activeAds.end() || !it->second) return;
  it->second = false;
  if (registeredAds.erase(ad)) {
    ad->Destroy();
    engine::Log::Info("Native ad was registered, destroying instead of returning to pool");
    return;
  }
  // An ad destroyed by a failed registration can neither be pooled nor shown again.
  if (ad->IsDestroyed()) return;
  if (static_cast<int>(nativePool.size()) >= maxPoolSize) {
    ad->Destroy();
    engine::Log::Warning("Pool is full, destroying returned ad");
    return;
  }
  nativePool.push_back(ad);
  engine::Log::Info("Native ad returned to pool. Pool size: " + std::to_string(nativePool.size()));
}

void KAVNativeAdManager::MarkAdAsRegistered(const Ad& ad) {
  if (ad) registeredAds.insert(ad);
}
