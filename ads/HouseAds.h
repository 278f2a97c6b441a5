// The simulated ad network's ads on screen: the adaptive and the collapsible banner as strips at
// the bottom while the game shows them, and every full-screen ad (interstitial, rewarded video,
// app-open, image interstitial) as an opaque house creative over everything: a made-up app's
// picture, icon, name, pitch and call to action, with its countdown and a close button (a
// rewarded video: a progress bar and a skip button). A rewarded video is earned only when watched
// to its end; closing it earlier skips it. Every ad carries an "Ad" badge. A tap on a banner or
// on a call to action records a click with the network and says so in a short toast, as does a
// skip that loses the reward. The apps take turns, ad by ad. With a real ad SDK (no simulated
// network among the world's services) this draws nothing: the SDK draws its own ads. The house
// native ads read their apps, icons and AdChoices mark from here. The layout is content: the
// parts of the template Views/HouseAds (HouseAdParts.h).
#pragma once

#include <string>
#include <vector>

#include "ads/HouseAdParts.h"
#include "ads/HouseCreative.h"
#include "engine/Component.h"

namespace ads {

class SimulatedAdNetwork;

class HouseAds : public engine::Component {
  ENGINE_COMPONENT(HouseAds, engine::Component)

 public:
  float interstitialSeconds = 5;  // until the close button of an interstitial or app-open ad shows
  float rewardedSeconds = 10;     // a rewarded video's length; closing earlier skips it
  // The advertiser's icon when an app has none and the AdChoices mark (assets), and the apps
  // advertised, in turn (without any, what the layout's parts say as they are laid out).
  HouseArt art;
  // The layout's parts (templates, placed under this component's canvas at creation, in this
  // order, each drawn over the ones before): the adaptive banner, the collapsible banner above
  // it, the full-screen creative and the toast.
  engine::Ref<HouseStrip> banner;
  engine::Ref<HouseStrip> collapse;
  engine::Ref<HouseFullScreen> fullScreen;
  engine::Ref<HouseToast> toast;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override {
    v("interstitialSeconds", interstitialSeconds);
    v("rewardedSeconds", rewardedSeconds);
    v("icon", art.icon);
    v("adChoices", art.adChoices);
    v("creatives", art.creatives);
    v("banner", banner, engine::Required);
    v("collapse", collapse, engine::Required);
    v("fullScreen", fullScreen, engine::Required);
    v("toast", toast, engine::Required);
  }

  // The real seconds a toast stays up.
  static constexpr double kToastSeconds = 2.0;

 private:
  // What a part shows for an ad without an app: its texts and accent as laid out.
  struct Plain {
    std::string name, pitch, callToAction;
    engine::Color accent;
  };
  // One banner strip and how many times it has come up.
  struct Strip {
    HouseStrip* part = nullptr;
    Plain plain;
    int shown = 0;
  };

  // Shows `app` on `part`, or what the part was laid out with when there is none.
  void ShowApp(HouseApp& part, const Plain& plain, const HouseCreative* app);
  void ShowCreative(const HouseCreative* app);
  const HouseCreative* Next(int& counter) const;
  void Toast(const std::string& text);
  void OnClose();
  void OnBannerClick();
  void OnCallToAction();

  SimulatedAdNetwork* network_ = nullptr;  // the network whose ads this draws; null with a real SDK
  Strip banner_, collapse_;
  const HouseCreative* bannerApp_ = nullptr;
  Plain plainFullScreen_;
  engine::Color plainPicture_;  // the creative's backdrop without an app's picture
  double toastUntil_ = -1;
  const HouseCreative* app_ = nullptr;  // the app of the open full-screen ad
  int fullScreens_ = 0;
  bool rewarded_ = false;
  bool watched_ = false;
  int shownSeconds_ = -1;
};

}  // namespace ads
