// A world with the ad layer built in code: the orchestration, the remote configuration, the
// connectivity gate, banners, the image interstitial, the native-ad pool and the emulator
// detector, on the simulated ad network. Frames run at 60 fps; the wall clock moves with them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/DeviceChecker.h"
#include "ads/FirebaseInit.h"
#include "ads/HttpAppServices.h"
#include "ads/IdleHolds.h"
#include "ads/InternetChecker.h"
#include "ads/KAVAdaptiveBanner.h"
#include "ads/KAVCollapseBanner.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/KAVLoadingAdsView.h"
#include "ads/KAVNativeAdManager.h"
#include "ads/RemoteSettings.h"
#include "ads/RegisterAds.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/Clock.h"
#include "engine/DeviceProperties.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Reachability.h"
#include "engine/World.h"

#ifndef TAPFIELD_CONTENT_DIR
// Used when the build does not define it; the path is then relative to the directory the tests are
// started from.
#define TAPFIELD_CONTENT_DIR "content"
#endif

// What a test may choose before the world exists. The http and device pointers are not owned and
// must outlive the world; left null, no such service is set.
struct AdsWorldOptions {
  bool online = true;
  bool withRemote = true;   // the connectivity gate and remote configuration
  // The constructor overwrites this config's deterministic flag and both script pointers, so
  // scripts go into network and remote below.
  ads::AdConfig config;
  ads::SimulatedAdNetwork::Script network;
  ads::HttpAppServices::Script remote;
  engine::HttpClient* http = nullptr;
  engine::DeviceProperties* device = nullptr;
};

class AdsWorld {
 public:
  static constexpr double kFrame = 1.0 / 60;
  // 2026-06-01 12:00:00 UTC, local time = UTC.
  static engine::Clock::TimePoint Start() { return engine::Clock::TimePoint{std::chrono::seconds(1780315200)}; }

  // The simulated clock becomes the current one in the initializer list, before the world and its
  // components exist, so that none of them reads the real time.
  explicit AdsWorld(AdsWorldOptions o = {})
      : clock(Start(), 0),
        previousClock(engine::Clock::SetCurrent(&clock)),
        networkScript(o.network),
        remoteScript(o.remote) {
    // Registration comes before Build() adds the components. It runs for each world a test makes,
    // so it has to bear being repeated.
    ads::RegisterAdComponents();
    o.config.deterministic = true;
    net.reachable = o.online;
    engine::WorldConfig wc;
    wc.prefs = &prefs;
    wc.contentDir = TAPFIELD_CONTENT_DIR;
    wc.reachability = &net;
    // These point at the members, not at the scripts in o, which is gone when the constructor
    // returns. Both must be set before the config is copied into the services below.
    o.config.networkScript = &networkScript;
    o.config.remoteScript = &remoteScript;
    wc.services.Own(std::make_shared<ads::AdConfig>(o.config));
    if (o.http) wc.services.Set<engine::HttpClient>(o.http);
    if (o.device) wc.services.Set<engine::DeviceProperties>(o.device);
    world = std::make_unique<engine::World>(wc);
    Build(o.withRemote);
  }
  ~AdsWorld() {
    // The world goes first, while the simulated clock is still current, so that its teardown does
    // not read another one. The earlier clock is then put back before this object's own is
    // destroyed.
    world.reset();
    engine::Clock::SetCurrent(previousClock);
  }

