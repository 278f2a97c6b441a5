// Registration of the ad components for content.
#include "ads/RegisterAds.h"

#include "ads/AdAssignment.h"
#include "ads/HouseAdParts.h"
#include "ads/HouseAds.h"
#include "ads/DeviceChecker.h"
#include "ads/FirebaseInit.h"
#include "ads/InternetChecker.h"
#include "ads/KAVAdaptiveBanner.h"
#include "ads/KAVCollapseBanner.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/KAVLoadingAdsView.h"
#include "ads/KAVNativeAdManager.h"
#include "ads/KAVNativeAdSlot.h"
#include "ads/KAVNativeAdView.h"

namespace ads {

// Makes one registration call per component class of the ad layer. The class is passed as a
// template argument, so a new component needs its header among the includes and its own line here.
// Types that are not components stay out: RemoteSettings, for example, is a service made on first
// use and is not in the list.
void RegisterAdComponents() {
  using engine::RegisterComponent;
  RegisterComponent<AdAssignment>();
  RegisterComponent<HouseAds>();
  RegisterComponent<HouseStrip>();
  RegisterComponent<HouseFullScreen>();
  RegisterComponent<HouseToast>();
  RegisterComponent<FirebaseInit>();
  RegisterComponent<KAVAdaptiveBanner>();
  RegisterComponent<KAVCollapseBanner>();
  RegisterComponent<KAVNativeAdManager>();
  RegisterComponent<KAVNativeAdSlot>();
  RegisterComponent<KAVNativeAdView>();
  RegisterComponent<KAVGoogleMobileAds>();
  RegisterComponent<KAVInterstitialImage>();
  RegisterComponent<KAVLoadingAdsView>();
  RegisterComponent<InternetChecker>();
  RegisterComponent<DeviceChecker>();
}

}  // namespace ads
