// The simulated ad network's ads on screen: the adaptive and the collapsible banner as strips at
// the bottom while the game shows them, and every full-screen ad (interstitial, rewarded video,
// app-open) as a house ad over everything, with its countdown and a close button. A rewarded
// video is earned only when watched to its end; closing it earlier skips it. With a real ad SDK
// (no simulated network) this draws nothing: the SDK draws its own ads. The house native ads
// get their icon and AdChoices mark from here unless the network's script names others.
#pragma once

#include "engine/Component.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace ads {

class HouseAds : public engine::Component {
  ENGINE_COMPONENT(HouseAds, engine::Component)

 public:
  float interstitialSeconds = 5;  // until the close button of an interstitial or app-open ad shows
  float rewardedSeconds = 10;     // a rewarded video's length; closing earlier skips it
  // The house native ads' artwork: the advertiser's icon and the AdChoices mark (assets).
  const engine::Sprite* icon = nullptr;
  const engine::Sprite* adChoices = nullptr;

  void Awake() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override {
    v("interstitialSeconds", interstitialSeconds);
    v("rewardedSeconds", rewardedSeconds);
    v("icon", icon);
    v("adChoices", adChoices);
  }

 private:
  engine::GameObject* Panel(const char* name, engine::GameObject* parent, engine::Color color);
  engine::Text* Label(const char* name, engine::GameObject* parent, int size, engine::Color color);
  void OnClose();
  void OnBannerClick();

  engine::GameObject* banner_ = nullptr;
  engine::GameObject* collapse_ = nullptr;
  engine::GameObject* fullScreen_ = nullptr;
  engine::Text* title_ = nullptr;
  engine::Text* countdown_ = nullptr;
  engine::GameObject* close_ = nullptr;
  engine::Text* closeLabel_ = nullptr;
  bool rewarded_ = false;
  bool watched_ = false;
  int shownSeconds_ = -1;
};

}  // namespace ads
