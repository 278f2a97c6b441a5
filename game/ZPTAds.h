// The game's calls into the ad layer, in one place: the screens, the canvas window and the
// controller ask through here, and tests put a scripted backend in its place (in the world's
// services). The base backend takes the paths of an ad layer whose mediation has not started:
// requests complete at once, a rewarded request grants its reward. The remote configuration is
// read from the world's ads::RemoteSettings.
#pragma once

#include "engine/Delegate.h"

namespace engine {
class World;
}

namespace ZPTAds {

using Action = engine::Delegate<void()>;

class Backend {
 public:
  virtual ~Backend() = default;
  // AdAssignment.ShowBanner: starts the banner loop.
  virtual void ShowBanner() {}
  // AdAssignment.ShowRewardedVideo: later calls exactly one of the two (either may be absent).
  virtual void ShowRewardedVideo(Action onComplete, Action /*onFail*/, const char* /*where*/) {
    if (onComplete) onComplete();
  }
  // AdAssignment.ShowLoadingInterstitialAds: the loading overlay, then a paced interstitial;
  // onComplete (may be absent) runs once when that is over.
  virtual void ShowLoadingInterstitialAds(Action onComplete) {
    if (onComplete) onComplete();
  }
  // AdAssignment.ShowLoadingInterstitialImageAds: the overlay, then an image interstitial if
  // due; onComplete runs exactly once when that is over, ad or not.
  virtual void ShowLoadingInterstitialImageAds(Action onComplete) {
    if (onComplete) onComplete();
  }
};

// The backend of `world`: the one its services hold (a test's), else the world's ad layer
// (AdAssignment), with the base paths while it is missing.
Backend& Get(engine::World& world);

inline void ShowBanner(engine::World& w) { Get(w).ShowBanner(); }
inline void ShowRewardedVideo(engine::World& w, Action onComplete, Action onFail, const char* where) {
  Get(w).ShowRewardedVideo(std::move(onComplete), std::move(onFail), where);
}
inline void ShowLoadingInterstitialAds(engine::World& w, Action onComplete) {
  Get(w).ShowLoadingInterstitialAds(std::move(onComplete));
}
inline void ShowLoadingInterstitialImageAds(engine::World& w, Action onComplete) {
  Get(w).ShowLoadingInterstitialImageAds(std::move(onComplete));
}

}  // namespace ZPTAds
