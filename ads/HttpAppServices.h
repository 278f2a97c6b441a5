// The app-services SDK over plain HTTP: remote configuration is one JSON object of keys and
// values fetched from a URL (http://, https://, or the bundled file:// document). The dependency
// check answers on a worker thread, as a phone SDK does; every other step answers on the main
// thread through Deliveries. A script injects failures and latency for tests and the simulator.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AppServices.h"

namespace engine {
class HttpClient;
}

namespace ads {

class Deliveries;

class HttpAppServices : public AppServices {
 public:
  // Where a scripted failure strikes. "...Start" makes starting the operation fail at once.
  enum class Fail : int { None, Deps, App, AppError, Collections, DefaultsStart, Defaults, FetchStart, Fetch, Activate };
  // Every failure by its name, in the order a script lists them; `scripted`: one the simulator's
  // script may name (the others are for tests of a single step).
  struct FailName {
    Fail fail;
    const char* name;
    bool scripted;
  };
  static constexpr FailName kFailNames[] = {
      {Fail::Deps, "deps", true},
      {Fail::App, "app", true},
      {Fail::AppError, "app-error", false},
      {Fail::Collections, "collections", false},
      {Fail::DefaultsStart, "defaults-start", false},
      {Fail::Defaults, "defaults", true},
      {Fail::FetchStart, "fetch-start", false},
      {Fail::Fetch, "fetch", true},
      {Fail::Activate, "activate", true},
      {Fail::None, "none", true},
  };

  // How the service behaves for tests and the simulator; the application owns it and may change
  // it at any time: each step reads it as it starts. A copy takes the values of the moment.
  struct Script {
    std::atomic<Fail> fail{Fail::None};  // read by the dependency check's worker too
    std::atomic<double> latency{0};      // real seconds each step takes before it answers
    // Keys replaced in every fetched document before it is stored (main thread only).
    nlohmann::json overrides = nlohmann::json::object();
    double timeoutSeconds = 10;  // real seconds for a whole fetch (connecting: at most 5 of them)

    Script() = default;
    Script(const Script& o)
        : fail(o.fail.load()), latency(o.latency.load()), overrides(o.overrides), timeoutSeconds(o.timeoutSeconds) {}
  };

  // Fetches from `url`, behaving as `script` says (not owned; it must outlive the service).
  HttpAppServices(Deliveries& deliveries, engine::HttpClient& http, std::string url, Script& script);
  ~HttpAppServices() override;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  bool DefaultAppExists(bool& exists, std::string* error) override;
  bool SetAnalyticsCollectionEnabled(bool enabled, std::string* error) override;
  bool SetCrashCollection(bool reportFatal, bool enabled, std::string* error) override;
  bool SetDefaults(const ConfigDefaults& defaults, Done done, std::string* error) override;
  bool Fetch(double cacheExpirationSeconds, Done done, std::string* error) override;
  bool Activate(Done done, std::string* error) override;
  bool GetLong(const std::string& key, int64_t& value, std::string* error) override;
  bool GetBool(const std::string& key, bool& value, std::string* error) override;

  void WaitForWorkers() override;

  Script& script;
  std::string url;  // main thread only

  // --- state, for dumps and tests (main thread)
  bool analyticsEnabled() const { return analytics_.load(); }
  bool crashCollectionEnabled() const { return crash_.load(); }
  const nlohmann::json& activeValues() const { return active_; }
  int fetchCount() const { return fetches_; }  // HTTP transfers started

  // Parses a fetched body: a JSON object, else false with the reason.
  static bool ParseDocument(const std::string& body, const std::string& url, nlohmann::json& out, std::string* error);

 private:
  const nlohmann::json* Lookup(const std::string& key, std::string* error);

  Deliveries& deliveries_;
  engine::HttpClient& http_;
  std::shared_ptr<bool> alive_;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  std::atomic<bool> analytics_{false}, crash_{false};
  nlohmann::json defaults_ = nlohmann::json::object();
  nlohmann::json fetched_;  // null until a fetch succeeded
  nlohmann::json active_ = nlohmann::json::object();
  double lastFetch_ = -1;  // real time of the last successful fetch
  int fetches_ = 0;
};

}  // namespace ads
