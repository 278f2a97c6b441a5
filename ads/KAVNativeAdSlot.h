// Binds one pooled native ad to each of its layouts while its screen is enabled, returns them
// when it is disabled, and binds late ads (debounced by 0.1 seconds) as they arrive.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ads/AdNetwork.h"
#include "engine/Component.h"

class KAVNativeAdView;

class KAVNativeAdSlot : public engine::Component {
  ENGINE_COMPONENT(KAVNativeAdSlot, engine::Component)

 public:
  using Ad = std::shared_ptr<ads::NativeAd>;
  std::vector<engine::Ref<KAVNativeAdView>> views;
  std::map<KAVNativeAdView*, Ad> viewAds;
  bool isWaitingForAd = false;

  void ShowAll();
  void ShowView(KAVNativeAdView* view);
  void ReturnAllAds();
  void BindingNativeAd();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override { ReturnAllAds(); }
  void Fields(engine::FieldVisitor& v) override;

 private:
  Ad Assigned(KAVNativeAdView* view) const;
  engine::Routine Debounce();
  engine::RoutineHandle debounce_;
  engine::Connection adLoaded_;  // to the manager's new-ad event, while enabled
};
