// The ad layer inside the real game scene: the controller takes the configured idle interval
// when remote configuration ends, the gate's overlays come from their templates, and the start-up
// interlude and the banner hold up when ads or configuration answer late.
#include <gtest/gtest.h>

#include <vector>

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/FirebaseInit.h"
#include "ads/HttpAppServices.h"
#include "ads/InternetChecker.h"
#include "ads/KAVAdaptiveBanner.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVNativeAdSlot.h"
#include "ads/KAVNativeAdView.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/ui/Canvas.h"
#include "game/GameFixture.h"
#include "game/ZPTGameController.h"

namespace {

class GameSceneAds : public GameFixture {
 protected:
  ads::SimulatedAdNetwork& network() { return Backend<ads::SimulatedAdNetwork>(); }
  // The backend the ad layer made for the world, as it joined the world's services.
  template <class T>
  T& Backend() {
    ads::AdServices::Of(world());
    return *world().services().Get<T>();
  }
};

TEST_F(GameSceneAds, TheControllerTakesTheIdleIntervalWhenConfigurationEnds) {
  Frames(1);
  ZPTGameController* c = ZPTGameController::Instance(world());
  ASSERT_TRUE(c && FirebaseInit::Instance(world()));
  EXPECT_FALSE(c->isFirebaseReady);
  ads::RemoteSettings::Of(world()).interRuntimeInterval = 45;  // as a remote value would set it
  FirebaseInit::Instance(world())->SetDefaultValues();
  EXPECT_TRUE(c->isFirebaseReady);
  EXPECT_EQ(c->FreeTimeInterval(), 60.0f) << "the fallback's interval";
  ads::RemoteSettings::Of(world()).interRuntimeInterval = 45;
  c->FirebaseInitCallback();
  EXPECT_EQ(c->FreeTimeInterval(), 45.0f);
}

TEST_F(GameSceneAds, TheBundledDocumentConfiguresTheGameWithoutANetworkBackend) {
  Seconds(2);
  ZPTGameController* c = ZPTGameController::Instance(world());
  EXPECT_TRUE(c->isFirebaseReady);
  EXPECT_FALSE(ads::RemoteSettings::Of(world()).isReviewApp);
  EXPECT_EQ(AdAssignment::Instance(world())->adInterval(), 60);
  EXPECT_EQ(log.Count("[Firebase] Remote Config activated - Ad interval: 60, Is review app: False"), 1);
}

TEST_F(GameSceneAds, TheOverlaysAreHiddenInstancesOnTheCanvas) {
  Frames(2);
  InternetChecker* gate = InternetChecker::Instance(world());
  AdAssignment* ads = AdAssignment::Instance(world());
  ASSERT_TRUE(gate && ads);
  for (engine::GameObject* overlay : {gate->InternetErrorPanel.get(), ads->obj_LoadingAds.get()}) {
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isTemplate());
    EXPECT_FALSE(overlay->activeSelf());
    ASSERT_TRUE(overlay->transform()->parent());
    EXPECT_NE(overlay->transform()->parent()->GetComponent<engine::Canvas>(), nullptr) << overlay->Path();
  }
  ads->ShowLoadingInterstitialAds({});
  EXPECT_TRUE(ads->obj_LoadingAds->activeInHierarchy());
}

// The start-up interlude is the first opening of a screen just cloned from its template. With
// an ad latency of 2.5 s its two ads are bound from the preload, and the top-ups arrive while the
// player looks at them.
TEST_F(GameSceneAds, TheStartUpInterludeKeepsItsAdsWhileLateOnesArrive) {
  network().script.latency = 2.5;
  Seconds(7.05);  // the interlude opens 2 s after the loading screen's 5
  KAVNativeAdSlot* slot = world().FindObjectOfType<KAVNativeAdSlot>();
  ASSERT_TRUE(slot);
  ASSERT_EQ(slot->views.size(), 2u);
  std::vector<KAVNativeAdView::Ad> bound;
  for (auto& view : slot->views) {
    EXPECT_TRUE(view->isShow) << view->gameObject()->Path();
    bound.push_back(view->nativeAd);
  }
  Seconds(5);  // every top-up has arrived, the countdown is still running
  for (size_t i = 0; i < bound.size(); ++i) {
    EXPECT_EQ(slot->views[i]->nativeAd, bound[i]) << i;
    EXPECT_TRUE(slot->views[i]->isShow) << i;
    EXPECT_FALSE(bound[i]->IsDestroyed()) << i;
  }
  EXPECT_EQ(log.Count("Native ad was registered, destroying instead of returning to pool"), 0);
  EXPECT_EQ(network().Displays(ads::AdFormat::Native), 2) << "one impression per layout";
}

// Remote configuration that answers after the ad layer has started (each step after 1 s): the
// adaptive banner was created in review mode, and is requested once review mode is known off.
TEST_F(GameSceneAds, TheBannerLoadsWhenConfigurationAnswersAfterTheAdsStart) {
  Backend<ads::HttpAppServices>().script.latency.store(1);
  Seconds(2);
  ASSERT_TRUE(KAVGoogleMobileAds::Instance(world()) && KAVGoogleMobileAds::Instance(world())->adaptiveBanner);
  ASSERT_TRUE(ads::RemoteSettings::Of(world()).isReviewApp) << "the ads started before the configuration ended";
  EXPECT_EQ(network().Requests(ads::AdFormat::Banner), 0);
  Seconds(7);  // configured at about 4.5 s; the banner loop shows the banner at 8 s
  EXPECT_FALSE(ads::RemoteSettings::Of(world()).isReviewApp);
  EXPECT_EQ(network().Requests(ads::AdFormat::Banner), 1);
  EXPECT_STREQ(KAVGoogleMobileAds::Instance(world())->adaptiveBanner->State(), "shown");
  EXPECT_TRUE(network().BannerShown(ads::AdFormat::Banner)) << "with an ad in it";
  EXPECT_EQ(network().Displays(ads::AdFormat::Banner), 1);
}

}  // namespace
