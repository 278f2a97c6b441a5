// The simulated ad network: the ad SDK and the mediation package in one, with house ads. It
// loads with a latency, fills or fails per format, keeps a full-screen ad open until it is closed
// (by the player on the desktop; after `showFor` seconds in the simulator), reports a rewarded
// video as earned or skipped, and records every request, display and click. Nothing above the two
// interfaces knows it is simulated. Completions arrive at frame boundaries through Deliveries.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdMediation.h"
#include "ads/AdNetwork.h"
#include "ads/HouseCreative.h"

namespace ads {

class Deliveries;

enum class AdFormat { Banner, Collapse, Interstitial, Rewarded, AppOpen, Native, Image };
constexpr size_t kAdFormatCount = 7;
// "banner", "collapse", "interstitial", "rewarded", "appopen", "native", "image".
const char* AdFormatName(AdFormat format);
bool ParseAdFormat(const std::string& name, AdFormat& format);

class SimulatedAdNetwork : public AdNetwork, public AdMediation {
 public:
  // How the network behaves; the application owns it and may change it at any time: it applies
  // to the next request.
  struct Script {
    std::array<bool, kAdFormatCount> fill{true, true, true, true, true, true, true};
    double latency = 1;  // real seconds from a request to its answer
    double showFor = 3;  // real seconds a full-screen ad stays open; negative: until closed
    bool rewardEarned = true;
    bool failRegistration = false;  // native-ad asset registration fails
    int safeAreaWidth = 360;
  };
  enum class Event { Request, Display, Click };
  struct Record {
    AdFormat format;
    Event event;
    std::string adUnitId;
    double time;  // real seconds of the world
  };

  // Behaves as `script` says (not owned; it must outlive the network).
  SimulatedAdNetwork(Deliveries& deliveries, Script& script);
  ~SimulatedAdNetwork() override;

  Script& script;
  // The art of the native ads: the apps they advertise, in turn (the n-th load gets entry n-1,
  // round and round), their icon when an app has none and the AdChoices mark, read from their
  // owner at each use (not owned; null, or no apps: one generic house app without art).
  void SetHouseArt(const HouseArt* art) { art_ = art; }
  const HouseArt* houseArt() const { return art_; }

  // --- the ad SDK
  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  int SafeAreaWidth() const override { return script.safeAreaWidth; }
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) override;
  std::shared_ptr<AdLoader> CreateNativeAdLoader(const std::string& adUnitId) override;

  // --- the mediation package
  void Initialize(std::function<void()> onInitialized) override;
  bool IsInitialized() const override { return initialized_; }
  bool IsInterstitialAvailable() const override { return initialized_ && interstitialReady_; }
  void ShowInterstitial(std::function<void()> onClosed) override;
  bool IsRewardedVideoAvailable() const override { return initialized_ && rewardedReady_; }
  void ShowRewardedVideo(std::function<void(bool earned)> onComplete) override;
  void ShowAppOpenAd(std::function<void()> onClosed) override;

  // --- what the platform and the player do
  // The application moved to the foreground or the background (raises AppStateChanged).
  void SetAppState(AppState state);
  // The world's pause as the application state: paused is the background.
  void OnApplicationPause(bool paused) { SetAppState(paused ? AppState::Background : AppState::Foreground); }
  // The player taps the shown adaptive banner; false when none is shown.
  bool ClickBanner();
  // The player closes the open full-screen ad (a rewarded video earns when `earned`); false when
  // none is open.
  bool CloseFullScreen(bool earned);
  // The player taps the call to action of the open full-screen ad: a click is recorded (and an
  // image interstitial raises its clicked event); the ad stays open. False when none is open.
  bool ClickFullScreen();
  bool FullScreenOpen() const { return !open_.empty(); }

  // --- what the screen shows (the house ads draw from these)
  // Whether a loaded, visible banner view of `format` (Banner or Collapse) is shown.
  bool BannerShown(AdFormat format) const;
  // The full-screen ad on top: its format and when it opened (the world's real seconds); false
  // when none is open.
  bool TopFullScreen(AdFormat* format, double* openedAt) const;
  double Now() const;

  // --- records
  int Requests(AdFormat f) const { return requests_[static_cast<size_t>(f)]; }
  int Displays(AdFormat f) const { return displays_[static_cast<size_t>(f)]; }
  int Clicks(AdFormat f) const { return clicks_[static_cast<size_t>(f)]; }
  const std::vector<Record>& records() const { return records_; }

 private:
  class SimBanner;
  class SimInterstitial;
  class SimLoader;
  class SimNative;
  struct OpenAd {
    uint64_t id;
    AdFormat format;
    std::function<void(bool earned)> close;
    double opened = 0;
    std::function<void()> click;  // what a click on it raises, if anything
    std::string unit;
  };

  bool Fills(AdFormat f) const { return script.fill[static_cast<size_t>(f)]; }
  void Request(AdFormat f, const std::string& unit);
  void Display(AdFormat f, const std::string& unit);
  void Click(AdFormat f, const std::string& unit);
  // Opens a full-screen ad; `close` runs once when it closes, `click` on every click.
  void Open(AdFormat f, std::string unit, std::function<void(bool earned)> close, std::function<void()> click = {});
  void Close(uint64_t id, bool earned);
  void LoadMediation(AdFormat f);

  Deliveries& deliveries_;
  const HouseArt* art_ = nullptr;
  std::shared_ptr<bool> alive_;  // deliveries queued by this network check it
  bool initialized_ = false;
  bool interstitialReady_ = false, rewardedReady_ = false, appOpenReady_ = false;
  std::array<int, kAdFormatCount> requests_{}, displays_{}, clicks_{};
  std::vector<Record> records_;
  std::vector<OpenAd> open_;
  uint64_t nextOpen_ = 1;
  std::vector<std::weak_ptr<SimBanner>> banners_;
};

}  // namespace ads
