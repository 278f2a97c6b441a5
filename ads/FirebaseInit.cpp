// Remote configuration.
#include "ads/FirebaseInit.h"

#include <limits>
#include <string>

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/InternetChecker.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace {
// Runs a chain of asynchronous steps that ends with the ad settings filled and marked ready. The
// network event starts the dependency check, whose worker continuation sets the SDK switches and
// registers the defaults; main-thread continuations then fetch, activate and read the values.
// Awake must come first, since it stores the services, the settings and the thread id that the
// later steps use.
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void FirebaseInit::Awake() {
  if (Instance(world()) != this) return;  // a later copy: the world destroys its object
  // Kept so that SetDefaultValuesOnMainThread can tell whether it was called on the worker.
  mainThread_ = std::this_thread::get_id();
  services_ = &ads::AdServices::Of(world()).appServices();
  settings_ = &ads::RemoteSettings::Of(world());
  settings_->interRuntimeInterval = interRuntimeInterval;
  settings_->isReviewApp = isReviewApp;
  // Only a root object is kept across scene loads; one with a parent is left as it is.
  if (!transform()->parent()) world().DontDestroyOnLoad(gameObject());
}

void FirebaseInit::Start() {
  if (Instance(world()) != this) return;
  // Without a gate nothing is subscribed, and the chain starts only if other code calls
  // InitFirebase.
  if (InternetChecker* gate = InternetChecker::Instance(world()))
    Listen(gate->OnHasInternet, engine::Bind(this, &FirebaseInit::InitFirebase));
}

// A later copy left Awake before services_ was set, so the null test lets it go without waiting.
void FirebaseInit::OnDestroy() {
  // A continuation still running on its worker would write into this component.
  if (services_) services_->WaitForWorkers();
}

ads::AppServices& FirebaseInit::Services() { return *services_; }

void FirebaseInit::InitFirebase() {
  if (!settings_ || isInitializing.load()) return;  // a later copy configures nothing
  isInitializing.store(true);
  // Captures plain `this`, where the later steps hold a Ref: OnDestroy blocks until the worker's
  // continuation has returned, so the component outlives it.
  Services().CheckAndFixDependencies([this](ads::DependencyStatus status) { OnDependencies(status); });
}

void FirebaseInit::OnDependencies(ads::DependencyStatus status) {
  dependencyStatus.store(static_cast<int>(status));
  if (status != ads::DependencyStatus::Available) {
    engine::Log::Info(std::string("[Firebase] Could not resolve dependencies: ") + ads::DependencyStatusName(status));
    settings_->isFirebaseReady.store(false);
    isInitializing.store(false);
    return;
  }
  std::string error;
  bool exists = false;
  // Reads `error` by reference, so it reports the text of whichever call failed last. Clearing
  // isInitializing lets a later InitFirebase try again.
  auto fail = [&] {
    engine::Log::Info("[Firebase] Firebase initialization error: " + error);
    settings_->isFirebaseReady.store(false);
    isInitializing.store(false);
  };
  if (!Services().DefaultAppExists(exists, &error)) return fail();
  if (!exists) {
    engine::Log::Info("[Firebase] Could not create Firebase App.");
    settings_->isFirebaseReady.store(false);
    return;
  }
  engine::Log::Info("[Firebase] Firebase dependencies are available.");
  if (!Services().SetAnalyticsCollectionEnabled(true, &error)) return fail();
  if (!Services().SetCrashCollection(true, true, &error)) return fail();
  // This only starts the chain. The flag cleared next means that the check is over, not that
  // values have arrived.
  InitializeRemoteConfig();
  isInitializing.store(false);
}

void FirebaseInit::InitializeRemoteConfig() {
  ads::ConfigDefaults defaults = ads::RemoteSettings::Defaults();
  std::string error;
  // The continuation comes at a later frame, when the component may be gone, hence the test of
  // self.get().
  engine::Ref<FirebaseInit> self(this);
  bool started = Services().SetDefaults(
      defaults,
      [self](const ads::TaskResult& r) {
        if (FirebaseInit* f = self.get()) f->OnDefaults(r);
      },
      &error);
  // A refused start brings no continuation, so the fallback has to run here or the settings would
  // not be marked ready.
  if (!started) {
    engine::Log::Warning("[Firebase] Remote Config initialization error: " + error);
    SetDefaultValuesOnMainThread();
  }
}

void FirebaseInit::SetDefaultValuesOnMainThread() {
  // On the worker, writing the settings directly would race with the game's reads on the main
  // thread.
  if (std::this_thread::get_id() == mainThread_) {
    SetDefaultValues();
    return;
  }
  engine::Ref<FirebaseInit> self(this);
  world().dispatcher().Post([self] {
    if (FirebaseInit* f = self.get()) f->SetDefaultValues();
  });
}

void FirebaseInit::OnDefaults(const ads::TaskResult& result) {
  if (result.faulted) {
    engine::Log::Warning("[Firebase] Remote Config defaults error: " + result.error);
    SetDefaultValues();
    return;
  }
  engine::Log::Info("[Firebase] Remote Config defaults set.");
  FetchRemoteConfig();
}

void FirebaseInit::FetchRemoteConfig() {
  std::string error;
  engine::Ref<FirebaseInit> self(this);
  // With an expiration of 10 seconds, a chain restarted 4 seconds after a fetch reuses its values,
  // while one restarted after 12 fetches again.
  bool started = Services().Fetch(
      kCacheExpirationSeconds,
      [self](const ads::TaskResult& r) {
        if (FirebaseInit* f = self.get()) f->OnFetched(r);
      },
      &error);
  if (!started) {
    engine::Log::Warning("[Firebase] Remote Config fetch error: " + error);
    SetDefaultValues();
  }
}

void FirebaseInit::OnFetched(const ads::TaskResult& result) {
  if (result.faulted) {
    engine::Log::Warning("[Firebase] Remote Config fetch failed: " + result.error);
    SetDefaultValues();
    return;
  }
  std::string error;
  engine::Ref<FirebaseInit> self(this);
  bool started = Services().Activate(
      [self](const ads::TaskResult& r) {
        if (FirebaseInit* f = self.get()) f->OnActivated(r);
      },
      &error);
  // A refused start is passed on as a faulted result, so both kinds of failure share one fallback.
  if (!started) OnActivated(ads::TaskResult{true, error});
}

void FirebaseInit::OnActivated(const ads::TaskResult& result) {
  if (result.faulted) {
    engine::Log::Warning("[Firebase] Remote Config activation failed: " + result.error);
    SetDefaultValues();
    return;
  }
  using Settings = ads::RemoteSettings;
  Settings& settings = *settings_;
  std::string error;
  auto failed = [&] {
    engine::Log::Warning("[Firebase] Error getting Remote Config values: " + error);
    SetDefaultValues();
  };
  // An integer that cannot be read ends in the fallback. One that is read but not accepted keeps
  // the current setting, and the remaining values are still processed.
  int64_t value = 0;
  if (!Services().GetLong(Settings::kAdInterval.key, value, &error)) return failed();
  if (!Settings::kAdInterval.Accepts(value))
    engine::Log::Warning("[Firebase] Invalid adInterval value from Remote Config, using default value: " +
                         std::to_string(settings.adInterval));
  else
    settings.adInterval = static_cast<int>(value);

  bool review = false;
  // Kept apart from `error`, because an unreadable review flag keeps its current value and does
  // not go through failed().
  std::string boolError;
  if (Services().GetBool(Settings::kReviewMode.key, review, &boolError))
    settings.isReviewApp = review;
  else
    engine::Log::Warning(std::string("[Firebase] Invalid isReviewApp value from Remote Config, using default value: ") +
                         TrueFalse(settings.isReviewApp));

  // The ad layer reads the interval from the settings; the line still says when it has no
  // orchestrator to pace.
  if (!AdAssignment::Instance(world())) engine::Log::Warning("[Firebase] AdAssignment.Instance is null");

  if (!Services().GetLong(Settings::kInterRuntimeInterval.key, value, &error)) return failed();
  if (!Settings::kInterRuntimeInterval.Accepts(value))
    engine::Log::Warning("[Firebase] Invalid interRuntimeInterval value from Remote Config, using default value: " +
                         std::to_string(settings.interRuntimeInterval));
  else
    settings.interRuntimeInterval = static_cast<int>(value);

  engine::Log::Info("[Firebase] Remote Config activated - Ad interval: " + std::to_string(settings.adInterval) +
                    ", Is review app: " + TrueFalse(settings.isReviewApp));
  // Must stay last: whoever reacts to readiness then finds the new values already stored.
  settings.MarkReady();
}

void FirebaseInit::SetDefaultValues() {
  // Stored before MarkReady for the same reason as in OnActivated. Code waiting for readiness is
  // thus released even when the remote values cannot be had.
  settings_->SetDefaults();
  settings_->MarkReady();
}
