// The native-ad slot of a screen.
#include "ads/KAVNativeAdSlot.h"

#include "ads/AdAssignment.h"
#include "ads/KAVNativeAdManager.h"
#include "ads/KAVNativeAdView.h"
#include "ads/RemoteSettings.h"
#include "engine/GameObject.h"

// Pairs each layout with an ad from the manager and remembers the pairing in viewAds, so the ad
// can be given back later. Enabling binds what the pool has and then listens for new ads;
// disabling stops listening and returns everything. A new-ad event leads through BindingNativeAd
// and a short delay back to ShowAll, which leaves layouts that already show their ad alone.
KAVNativeAdSlot::Ad KAVNativeAdSlot::Assigned(KAVNativeAdView* view) const {
  auto it = viewAds.find(view);
  return it == viewAds.end() ? nullptr : it->second;
}

void KAVNativeAdSlot::OnEnable() {
  KAVNativeAdManager* manager = KAVNativeAdManager::Instance(world());
  if (!manager) return;
  ShowAll();
  adLoaded_ = manager->callback_OnNativeAdLoaded.Connect(engine::Bind(this, &KAVNativeAdSlot::BindingNativeAd));
}

void KAVNativeAdSlot::OnDisable() {
  adLoaded_.Disconnect();
  KAVNativeAdManager* manager = KAVNativeAdManager::Instance(world());
  if (!manager) return;
  ReturnAllAds();
  StopRoutine(debounce_);
  debounce_ = {};
  isWaitingForAd = false;
}

void KAVNativeAdSlot::ShowAll() {
  KAVNativeAdManager* manager = KAVNativeAdManager::Instance(world());
  if (!manager || views.empty()) return;
  AdAssignment* ads = AdAssignment::Instance(world());
  if (ads::RemoteSettings::Of(world()).isReviewApp || (ads && ads->IsEmulator())) {
    for (auto& v : views)
      if (v) v->isShow = false;
    return;
  }
  bool allSatisfied = true;
  for (auto& ref : views) {
    KAVNativeAdView* view = ref.get();
    if (!view) continue;
    Ad assigned = Assigned(view);
    // Satisfied only if the layout still holds the assigned ad and shows it. After a failed
    // registration the shown flag is off, so the layout gets another ad.
    if (assigned && view->nativeAd == assigned && view->isShow) continue;
    Ad ad = manager->GetNativeAd();
    if (ad) {
      // The old ad goes back only once a replacement is in hand; with an empty pool the layout
      // keeps what it has.
      if (assigned && assigned != ad) manager->ReturnNativeAd(assigned);
      viewAds[view] = ad;
      view->Bind(ad);
    } else if (!assigned) {
      view->isShow = false;
    }
    // A layout bound in this pass counts as unsatisfied too, so the waiting flag clears on a later
    // pass that finds them all showing.
    allSatisfied = false;
  }
  isWaitingForAd = !allSatisfied;
}

void KAVNativeAdSlot::ShowView(KAVNativeAdView* view) {
  KAVNativeAdManager* manager = KAVNativeAdManager::Instance(world());
  if (!manager || !view) return;
  Ad assigned = Assigned(view);
  if (assigned && view->isShow && view->nativeAd == assigned) return;
  Ad ad = manager->GetNativeAd();
  if (ad) {
    if (assigned && assigned != ad) manager->ReturnNativeAd(assigned);
    viewAds[view] = ad;
    view->Bind(ad);
    isWaitingForAd = false;
  } else {
    view->isShow = false;
    isWaitingForAd = true;
  }
}

void KAVNativeAdSlot::BindingNativeAd() {
  if (views.empty()) return;
  // When not waiting, the event matters only if an active, hidden layout has no assigned ad or
  // holds a different one.
  if (!isWaitingForAd) {
    bool needed = false;
    for (auto& ref : views) {
      KAVNativeAdView* view = ref.get();
      if (!view || !view->gameObject()->activeInHierarchy() || view->isShow) continue;
      Ad assigned = Assigned(view);
      if (!assigned || assigned != view->nativeAd) {
        needed = true;
        break;
      }
    }
    if (!needed) return;
  }
  // Restarting the 0.1 second delay merges a burst of events into one pass: events at 0 and 0.05 s
  // give a single ShowAll at about 0.15 s.
  StopRoutine(debounce_);
  debounce_ = StartRoutine(Debounce());
}

engine::Routine KAVNativeAdSlot::Debounce() {
  co_await engine::WaitSeconds(0.1f);
  ShowAll();
  debounce_ = {};
}

void KAVNativeAdSlot::ReturnAllAds() {
  KAVNativeAdManager* manager = KAVNativeAdManager::Instance(world());
  if (!manager) return;
  for (auto& [view, ad] : viewAds)
    if (ad) manager->ReturnNativeAd(ad);
  viewAds.clear();
}

void KAVNativeAdSlot::Fields(engine::FieldVisitor& v) { v("views", views); }
