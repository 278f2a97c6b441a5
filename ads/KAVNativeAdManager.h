// A small pool of preloaded native ads: topped up to 2, never more than 5, retried three times 5
// seconds apart after a failed load. Ads handed out and registered by a layout are destroyed
// when they come back, so each opening of a screen shows fresh ads.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ads/AdNetwork.h"
#include "engine/Component.h"
#include "engine/Delegate.h"

class KAVNativeAdManager : public engine::Component {
  ENGINE_COMPONENT(KAVNativeAdManager, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:
  using Ad = std::shared_ptr<ads::NativeAd>;

  std::string nativeAdUnitId;
  std::deque<Ad> nativePool;
  std::map<Ad, bool> activeAds;
  std::set<Ad> registeredAds;
  static constexpr int maxPoolSize = 5;
  static constexpr int minPoolSize = 2;
  int retryCount = 0;
  static constexpr int maxRetryCount = 3;
  static constexpr float retryDelay = 5;
  engine::Event<> callback_OnNativeAdLoaded;

  void Init() { PreloadAds(); }
  void PreloadAds();
  void LoadNativeAd();
  Ad GetNativeAd();
  void ReturnNativeAd(const Ad& ad);
  void MarkAdAsRegistered(const Ad& ad);
  int GetAvailableAdCount() const { return static_cast<int>(nativePool.size()); }

  void Awake() override;
  void Start() override;

 private:
  void OnAdLoaded(const Ad& ad);
  void OnAdFailed(const ads::AdError& error);
  engine::Routine Retry();
  engine::RoutineHandle retry_;
};
