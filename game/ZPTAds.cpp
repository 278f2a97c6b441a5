// The backend in force for the game's ad calls: by default the ad layer of the world
// (AdAssignment, FirebaseInit), with the not-started paths while a component is missing.
#include "game/ZPTAds.h"

#include <memory>

#include "ads/AdAssignment.h"
#include "ads/FirebaseInit.h"
#include "engine/World.h"

namespace ZPTAds {
namespace {

class AdLayer : public Backend {
 public:
  explicit AdLayer(engine::World& world) : world_(world) {}

  void ShowBanner() override {
    if (AdAssignment* a = AdAssignment::Instance(world())) a->ShowBanner();
  }
  void ShowRewardedVideo(Action onComplete, Action onFail, const char* where) override {
    if (AdAssignment* a = AdAssignment::Instance(world()))
      a->ShowRewardedVideo(std::move(onComplete), std::move(onFail), where);
    else
      Backend::ShowRewardedVideo(std::move(onComplete), std::move(onFail), where);
  }
  void ShowLoadingInterstitialAds(Action onComplete) override {
    if (AdAssignment* a = AdAssignment::Instance(world()))
      a->ShowLoadingInterstitialAds(std::move(onComplete));
    else
      Backend::ShowLoadingInterstitialAds(std::move(onComplete));
  }
  void ShowLoadingInterstitialImageAds(Action onComplete) override {
    if (AdAssignment* a = AdAssignment::Instance(world()))
      a->ShowLoadingInterstitialImageAds(std::move(onComplete));
    else
      Backend::ShowLoadingInterstitialImageAds(std::move(onComplete));
  }
  bool IsReviewApp() override { return FirebaseInit::IsReviewMode(world()); }
  bool IsFirebaseReady() override {
    FirebaseInit* f = FirebaseInit::Instance(world());
    return f && f->IsFirebaseReady();
  }
  int InterRuntimeInterval() override {
    FirebaseInit* f = FirebaseInit::Instance(world());
    return f ? f->interRuntimeInterval : Backend::InterRuntimeInterval();
  }
  void AddFirebaseReady(Action handler) override {
    if (FirebaseInit* f = FirebaseInit::Instance(world())) f->OnFirebaseReady += std::move(handler);
  }
  void RemoveFirebaseReady(const Action& handler) override {
    if (FirebaseInit* f = FirebaseInit::Instance(world())) f->OnFirebaseReady -= handler;
  }

  engine::World& world() const { return world_; }

 private:
  engine::World& world_;
};

}  // namespace

Backend& Get(engine::World& world) {
  if (Backend* b = world.services().Get<Backend>()) return *b;
  return *world.services().Own<Backend>(std::make_shared<AdLayer>(world));
}

}  // namespace ZPTAds
