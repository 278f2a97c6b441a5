// The anchored adaptive banner: loaded hidden when the ad components start (or, when they start
// in review mode, once remote configuration turns it off), shown and re-shown by the banner loop
// of AdAssignment, replaced by a new hidden view after the player taps it.
#pragma once

#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "engine/Component.h"

class KAVAdaptiveBanner : public engine::Component {
  ENGINE_COMPONENT(KAVAdaptiveBanner, engine::Component)

 public:
  std::shared_ptr<ads::BannerView> bannerAdaptive;
  ads::AdPosition adPosition = ads::AdPosition::Bottom;
  std::string idBannerAdaptive;  // the production unit of the ad settings, or the test unit

  void Init() { LoadBannerAdaptive(); }
  void LoadBannerAdaptive();
  void ActiveBannerAdaptive(bool active);
  void DestroyBannerAdaptive();
  // "none", "hidden" or "shown": what the current view does on screen.
  const char* State() const;

  void Awake() override;
  // Follows the end of remote configuration; the subscriptions end with the component.
  void Start() override;
  void Fields(engine::FieldVisitor& v) override { v("adPosition", adPosition); }

 private:
  void LoadBannerView();
  // Listens to the current view's events, or stops listening to them.
  void Subscribe(bool on);
  void OnLoaded();
  void OnLoadFailed(const ads::AdError& error);
  void OnOpened();
  void OnClosed();
  // Runs when remote configuration ends (main thread).
  void OnConfigurationReady();
  bool visible_ = false;
  bool requested_ = false;  // an ad was requested for the current view
  bool activated_ = false;  // the current view was shown by ActiveBannerAdaptive(true)
};
