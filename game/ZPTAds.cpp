// The backend in force for the game's ad calls: by default the ad layer of the scene
// (AdAssignment, FirebaseInit), with the not-started paths while a component is missing.
#include "game/ZPTAds.h"

#include "ads/AdAssignment.h"
#include "ads/FirebaseInit.h"

namespace ZPTAds {
namespace {

class AdLayer : public Backend {
 public:
  void ShowBanner() override {
    if (AdAssignment* a = AdAssignment::Instance.get()) a->ShowBanner();
  }
  void ShowRewardedVideo(Action onComplete, Action onFail, const char* where) override {
    if (AdAssignment* a = AdAssignment::Instance.get())
      a->ShowRewardedVideo(std::move(onComplete), std::move(onFail), where);
    else
      Backend::ShowRewardedVideo(std::move(onComplete), std::move(onFail), where);
  }
  void ShowLoadingInterstitialAds(Action onComplete) override {
    if (AdAssignment* a = AdAssignment::Instance.get())
      a->ShowLoadingInterstitialAds(std::move(onComplete));
    else
      Backend::ShowLoadingInterstitialAds(std::move(onComplete));
  }
  void ShowLoadingInterstitialImageAds(Action onComplete) override {
    if (AdAssignment* a = AdAssignment::Instance.get())
      a->ShowLoadingInterstitialImageAds(std::move(onComplete));
    else
      Backend::ShowLoadingInterstitialImageAds(std::move(onComplete));
  }
  bool IsReviewApp() override { return FirebaseInit::IsReviewMode(); }
  bool IsFirebaseReady() override {
    FirebaseInit* f = FirebaseInit::Instance.get();
    return f && f->IsFirebaseReady();
  }
  int InterRuntimeInterval() override {
    FirebaseInit* f = FirebaseInit::Instance.get();
    return f ? f->interRuntimeInterval : Backend::InterRuntimeInterval();
  }
  void AddFirebaseReady(Action handler) override {
    if (FirebaseInit* f = FirebaseInit::Instance.get()) f->OnFirebaseReady += std::move(handler);
  }
  void RemoveFirebaseReady(const Action& handler) override {
    if (FirebaseInit* f = FirebaseInit::Instance.get()) f->OnFirebaseReady -= handler;
  }
};

Backend& Default() {
  static AdLayer layer;
  return layer;
}
Backend* g_backend = nullptr;

}  // namespace

Backend& Get() { return g_backend ? *g_backend : Default(); }

Backend* SetBackend(Backend* backend) {
  Backend* previous = g_backend;
  g_backend = backend;
  return previous;
}

}  // namespace ZPTAds
