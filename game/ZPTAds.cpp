// The backend in force for the game's ad calls: by default the ad layer of the world
// (AdAssignment), with the not-started paths while it is missing.
#include "game/ZPTAds.h"

#include <memory>

#include "ads/AdAssignment.h"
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

  engine::World& world() const { return world_; }

 private:
  engine::World& world_;
};

}  // namespace

Backend& Get(engine::World& world) {
  return world.services().GetOrOwn<Backend>([&] { return std::make_shared<AdLayer>(world); });
}

}  // namespace ZPTAds