  // Runs before the first frame, so the components find their references to each other in place
  // when they start.
  void Build(bool withRemote) {
    engine::World& w = *world;
    if (withRemote) {
      engine::GameObject* fb = w.CreateGameObject("FirebaseInit");
      firebase = fb->AddComponent<FirebaseInit>();
      engine::GameObject* gateObject = w.CreateGameObject("InternetChecker");
      panel = w.CreateGameObject("InternetErrorPanel", gateObject->transform());
      gate = gateObject->AddComponent<InternetChecker>();
      gate->InternetErrorPanel = panel;
    }
    engine::GameObject* adsObject = w.CreateGameObject("Ads");
    overlay = w.CreateGameObject("obj_LoadingAds", adsObject->transform());
    overlay->SetActive(false);
    checker = adsObject->AddComponent<DeviceChecker>();
    assignment = adsObject->AddComponent<AdAssignment>();
    assignment->deviceChecker = checker;
    assignment->obj_LoadingAds = overlay;
    engine::GameObject* mobile = w.CreateGameObject("GoogleMobileAds");
    holder = mobile->AddComponent<KAVGoogleMobileAds>();
    banner = mobile->AddComponent<KAVAdaptiveBanner>();
    collapse = mobile->AddComponent<KAVCollapseBanner>();
    image = mobile->AddComponent<KAVInterstitialImage>();
    native = mobile->AddComponent<KAVNativeAdManager>();
    holder->adaptiveBanner = banner;
    holder->adsInterImage = image;
    holder->native = native;
  }

  // Runs frames until `seconds` more of game time have passed.
  void Run(double seconds) {
    // A run ends on a whole frame, rounded up: 1.05 s is 63 frames. The 1e-9 in the loop absorbs
    // the error of adding up 1/60, which could otherwise cost an extra frame.
    double target = world->time().time + seconds;
    while (world->time().time + 1e-9 < target) Frame();
  }
  void Frame() {
    // The clock moves after the frame, so code inside it reads the wall time from before the step.
    // Advancing the clock alone leaves the game time where it is.
    world->RunFrame(kFrame);
    clock.Advance(kFrame);
  }

  ads::AdServices& services() { return ads::AdServices::Of(*world); }
  ads::SimulatedAdNetwork& network() { return Backend<ads::SimulatedAdNetwork>(); }
  ads::HttpAppServices& remote() { return Backend<ads::HttpAppServices>(); }
  // The backend the ad layer made for the world, as it joined the world's services.
  template <class T>
  T& Backend() {
    // Called for its effect: the backend is in the world's services once the ad layer has been
    // asked for.
    services();
    return *world->services().Get<T>();
  }
  ads::RemoteSettings& settings() { return ads::RemoteSettings::Of(*world); }
  // As if remote configuration had ended with that ad interval (no ready event is raised).
  void Pace(int adInterval) {
    // The interval is written before the flag, so whoever sees the flag set also sees the
    // interval. An interval of 0 makes an ad due at once.
    settings().adInterval = adInterval;
    settings().isFirebaseReady.store(true);
  }
  // What holds the idle countdown off.
  ads::IdleHolds& holds() { return ads::IdleHolds::Of(*world); }
  int Requests(ads::AdFormat f) { return network().Requests(f); }
  int Displays(ads::AdFormat f) { return network().Displays(f); }

  engine::CapturingLogSink log;
  engine::ScopedLogSink scopedLog{&log};
  engine::SimulatedClock clock;
  engine::Clock* previousClock;
  ads::SimulatedAdNetwork::Script networkScript;
  ads::HttpAppServices::Script remoteScript;
  engine::MemoryPreferenceStore prefs;
  engine::ScriptedReachability net;
  // Declared after the log, clock, scripts, preferences and network state that it uses, so they
  // are built before it and outlive it.
  std::unique_ptr<engine::World> world;

  // The world owns the objects below; these pointers are valid as long as it lives.
  FirebaseInit* firebase = nullptr;
  InternetChecker* gate = nullptr;
  engine::GameObject* panel = nullptr;
  engine::GameObject* overlay = nullptr;
  DeviceChecker* checker = nullptr;
  AdAssignment* assignment = nullptr;
  KAVGoogleMobileAds* holder = nullptr;
  KAVAdaptiveBanner* banner = nullptr;
  KAVCollapseBanner* collapse = nullptr;
  KAVInterstitialImage* image = nullptr;
  KAVNativeAdManager* native = nullptr;
};
