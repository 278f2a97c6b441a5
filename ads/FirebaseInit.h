// Remote configuration: once the connectivity gate first sees a network, checks the app-services
// SDK, registers defaults, fetches and activates the remote values, and publishes the ad
// interval, the idle interval and review mode in the world's RemoteSettings, raising its
// OnFirebaseReady (also after the fallback that every failure past the dependency check ends in).
//
// Threads: the dependency check continues on a worker thread; what it writes is atomic, and the
// one step it may end in on the main thread's side (the fallback) is posted to the dispatcher.
// Every later step runs on the main thread, so the values the game reads and the ready event are
// written and raised there.
#pragma once

#include <atomic>
#include <thread>

#include "ads/AppServices.h"
#include "ads/RemoteSettings.h"
#include "engine/Component.h"
#include "engine/Delegate.h"

class FirebaseInit : public engine::Component {
  ENGINE_COMPONENT(FirebaseInit, engine::Component)
  ENGINE_INSTANCE(FirstWinsDestroyLater)

 public:
  static constexpr double kCacheExpirationSeconds = 10;

  // The scene's start values of the idle interval and review mode, published into the world's
  // RemoteSettings at creation; the remote values replace them there, not here.
  int interRuntimeInterval = ads::RemoteSettings::kInterRuntimeInterval.defaultValue;
  bool isReviewApp = ads::RemoteSettings::kReviewMode.defaultValue;
  // The status of the last dependency check, -1 before the first.
  std::atomic<int> dependencyStatus{-1};
  std::atomic<bool> isInitializing{false};

  // The record this component fills (its world's); valid from creation.
  ads::RemoteSettings& settings() { return *settings_; }
  bool IsFirebaseReady() const { return settings_ && settings_->IsFirebaseReady(); }
  void InitFirebase();
  void InitializeRemoteConfig();
  void FetchRemoteConfig();
  void SetDefaultValues();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& v) override {
    v("interRuntimeInterval", interRuntimeInterval);
    v("isReviewApp", isReviewApp);
  }

 private:
  ads::AppServices& Services();
  void OnDependencies(ads::DependencyStatus status);  // worker thread
  void OnDefaults(const ads::TaskResult& result);
  void OnFetched(const ads::TaskResult& result);
  void OnActivated(const ads::TaskResult& result);
  // Runs the fallback on the main thread: now when called there, else at the next frame.
  void SetDefaultValuesOnMainThread();

  ads::AppServices* services_ = nullptr;  // set at creation, read by the worker
  ads::RemoteSettings* settings_ = nullptr;  // set at creation; the worker only stores its flag
  std::thread::id mainThread_;
};
