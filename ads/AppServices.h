// The app-services SDK as remote configuration uses it: the dependency check, the analytics and
// crash-collection switches, and remote configuration (defaults, fetch with a cache expiration,
// activate, typed reads). The dependency check continues on a worker thread; every other
// continuation runs on the main thread, at a frame boundary. Starting an operation may fail at
// once: the start then returns false with the error text and no continuation follows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace ads {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther
};
const char* DependencyStatusName(DependencyStatus status);

// How an asynchronous operation ended.
struct TaskResult {
  bool faulted = false;
  std::string error;  // the task's error text, when faulted
};

// A default value of a remote-configuration key.
using ConfigDefault = std::variant<int64_t, bool, double, std::string>;
using ConfigDefaults = std::map<std::string, ConfigDefault>;

class AppServices {
 public:
  using Done = std::function<void(const TaskResult&)>;
  virtual ~AppServices() = default;

  // Any thread. `done` runs on a worker thread, once, with the status.
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Any thread. Whether the default app instance exists; false with `error` set when the lookup
  // itself fails (then `exists` is meaningless).
  virtual bool DefaultAppExists(bool& exists, std::string* error) = 0;
  // Any thread. The analytics and crash-collection switches; false with `error` on failure.
  virtual bool SetAnalyticsCollectionEnabled(bool enabled, std::string* error) = 0;
  virtual bool SetCrashCollection(bool reportUncaughtExceptionsAsFatal, bool enabled, std::string* error) = 0;

  // Any thread. Registers the defaults; `done` runs on the main thread.
  virtual bool SetDefaults(const ConfigDefaults& defaults, Done done, std::string* error) = 0;
  // Main thread. Fetches the values, reusing a fetch less than `cacheExpirationSeconds` old.
  virtual bool Fetch(double cacheExpirationSeconds, Done done, std::string* error) = 0;
  // Main thread. Makes the fetched values the active ones.
  virtual bool Activate(Done done, std::string* error) = 0;

  // Main thread. The active value of `key` (else its default) read as a 64-bit integer or a
  // bool; false with `error` when it does not fit or the key has no value.
  virtual bool GetLong(const std::string& key, int64_t& value, std::string* error) = 0;
  virtual bool GetBool(const std::string& key, bool& value, std::string* error) = 0;

  // Main thread. Blocks until every worker-thread continuation has returned (teardown).
  virtual void WaitForWorkers() {}
};

}  // namespace ads
