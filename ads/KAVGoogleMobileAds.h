// The holder of the game's own ad components (adaptive banner, image interstitial, native-ad
// pool) and of their test switch; starts them once the mediation package is ready.
#pragma once

#include "engine/Component.h"

class KAVAdaptiveBanner;
class KAVInterstitialImage;
class KAVNativeAdManager;

class KAVGoogleMobileAds : public engine::Component {
  ENGINE_COMPONENT(KAVGoogleMobileAds, engine::Component)
  ENGINE_INSTANCE(LastWins)

 public:

  bool IsTest = true;
  bool isInit = false;
  engine::Ref<KAVAdaptiveBanner> adaptiveBanner;
  engine::Ref<KAVInterstitialImage> adsInterImage;
  engine::Ref<KAVNativeAdManager> native;

  void Init();

  void Fields(engine::FieldVisitor& v) override;
};
