// The collapsible banner: a standard banner requested with the network's "collapsible" extra,
// retried every 30 seconds while loads fail. While it is meant to be on screen the adaptive
// banner loop waits.
#pragma once

#include <memory>
#include <string>

#include "ads/AdNetwork.h"
#include "engine/Component.h"

class KAVCollapseBanner : public engine::Component {
  ENGINE_COMPONENT(KAVCollapseBanner, engine::Component)

 public:
  std::shared_ptr<ads::BannerView> collapseBanner;
  ads::AdPosition bannerPosition = ads::AdPosition::Bottom;
  std::string idCollapseBanner;

  void Init() { LoadCollapseBanner(); }
  void LoadCollapseBanner();
  void ActiveCollapseBannerView(bool active);
  void DestroyCollapseAd();
  const char* State() const;

  void Awake() override;
  void Start() override;
  void Fields(engine::FieldVisitor& v) override { v("bannerPosition", bannerPosition); }

 private:
  // Listens to the current view's events, or stops listening to them; what is still
  // subscribed ends with the component.
  void Subscribe(bool on);
  void OnLoaded();
  void OnLoadFailed(const ads::AdError& error);
  void OnClosed() {}
  engine::Routine RetryLoad();
  engine::RoutineHandle retry_;
  bool visible_ = false;
};
