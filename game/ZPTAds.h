// The game's calls into the ad layer and the remote configuration, in one place: the screens,
// the canvas window and the controller ask through here, and tests put a scripted backend in
// its place. The default backend takes the paths of an ad layer whose mediation has not started:
// requests complete at once, a rewarded request grants its reward, review mode stays on.
#pragma once

#include "engine/Delegate.h"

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
  // FirebaseInit.isReviewApp, isFirebaseReady, interRuntimeInterval (whole seconds).
  virtual bool IsReviewApp() { return true; }
  virtual bool IsFirebaseReady() { return false; }
  virtual int InterRuntimeInterval() { return 60; }
  // FirebaseInit.OnFirebaseReady.
  virtual void AddFirebaseReady(Action /*handler*/) {}
  virtual void RemoveFirebaseReady(const Action& /*handler*/) {}
};

// The backend in force (never null); SetBackend(nullptr) restores the default. Not owned.
Backend& Get();
Backend* SetBackend(Backend* backend);

inline void ShowBanner() { Get().ShowBanner(); }
inline void ShowRewardedVideo(Action onComplete, Action onFail, const char* where) {
  Get().ShowRewardedVideo(std::move(onComplete), std::move(onFail), where);
}
inline void ShowLoadingInterstitialAds(Action onComplete) { Get().ShowLoadingInterstitialAds(std::move(onComplete)); }
inline void ShowLoadingInterstitialImageAds(Action onComplete) {
  Get().ShowLoadingInterstitialImageAds(std::move(onComplete));
}
inline bool IsReviewApp() { return Get().IsReviewApp(); }
inline bool IsFirebaseReady() { return Get().IsFirebaseReady(); }
inline int InterRuntimeInterval() { return Get().InterRuntimeInterval(); }
inline void AddFirebaseReady(Action handler) { Get().AddFirebaseReady(std::move(handler)); }
inline void RemoveFirebaseReady(const Action& handler) { Get().RemoveFirebaseReady(handler); }

}  // namespace ZPTAds
