// The ad layer inside the real game scene: the controller takes the configured idle interval
// when remote configuration ends, and the gate's overlays come from their templates.
#include <gtest/gtest.h>

#include "ads/AdAssignment.h"
#include "ads/FirebaseInit.h"
#include "ads/InternetChecker.h"
#include "engine/ui/Canvas.h"
#include "game/GameFixture.h"
#include "game/ZPTGameController.h"

namespace {

class GameSceneAds : public GameFixture {};

TEST_F(GameSceneAds, TheControllerTakesTheIdleIntervalWhenConfigurationEnds) {
  Frames(1);
  ZPTGameController* c = ZPTGameController::Instance.get();
  ASSERT_TRUE(c && FirebaseInit::Instance);
  EXPECT_FALSE(c->isFirebaseReady);
  FirebaseInit::Instance->interRuntimeInterval = 45;  // as a remote value would set it
  FirebaseInit::Instance->SetDefaultValues();
  EXPECT_TRUE(c->isFirebaseReady);
  EXPECT_EQ(c->FreeTimeInterval(), 60.0f) << "the fallback's interval";
  FirebaseInit::Instance->interRuntimeInterval = 45;
  c->FirebaseInitCallback();
  EXPECT_EQ(c->FreeTimeInterval(), 45.0f);
}

TEST_F(GameSceneAds, TheBundledDocumentConfiguresTheGameWithoutANetworkBackend) {
  Seconds(2);
  ZPTGameController* c = ZPTGameController::Instance.get();
  EXPECT_TRUE(c->isFirebaseReady);
  EXPECT_FALSE(FirebaseInit::Instance->isReviewApp);
  EXPECT_EQ(AdAssignment::Instance->adInterval, 60);
  EXPECT_EQ(log.Count("[Firebase] Remote Config activated - Ad interval: 60, Is review app: False"), 1);
}

TEST_F(GameSceneAds, TheOverlaysAreHiddenInstancesOnTheCanvas) {
  Frames(2);
  InternetChecker* gate = InternetChecker::Instance.get();
  AdAssignment* ads = AdAssignment::Instance.get();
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

}  // namespace
