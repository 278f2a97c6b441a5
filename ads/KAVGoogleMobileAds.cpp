// Start of the game's own ad components.
#include "ads/KAVGoogleMobileAds.h"

#include "ads/KAVAdaptiveBanner.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/KAVNativeAdManager.h"

// Starts the ad components that are assigned and skips empty references. The flag set at the end
// turns later calls into no-ops, so the first ads are requested here only once.
void KAVGoogleMobileAds::Init() {
  if (isInit) return;
  if (adaptiveBanner) adaptiveBanner->LoadBannerAdaptive();
  if (adsInterImage) adsInterImage->LoadInterstitialAd();
  if (native) native->PreloadAds();
  isInit = true;
}

void KAVGoogleMobileAds::Fields(engine::FieldVisitor& v) {
  v("IsTest", IsTest);
  v("adaptiveBanner", adaptiveBanner);
  v("adsInterImage", adsInterImage);
  v("native", native);
}
