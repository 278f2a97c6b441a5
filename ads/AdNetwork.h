// The ad SDK as the game's ad components use it: banner views, interstitial ads, the native-ad
// loader and native ads with asset registration, and the application-state event. On a phone a
// real SDK sits behind this interface; here the simulated network does (SimulatedAdNetwork).
// Every event and callback is raised on the main thread, at a frame boundary.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

namespace ads {

enum class AdPosition : int32_t { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdSize {
  enum class Kind { Standard, AnchoredAdaptive } kind = Kind::Standard;
  int width = 320, height = 50;  // density-independent pixels
  static AdSize Banner() { return {}; }
  // The anchored adaptive size for the current orientation at `width`.
  static AdSize AnchoredAdaptive(int width);
};

struct AdError {
  std::string message;
  std::string ToString() const { return "Message: " + message; }
};

// The contents of an ad request: keywords and network extras ("collapsible" = "bottom").
struct AdRequest {
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // After Destroy the view raises nothing and shows nothing.
  virtual void Destroy() = 0;
  engine::Event<> OnBannerAdLoaded;
  engine::Event<const AdError&> OnBannerAdLoadFailed;
  engine::Event<> OnAdFullScreenContentOpened;
  engine::Event<> OnAdFullScreenContentClosed;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  engine::Event<> OnAdClicked;
  engine::Event<> OnAdFullScreenContentClosed;
  engine::Event<const AdError&> OnAdFullScreenContentFailed;
};

class NativeAd {
 public:
  virtual ~NativeAd() = default;
  virtual std::string GetHeadlineText() const = 0;
  virtual std::string GetCallToActionText() const = 0;
  virtual std::string GetAdvertiserText() const = 0;
  virtual const engine::Sprite* GetIconTexture() const = 0;  // may be null
  virtual const engine::Sprite* GetAdChoicesLogoTexture() const = 0;
  // Registration of the scene object that shows an asset, for impressions and clicks; false
  // with `error` set when the SDK refuses it.
  virtual bool RegisterHeadlineTextGameObject(engine::GameObject* object, std::string* error) = 0;
  virtual bool RegisterCallToActionTextGameObject(engine::GameObject* object, std::string* error) = 0;
  virtual bool RegisterAdvertiserTextGameObject(engine::GameObject* object, std::string* error) = 0;
  virtual bool RegisterIconImageGameObject(engine::GameObject* object, std::string* error) = 0;
  virtual bool RegisterAdChoicesLogoGameObject(engine::GameObject* object, std::string* error) = 0;
  virtual void Destroy() = 0;
  virtual bool IsDestroyed() const = 0;
};

class AdLoader {
 public:
  virtual ~AdLoader() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  engine::Event<const std::shared_ptr<NativeAd>&> OnNativeAdLoaded;
  engine::Event<const AdError&> OnAdFailedToLoad;
};

enum class AppState { Background, Foreground };

class AdNetwork {
 public:
  using InterstitialLoaded = std::function<void(std::shared_ptr<InterstitialAd> ad, const AdError* error)>;
  virtual ~AdNetwork() = default;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  // The safe-area width of the device in density-independent pixels.
  virtual int SafeAreaWidth() const = 0;
  // `done` runs once with the ad, or with null and the error.
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request, InterstitialLoaded done) = 0;
  virtual std::shared_ptr<AdLoader> CreateNativeAdLoader(const std::string& adUnitId) = 0;
  // The application moved to the foreground or the background.
  engine::Event<AppState> AppStateChanged;
};

}  // namespace ads
