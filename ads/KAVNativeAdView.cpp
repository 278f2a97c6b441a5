// The native-ad layout.
#include "ads/KAVNativeAdView.h"

#include "ads/KAVNativeAdManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Graphic.h"

// Puts a native ad's texts and images on screen and registers the objects that carry them. Bind
// does the full work for a new ad and sets the shown flag only once every assigned part is
// registered; parts left unassigned are skipped. The owning slot compares nativeAd and isShow with
// its own record to decide whether the layout needs another ad.
void KAVNativeAdView::ResetRawImageMaterials() {
  // Raw images here draw their texture with the default material; there is nothing to reset
  // beyond the shown flag.
  isShow = false;
}

void KAVNativeAdView::Bind(const Ad& ad) {
  if (!ad) {
    isShow = false;
    return;
  }
  // The same ad is already filled in and registered, so it only becomes visible again.
  if (ad == nativeAd) {
    isShow = true;
    return;
  }
  if (nativeAd) isShow = false;
  nativeAd = ad;
  if (headline) headline->SetText(ad->GetHeadlineText());
  if (callToAction) callToAction->SetText(ad->GetCallToActionText());
  if (advertiser) advertiser->SetText(ad->GetAdvertiserText());
  auto fill = [](engine::RawImage* image, const engine::Sprite* texture, const char* warning) {
    image->gameObject()->SetActive(true);
    image->texture = texture;
    if (!texture) engine::Log::Warning(warning);
  };
  if (icon) fill(icon.get(), ad->GetIconTexture(), "[NativeAdView] Icon texture is null");
  if (adChoices) fill(adChoices.get(), ad->GetAdChoicesLogoTexture(), "[NativeAdView] AdChoices texture is null");

  std::string error;
  bool ok = true;
  // Each step runs only if the ones before it succeeded, so the first failure ends the
  // registration and the ad is destroyed below.
  if (ok && headline) ok = ad->RegisterHeadlineTextGameObject(headline->gameObject(), &error);
  if (ok && callToAction) ok = ad->RegisterCallToActionTextGameObject(callToAction->gameObject(), &error);
  if (ok && advertiser) ok = ad->RegisterAdvertiserTextGameObject(advertiser->gameObject(), &error);
  if (ok && icon) ok = ad->RegisterIconImageGameObject(icon->gameObject(), &error);
  if (ok && adChoices) ok = ad->RegisterAdChoicesLogoGameObject(adChoices->gameObject(), &error);
  if (!ok) {
    engine::Log::Info("[NativeAdView] Error registering ad: " + error);
    ad->Destroy();
    isShow = false;
    return;
  }
  // Tells the pool to destroy this ad on return instead of lending it out again.
  if (KAVNativeAdManager* manager = KAVNativeAdManager::Instance(world())) manager->MarkAdAsRegistered(ad);
  isShow = true;
}

// Stores the ad without filling or registering anything.
void KAVNativeAdView::Refresh(const Ad& ad) {
  if (nativeAd) isShow = false;
  nativeAd = ad;
}

// Keeps the ad, so binding the same one later takes the short path in Bind.
void KAVNativeAdView::Unbind() {
  if (nativeAd) isShow = false;
}

void KAVNativeAdView::Fields(engine::FieldVisitor& v) {
  v("icon", icon);
  v("adChoices", adChoices);
  v("headline", headline);
  v("callToAction", callToAction);
  v("advertiser", advertiser);
}
