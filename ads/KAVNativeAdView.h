// One native-ad layout: fills the headline, advertiser and call-to-action texts, the icon and the
// AdChoices logo, and registers those objects with the ad for impressions and clicks.
#pragma once

#include <memory>

#include "ads/AdNetwork.h"
#include "engine/Component.h"

namespace engine {
class RawImage;
class Text;
}  // namespace engine

class KAVNativeAdView : public engine::Component {
  ENGINE_COMPONENT(KAVNativeAdView, engine::Component)

 public:
  using Ad = std::shared_ptr<ads::NativeAd>;
  engine::Ref<engine::RawImage> icon;
  engine::Ref<engine::RawImage> adChoices;
  engine::Ref<engine::Text> headline;
  engine::Ref<engine::Text> callToAction;
  engine::Ref<engine::Text> advertiser;
  Ad nativeAd;
  bool isShow = false;

  void Bind(const Ad& ad);
  void Refresh(const Ad& ad);
  void Unbind();
  void Clear() { isShow = false; }
  void ResetRawImageMaterials();

  // A slot binds its layouts when their screen first activates, and parents activate first, so
  // a layout may already hold a registered ad when its own creation step runs: it keeps it shown.
  void Awake() override {
    if (!nativeAd) ResetRawImageMaterials();
  }
  void OnDisable() override {
    nativeAd.reset();
    isShow = false;
  }
  void Fields(engine::FieldVisitor& v) override;
};
