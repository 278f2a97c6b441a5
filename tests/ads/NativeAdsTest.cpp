// The native-ad pool, its slots and layouts on the simulated network.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "ads/KAVNativeAdSlot.h"
#include "ads/KAVNativeAdView.h"
#include "engine/ui/Graphic.h"

namespace {

using ads::AdFormat;

struct NativeWorld : AdsWorld {
  static AdsWorldOptions Options(bool fill = true) {
    AdsWorldOptions o;
    o.withRemote = false;
    o.network.fill[static_cast<size_t>(AdFormat::Native)] = fill;
    return o;
  }
  explicit NativeWorld(bool fill = true) : AdsWorld(Options(fill)) {
    firebase = world->CreateGameObject("FirebaseInit")->AddComponent<FirebaseInit>();
    settings().isReviewApp = false;
  }
  // A screen with a slot of `n` layouts, each with a headline, an advertiser and an icon.
  // The screen is left inactive. Its layouts have been created (awoken) before, as a pooled
  // screen's are, unless `fresh`: then they first wake when the screen first opens, after the
  // slot on their parent has bound them, as on a screen just cloned from its template.
  KAVNativeAdSlot* Screen(int n, bool fresh = false) {
    screen = world->CreateGameObject("ZPTNativeAdsView", nullptr, true);
    if (fresh) screen->SetActive(false);
    std::vector<KAVNativeAdView*> layouts;
    for (int i = 0; i < n; ++i) {
      engine::GameObject* layout = world->CreateGameObject("NativeAd" + std::to_string(i), screen->transform(), true);
      KAVNativeAdView* view = layout->AddComponent<KAVNativeAdView>();
      view->headline = world->CreateGameObject("headline", layout->transform(), true)->AddComponent<engine::Text>();
      view->advertiser = world->CreateGameObject("advertiser", layout->transform(), true)->AddComponent<engine::Text>();
      view->icon = world->CreateGameObject("icon", layout->transform(), true)->AddComponent<engine::RawImage>();
      layouts.push_back(view);
    }
    screen->SetActive(false);
    KAVNativeAdSlot* slot = screen->AddComponent<KAVNativeAdSlot>();
    for (KAVNativeAdView* v : layouts) slot->views.push_back(v);
    return slot;
  }
  engine::GameObject* screen = nullptr;
};

TEST(NativeAdPool, PreloadFillsToTwoAndTheFirstArrivalRaisesTheEvent) {
  NativeWorld w;
  int arrivals = 0;
  w.native->callback_OnNativeAdLoaded += [&] { ++arrivals; };
  w.Run(1.05);  // mediation ready: the ad components start
  EXPECT_EQ(w.Requests(AdFormat::Native), 2) << "preload of an empty pool starts two loads";
  w.Run(1);
  EXPECT_EQ(arrivals, 1) << "raised when an ad arrives in an empty pool";
  EXPECT_EQ(w.Requests(AdFormat::Native), 3) << "one ad in the pool after the first arrival: one more load";
  EXPECT_EQ(w.log.Count("Native ad loaded. Pool size: 0"), 1);
  EXPECT_EQ(w.log.Count("Native ad loaded. Pool size: 1"), 1);
  w.Run(1);
  EXPECT_EQ(w.native->GetAvailableAdCount(), 3);
}

TEST(NativeAdPool, NeverHoldsMoreThanFive) {
  NativeWorld w;
  w.Run(1.05);
  for (int i = 0; i < 4; ++i) w.native->LoadNativeAd();  // 2 + 4 loads under way, plus the top-up
  w.Run(2);
  EXPECT_EQ(w.native->GetAvailableAdCount(), 5);
  EXPECT_GE(w.log.Count(engine::LogLevel::Warning, "Native ad pool is full, destroying ad"), 1);
  int before = w.Requests(AdFormat::Native);
  w.native->LoadNativeAd();
  EXPECT_EQ(w.Requests(AdFormat::Native), before) << "a full pool starts no load";
}

TEST(NativeAdPool, FailuresAreRetriedThreeTimesFiveSecondsApart) {
  NativeWorld w(/*fill=*/false);
  w.Run(1.05);
  ASSERT_EQ(w.Requests(AdFormat::Native), 2);  // the preload
  w.Run(1);
  EXPECT_EQ(w.log.Count("Native ad failed to load: No fill."), 2);
  EXPECT_EQ(w.native->retryCount, 2) << "two failures, one pending retry";
  w.Run(4.9);
  EXPECT_EQ(w.Requests(AdFormat::Native), 2);
  w.Run(0.2);
  EXPECT_EQ(w.Requests(AdFormat::Native), 3) << "the retry, 5 s after the failure";
  w.Run(7);
  EXPECT_EQ(w.Requests(AdFormat::Native), 4) << "the second retry";
  EXPECT_EQ(w.log.Count(engine::LogLevel::Warning, "Max retry count reached for native ad loading"), 1);
  EXPECT_EQ(w.native->retryCount, 0);
  w.Run(20);
  EXPECT_EQ(w.Requests(AdFormat::Native), 4) << "silence until the next preload";
  w.native->PreloadAds();
  EXPECT_EQ(w.Requests(AdFormat::Native), 6);
}

TEST(NativeAdPool, ReviewModeOrAnEmulatorHandOutNothing) {
  NativeWorld w;
  w.Run(3);
  ASSERT_GT(w.native->GetAvailableAdCount(), 0);
  w.settings().isReviewApp = true;
  EXPECT_EQ(w.native->GetNativeAd(), nullptr);
  w.settings().isReviewApp = false;
  EXPECT_NE(w.native->GetNativeAd(), nullptr);
}

TEST(NativeAdPool, ReturnsPoolUnregisteredAdsAndDestroyRegisteredOnesOnce) {
  NativeWorld w;
  w.Run(3);
  auto a = w.native->GetNativeAd();
  auto b = w.native->GetNativeAd();
  ASSERT_TRUE(a && b);
  int pooled = w.native->GetAvailableAdCount();
  w.native->MarkAdAsRegistered(a);
  w.native->ReturnNativeAd(a);
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_EQ(w.log.Count("Native ad was registered, destroying instead of returning to pool"), 1);
  w.native->ReturnNativeAd(b);
  EXPECT_FALSE(b->IsDestroyed());
  EXPECT_EQ(w.native->GetAvailableAdCount(), pooled + 1);
  w.native->ReturnNativeAd(b);
  w.native->ReturnNativeAd(a);
  w.native->ReturnNativeAd(nullptr);
  EXPECT_EQ(w.native->GetAvailableAdCount(), pooled + 1) << "a second return has no effect";
  EXPECT_EQ(w.log.Count("Native ad was registered, destroying instead of returning to pool"), 1);
}

TEST(NativeAdSlot, BindsWhatThePoolHasAndTheNextArrivalAfterADebounce) {
  NativeWorld w;
  w.Run(3.2);  // the preload's two ads and the top-up's third
  ASSERT_EQ(w.native->GetAvailableAdCount(), 3);
  w.network().script.fill[static_cast<size_t>(AdFormat::Native)] = false;  // later loads fail
  std::vector<KAVNativeAdManager::Ad> held{w.native->GetNativeAd(), w.native->GetNativeAd()};
  ASSERT_EQ(w.native->GetAvailableAdCount(), 1);

  KAVNativeAdSlot* slot = w.Screen(2);
  w.screen->SetActive(true);
  auto* first = slot->views[0].get();
  auto* second = slot->views[1].get();
  EXPECT_TRUE(first->isShow);
  EXPECT_NE(first->headline->text, "");
  EXPECT_EQ(first->advertiser->text, "Tapfield House Ads");
  EXPECT_FALSE(second->isShow);
  EXPECT_TRUE(slot->isWaitingForAd);
  EXPECT_EQ(w.Displays(AdFormat::Native), 1) << "the registration makes the impression";
  EXPECT_EQ(w.log.Count(engine::LogLevel::Warning, "[NativeAdView] Icon texture is null"), 1);

  // The next ad to arrive in the empty pool is bound 0.1 s later.
  w.network().script.fill[static_cast<size_t>(AdFormat::Native)] = true;
  w.Run(1.5);  // the failing top-ups are answered
  int arrived = w.log.Count("Native ad loaded. Pool size: 0");
  w.native->LoadNativeAd();
  while (w.log.Count("Native ad loaded. Pool size: 0") == arrived) w.Frame();
  EXPECT_FALSE(second->isShow);
  w.Run(0.07);
  EXPECT_FALSE(second->isShow);
  w.Run(0.05);
  EXPECT_TRUE(second->isShow);

  // Closing the screen destroys both (registered) ads; the pool is topped up by new loads.
  auto a = first->nativeAd, b = second->nativeAd;
  w.screen->SetActive(false);
  EXPECT_TRUE(a->IsDestroyed());
  EXPECT_TRUE(b->IsDestroyed());
  EXPECT_EQ(w.log.Count("Native ad was registered, destroying instead of returning to pool"), 2);
  EXPECT_TRUE(slot->viewAds.empty());
  EXPECT_EQ(first->nativeAd, nullptr);
}

TEST(NativeAdSlot, TheFirstOpeningOfAFreshScreenKeepsItsAdsWhenMoreArrive) {
  NativeWorld w;
  w.Run(2.1);  // the preload's two ads; the top-up's is still loading
  ASSERT_EQ(w.native->GetAvailableAdCount(), 2);
  KAVNativeAdSlot* slot = w.Screen(2, /*fresh=*/true);
  w.screen->SetActive(true);  // binds both and empties the pool, which preloads two more
  auto* first = slot->views[0].get();
  auto* second = slot->views[1].get();
  EXPECT_TRUE(first->isShow && second->isShow) << "a layout that holds its ad keeps it through its own start-up";
  auto a = first->nativeAd, b = second->nativeAd;
  ASSERT_TRUE(a && b);
  EXPECT_EQ(w.Displays(AdFormat::Native), 2);

  w.Run(2);  // the top-up and the preload arrive, the first in an empty pool: a rebinding pass
  ASSERT_GE(w.log.Count("Native ad loaded. Pool size: 0"), 2);
  EXPECT_EQ(first->nativeAd, a);
  EXPECT_EQ(second->nativeAd, b);
  EXPECT_TRUE(first->isShow && second->isShow);
  EXPECT_FALSE(a->IsDestroyed() || b->IsDestroyed()) << "no ad is destroyed while the player looks at it";
  EXPECT_EQ(w.log.Count("Native ad was registered, destroying instead of returning to pool"), 0);
  EXPECT_EQ(w.Displays(AdFormat::Native), 2) << "no extra impressions";
  EXPECT_FALSE(slot->isWaitingForAd);

  w.screen->SetActive(false);
  EXPECT_TRUE(a->IsDestroyed() && b->IsDestroyed()) << "closing the screen still ends them";
}

TEST(NativeAdSlot, ArrivalsWithinADebounceMakeOnePass) {
  NativeWorld w;
  w.Run(1.05);
  KAVNativeAdSlot* slot = w.Screen(1);
  w.screen->SetActive(true);  // the pool is still empty
  EXPECT_TRUE(slot->isWaitingForAd);
  // Two arrival events in one frame: the debounce restarts, one ShowAll binds once.
  slot->BindingNativeAd();
  slot->BindingNativeAd();
  w.Run(1.2);
  EXPECT_TRUE(slot->views[0]->isShow);
  EXPECT_EQ(w.Displays(AdFormat::Native), 1);
}

TEST(NativeAdSlot, AnAdWhoseRegistrationFailedIsNeverPooledOrShownAgain) {
  NativeWorld w;
  w.Run(3);
  w.network().script.failRegistration = true;
  KAVNativeAdSlot* slot = w.Screen(1);
  w.screen->SetActive(true);
  KAVNativeAdView* view = slot->views[0].get();
  EXPECT_FALSE(view->isShow);
  ASSERT_TRUE(view->nativeAd);
  EXPECT_TRUE(view->nativeAd->IsDestroyed());
  EXPECT_EQ(w.log.Count("[NativeAdView] Error registering ad: the ad view could not be registered"), 1);
  auto broken = view->nativeAd;
  int pooled = w.native->GetAvailableAdCount();
  w.screen->SetActive(false);
  EXPECT_EQ(w.native->GetAvailableAdCount(), pooled) << "not back into the pool";
  for (auto& ad : w.native->nativePool) EXPECT_NE(ad, broken);
}

}  // namespace
