// The game with its screens, for tests: a scripted ad layer, the canvas window and its views,
// and presses of named buttons through the UI hit test.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdServices.h"
#include "ads/HttpAppServices.h"
#include "ads/RemoteSettings.h"
#include "engine/GameObject.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "game/ZPTAds.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTGameController.h"
#include "kav/KAVView.h"

// Records the game's ad calls; rewarded videos succeed or fail as told, at once.
class ScriptedAds : public ZPTAds::Backend {
 public:
  bool rewardSucceeds = true;
  std::vector<std::string> calls;

  void ShowBanner() override {
    calls.push_back("ShowBanner");
    if (onBanner) onBanner();
  }
  std::function<void()> onBanner;  // runs inside the banner request
  void ShowRewardedVideo(ZPTAds::Action onComplete, ZPTAds::Action onFail, const char* where) override {
    calls.push_back(std::string("ShowRewardedVideo ") + where);
    if (rewardSucceeds) {
      if (onComplete) onComplete();
    } else if (onFail) {
      onFail();
    }
  }
  void ShowLoadingInterstitialAds(ZPTAds::Action onComplete) override {
    calls.push_back("ShowLoadingInterstitialAds");
    if (onComplete) onComplete();
  }
  void ShowLoadingInterstitialImageAds(ZPTAds::Action onComplete) override {
    calls.push_back("ShowLoadingInterstitialImageAds");
    if (onComplete) onComplete();
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (auto& c : calls) n += c == call;
    return n;
  }
};

class ScreensFixture : public GameFixture {
 protected:
  void SetUp() override {
    services.Set<ZPTAds::Backend>(&ads);
    // The scene's remote configuration never ends by itself (its dependency check fails): a
    // test ends it with RemoteReady.
    remoteScript_.fail = ads::HttpAppServices::Fail::Deps;
    ads::AdConfig config;
    config.remoteScript = &remoteScript_;
    services.Own(std::make_shared<ads::AdConfig>(config));
    GameFixture::SetUp();
  }

  ads::RemoteSettings& remote() { return ads::RemoteSettings::Of(world()); }
  // The remote configuration ends with review mode as given.
  void RemoteReady(bool review) {
    remote().isReviewApp = review;
    remote().MarkReady();
  }

  ZPTGameController& game() { return *ZPTGameController::Instance(world()); }
  ZPTCanvasWindow& window() { return *game().window; }
  // The loading screen's 5 s, and the HUD open.
  void PastLoading() { Seconds(5.05); }
  // Names of the views in the window's history, bottom first.
  std::vector<std::string> Screens() {
    std::vector<std::string> out;
    for (auto& v : window()._history)
      if (v) out.push_back(v->gameObject()->name);
    return out;
  }
  template <class T>
  T* Top() {
    return KAVView::AsView<T>(window().LastView());
  }
  // The first active object of that name under the window, in hierarchy order.
  engine::GameObject* Named(const std::string& name, int nth = 0) {
    for (engine::GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy() && go->transform()->IsChildOf(window().transform()) && nth-- == 0)
        return go;
    return nullptr;
  }
  std::string TextOf(const std::string& name, int nth = 0) {
    engine::GameObject* go = Named(name, nth);
    auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no active label " + name + ">";
  }
  // A press and release at the centre of the named button, through the UI hit test, then one
  // more frame so that layouts settle.
  void Press(const std::string& name, int nth = 0) {
    engine::GameObject* go = Named(name, nth);
    ASSERT_NE(go, nullptr) << "no active " << name;
    engine::Rect r = go->rectTransform()->worldRect();
    TapAt(r.x + r.width / 2, r.y + r.height / 2);
    Frames(1);
  }

  ScriptedAds ads;
  ads::HttpAppServices::Script remoteScript_;
};
