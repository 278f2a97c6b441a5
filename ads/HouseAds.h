// The simulated ad network's ads on screen: the adaptive and the collapsible banner as strips at
// the bottom while the game shows them, and every full-screen ad (interstitial, rewarded video,
// app-open, image interstitial) as an opaque house creative over everything: a made-up app's
// picture, icon, name, pitch and call to action, with its countdown and a close button (a
// rewarded video: a progress bar and a skip button). A rewarded video is earned only when watched
// to its end; closing it earlier skips it. Every ad carries an "Ad" badge. A tap on a banner or
// on a call to action records a click with the network and says so in a short toast, as does a
// skip that loses the reward. The apps take turns, ad by ad. With a real ad SDK (no simulated
// network among the world's services) this draws nothing: the SDK draws its own ads. The house
// native ads read their apps, icons and AdChoices mark from here.
#pragma once

#include <string>
#include <vector>

#include "ads/HouseCreative.h"
#include "engine/Component.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace ads {

class SimulatedAdNetwork;

class HouseAds : public engine::Component {
  ENGINE_COMPONENT(HouseAds, engine::Component)

 public:
  float interstitialSeconds = 5;  // until the close button of an interstitial or app-open ad shows
  float rewardedSeconds = 10;     // a rewarded video's length; closing earlier skips it
  // The advertiser's icon when an app has none and the AdChoices mark (assets), and the apps
  // advertised, in turn (without any, a plain dark creative).
  HouseArt art;
  // The game's rounded button art (Close, Skip, calls to action) and the chip the "Ad" badge is
  // written on (assets; without them, plain rectangles).
  const engine::Sprite* button = nullptr;
  const engine::Sprite* badge = nullptr;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override {
    v("interstitialSeconds", interstitialSeconds);
    v("rewardedSeconds", rewardedSeconds);
    v("icon", art.icon);
    v("adChoices", art.adChoices);
    v("creatives", art.creatives);
    v("button", button);
    v("badge", badge);
  }

  // The real seconds a toast stays up.
  static constexpr double kToastSeconds = 2.0;

 private:
  // What one banner strip shows.
  struct Strip {
    engine::GameObject* root = nullptr;
    engine::Image* icon = nullptr;
    engine::Text* name = nullptr;
    engine::Text* pitch = nullptr;
    engine::Image* cta = nullptr;
    engine::Text* ctaLabel = nullptr;
    int shown = 0;  // how many times it has come up
  };

  engine::GameObject* Panel(const char* name, engine::GameObject* parent, engine::Color color,
                            const engine::Sprite* sprite = nullptr);
  engine::Text* Label(const char* name, engine::GameObject* parent, int size, engine::Color color);
  void Badge(engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 position, float height);
  Strip MakeStrip(const char* name, float height, float y, float iconSize, int nameSize, int pitchSize);
  void Fill(Strip& strip, const HouseCreative* app);
  void ShowCreative(const HouseCreative* app);
  const HouseCreative* Next(int& counter) const;
  void Toast(const std::string& text);
  void OnClose();
  void OnBannerClick();
  void OnCallToAction();

  SimulatedAdNetwork* network_ = nullptr;  // the network whose ads this draws; null with a real SDK
  Strip banner_, collapse_;
  const HouseCreative* bannerApp_ = nullptr;
  engine::GameObject* fullScreen_ = nullptr;
  engine::Image* picture_ = nullptr;
  engine::Image* appIcon_ = nullptr;
  engine::Text* appName_ = nullptr;
  engine::Text* appPitch_ = nullptr;
  engine::Image* cta_ = nullptr;
  engine::Text* ctaLabel_ = nullptr;
  engine::Text* title_ = nullptr;
  engine::Text* countdown_ = nullptr;  // "Close in N", where the close button comes
  engine::GameObject* progress_ = nullptr;
  engine::Image* progressFill_ = nullptr;
  engine::Text* rewardLabel_ = nullptr;  // "Reward in N", over the progress bar
  engine::GameObject* close_ = nullptr;
  engine::Text* closeLabel_ = nullptr;
  engine::GameObject* toast_ = nullptr;
  engine::CanvasGroup* toastFade_ = nullptr;
  engine::Text* toastLabel_ = nullptr;
  double toastUntil_ = -1;
  const HouseCreative* app_ = nullptr;  // the app of the open full-screen ad
  int fullScreens_ = 0;
  bool rewarded_ = false;
  bool watched_ = false;
  int shownSeconds_ = -1;
};

}  // namespace ads
