// The ad-mediation package as ad orchestration uses it: initialise, then availability and display
// of interstitials, rewarded videos and app-open ads. A real package plugs in here on a phone;
// the simulated network implements it too. Callbacks run on the main thread, at frame boundaries.
#pragma once

#include <functional>

namespace ads {

class AdMediation {
 public:
  virtual ~AdMediation() = default;
  // `onInitialized` runs once, when the package is ready.
  virtual void Initialize(std::function<void()> onInitialized) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsInterstitialAvailable() const = 0;
  // `onClosed` runs when the ad closes (at once when none could be shown).
  virtual void ShowInterstitial(std::function<void()> onClosed) = 0;
  virtual bool IsRewardedVideoAvailable() const = 0;
  // `onComplete(earned)` runs when the video closes; earned is false when it was skipped.
  virtual void ShowRewardedVideo(std::function<void(bool earned)> onComplete) = 0;
  // `onClosed` runs when the ad closes (at once when none could be shown).
  virtual void ShowAppOpenAd(std::function<void()> onClosed) = 0;
};

}  // namespace ads
