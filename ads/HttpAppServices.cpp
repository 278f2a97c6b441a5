// Remote configuration over HTTP, with scripted failures.
#include "ads/HttpAppServices.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "ads/Deliveries.h"
#include "ads/JsonDepth.h"
#include "engine/HttpClient.h"

namespace ads {

using nlohmann::json;

// Runs the remote-configuration steps through the frame-boundary queue after the script's latency.
// A fetch fills fetched_, activation copies that to active_, and typed reads look in active_ first
// and then in defaults_, so fetched values stay invisible until activated. The script's failure is
// read when a step starts: some failures refuse the start and queue nothing, others arrive through
// the continuation. Queued work holds a weak reference to alive_ and does nothing once this object
// is gone.
const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "UnavailableOther";
}

namespace {
TaskResult Faulted(std::string error) { return TaskResult{true, std::move(error)}; }
// A value as an error line shows it: its JSON text, cut short when long.
std::string Shown(const json& v) {
  // A text of 80 bytes is kept whole; one of 81 becomes its first 77 plus the dots, so the result
  // never exceeds 80.
  std::string text = v.dump();
  return text.size() <= 80 ? text : text.substr(0, 77) + "...";
}
}  // namespace

HttpAppServices::HttpAppServices(Deliveries& deliveries, engine::HttpClient& http, std::string u, Script& s)
    : script(s), url(std::move(u)), deliveries_(deliveries), http_(http), alive_(std::make_shared<bool>(true)) {}

// Workers are joined first, while the members still exist. Dropping alive_ then makes items left
// in the queue, which hold a raw this, return before they touch it.
HttpAppServices::~HttpAppServices() {
  WaitForWorkers();
  alive_.reset();
}

void HttpAppServices::WaitForWorkers() {
  std::vector<std::thread> joining;
  {
    // The list is swapped out under the lock and joined outside it, so the mutex is not held while
    // a continuation finishes. A second call finds the list empty and returns at once.
    std::lock_guard lock(workersMutex_);
    joining.swap(workers_);
  }
  for (auto& t : joining)
    if (t.joinable()) t.join();
}

void HttpAppServices::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  // The outcome is fixed here, so changing the script during the latency does not alter a check
  // already under way.
  DependencyStatus status =
      script.fail.load() == Fail::Deps ? DependencyStatus::UnavailableMissing : DependencyStatus::Available;
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.latency.load(), [this, alive, status, done = std::move(done)] {
    if (alive.expired() || !done) return;
#ifdef __EMSCRIPTEN__
    // The browser build has one thread: the continuation runs here, on the frame, as it does
    // in a deterministic run.
    done(status);
    return;
#endif
    // The thread gets its own copies of the callback and status, because the queued item that
    // started it may be destroyed while it still runs.
    std::thread worker([done, status] { done(status); });
    // Deterministic runs wait for the continuation here, so everything it queues is stamped
    // with this frame; elsewhere it runs free and is joined at teardown.
    if (deliveries_.deterministic.load()) {
      worker.join();
    } else {
      std::lock_guard lock(workersMutex_);
      workers_.push_back(std::move(worker));
    }
  });
}

bool HttpAppServices::DefaultAppExists(bool& exists, std::string* error) {
  Fail f = script.fail.load();
  if (f == Fail::AppError) {
    if (error) *error = "the app options could not be read (google-services configuration missing)";
    return false;
  }
  // Written only when the lookup succeeds; on the error path above the caller's variable is left
  // alone.
  exists = f != Fail::App;
  return true;
}

bool HttpAppServices::SetAnalyticsCollectionEnabled(bool enabled, std::string* error) {
  if (script.fail.load() == Fail::Collections) {
    if (error) *error = "analytics is not available on this device";
    return false;
  }
  analytics_.store(enabled);
  return true;
}

bool HttpAppServices::SetCrashCollection(bool, bool enabled, std::string* error) {
  if (script.fail.load() == Fail::Collections) {
    if (error) *error = "crash collection is not available on this device";
    return false;
  }
  crash_.store(enabled);
  return true;
}

bool HttpAppServices::SetDefaults(const ConfigDefaults& defaults, Done done, std::string* error) {
  Fail f = script.fail.load();
  if (f == Fail::DefaultsStart) {
    if (error) *error = "the remote-configuration instance is not ready";
    return false;
  }
  json values = json::object();
  // Each default keeps its own JSON type, so a bool is stored as a boolean and not as a number.
  // The init-capture is there because C++17 lambdas cannot capture a structured binding directly.
  for (auto& [key, value] : defaults) std::visit([&values, &k = key](auto& v) { values[k] = v; }, value);
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.latency.load(), [this, alive, f, values = std::move(values), done = std::move(done)] {
    if (alive.expired()) return;
    if (f == Fail::Defaults) {
      if (done) done(Faulted("the defaults could not be stored"));
      return;
    }
    // Replaces the whole set: a key registered earlier but absent from this call loses its
    // default.
    defaults_ = values;
    if (done) done({});
  });
  return true;
}

bool HttpAppServices::ParseDocument(const std::string& body, const std::string& from, json& out, std::string* error) {
  // Nesting is measured on the raw text, so a body that is too deep is refused before a tree is
  // built from it.
  if (JsonNesting(body) > kMaxJsonNesting) {
    if (error) *error = "the remote configuration from " + from + " nests deeper than " + std::to_string(kMaxJsonNesting) + " levels";
    return false;
  }
  try {
    out = json::parse(body);
  } catch (const json::exception& e) {  // a syntax error, or a number beyond the double range
    if (error) *error = "the remote configuration from " + from + " is not JSON (" + e.what() + ")";
    return false;
  }
  // By now out has been overwritten, even if it holds an array or a number, so callers may use it
  // only after a true return.
  if (!out.is_object()) {
    if (error) *error = "the remote configuration from " + from + " is not a JSON object of keys and values";
    return false;
  }
  return true;
}

bool HttpAppServices::Fetch(double cacheExpirationSeconds, Done done, std::string* error) {
  Fail f = script.fail.load();
  if (f == Fail::FetchStart) {
    if (error) *error = "a fetch is already in progress";
    return false;
  }
  std::weak_ptr<bool> alive = alive_;
  const double delay = script.latency.load();
  // With an expiration of 10 and a fetch stamped at 100, a call at 109 reuses the values and one
  // at 110 requests again. This test precedes the scripted fetch failure, which therefore does not
  // show while the cache is fresh.
  if (!fetched_.is_null() && lastFetch_ >= 0 && deliveries_.Now() - lastFetch_ < cacheExpirationSeconds) {
    deliveries_.After(delay, [alive, done = std::move(done)] {
      if (!alive.expired() && done) done({});
    });
    return true;
  }
  if (f == Fail::Fetch) {
    deliveries_.After(delay, [alive, done = std::move(done)] {
      if (!alive.expired() && done) done(Faulted("the fetch was throttled by the server"));
    });
    return true;
  }
  struct State {
    bool finished = false;
    engine::HttpResponse response;
  };
  // Shared by the HTTP callback and the queued item, so an answer arriving after this object is
  // destroyed still has somewhere to be written.
  auto state = std::make_shared<State>();
  engine::HttpRequest request;
  request.url = url;
  request.totalTimeoutSeconds = script.timeoutSeconds;
  // Connecting gets at most 5 seconds and never more than the whole request: a total of 3 gives 3,
  // a total of 12 gives 5.
  request.connectTimeoutSeconds = std::min(5.0, script.timeoutSeconds);
  ++fetches_;
  http_.Get(request, [state](const engine::HttpResponse& r) {
    state->response = r;
    state->finished = true;
  });
  // Delivered once the latency has passed and the answer is in, whichever comes later. A failed
  // answer or parse returns before fetched_ and lastFetch_ change, so earlier values survive and
  // the failure is not cached.
  deliveries_.After(
      delay,
      [this, alive, state, done = std::move(done)] {
        if (alive.expired()) return;
        const engine::HttpResponse& r = state->response;
        json doc;
        std::string why;
        if (!r.ok) {
          if (done) done(Faulted(r.error));
          return;
        }
        if (!ParseDocument(r.body, url, doc, &why)) {
          if (done) done(Faulted(why));
          return;
        }
        // Overrides replace whole top-level keys before the document is stored. A later change to
        // them shows only after another real request, since a cached fetch skips this step.
        for (auto& [key, value] : script.overrides.items()) doc[key] = value;
        fetched_ = std::move(doc);
        lastFetch_ = deliveries_.Now();
        if (done) done({});
      },
      [state] { return state->finished; });
  return true;
}

bool HttpAppServices::Activate(Done done, std::string*) {
  Fail f = script.fail.load();
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.latency.load(), [this, alive, f, done = std::move(done)] {
    if (alive.expired()) return;
    if (f == Fail::Activate) {
      if (done) done(Faulted("the fetched values could not be activated"));
      return;
    }
    // Without a successful fetch the activation still succeeds and leaves active_ as it was.
    // Copying keeps fetched_ for the cache test in Fetch.
    if (!fetched_.is_null()) active_ = fetched_;
    if (done) done({});
  });
  return true;
}

// The pointer leads into the stored document, so it is valid only until that store is replaced. A
// key that is present with a JSON null still hides its default, and the typed reads then reject
// it.
const json* HttpAppServices::Lookup(const std::string& key, std::string* error) {
  if (auto it = active_.find(key); it != active_.end()) return &*it;
  if (auto it = defaults_.find(key); it != defaults_.end()) return &*it;
  if (error) *error = "the key \"" + key + "\" has no value";
  return nullptr;
}

bool HttpAppServices::GetLong(const std::string& key, int64_t& value, std::string* error) {
  const json* v = Lookup(key, error);
  if (!v) return false;
  if (v->is_number_integer()) {
    // The parser stores non-negative integers as unsigned, so 9223372036854775808 gets this far;
    // converting it unchecked would turn it negative.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      if (error) *error = "the value " + Shown(*v) + " of \"" + key + "\" does not fit a 64-bit integer";
      return false;
    }
    value = v->get<int64_t>();
    return true;
  }
  if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    int64_t parsed;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // The number must span the whole string: "42" is accepted, while "42s", " 42" and an
    // out-of-range number are refused. Parsing into a local leaves value untouched on failure.
    if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) {
      value = parsed;
      return true;
    }
  }
  if (error) *error = "the value " + Shown(*v) + " of \"" + key + "\" is not a 64-bit integer";
  return false;
}

bool HttpAppServices::GetBool(const std::string& key, bool& value, std::string* error) {
  const json* v = Lookup(key, error);
  if (!v) return false;
  if (v->is_boolean()) {
    value = v->get<bool>();
    return true;
  }
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    // Case is folded first, so "TRUE" reads as true; the cast to unsigned char is needed because
    // tolower is undefined for negative values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true" || s == "1") {
      value = true;
      return true;
    }
    if (s == "false" || s == "0") {
      value = false;
      return true;
    }
  }
  // Only the integers 0 and 1 count: 2 and the floating-point 1.0 both end in the error below.
  if (v->is_number_integer() && (v->get<int64_t>() == 0 || v->get<int64_t>() == 1)) {
    value = v->get<int64_t>() == 1;
    return true;
  }
  if (error) *error = "the value " + Shown(*v) + " of \"" + key + "\" is not a boolean";
  return false;
}

}  // namespace ads
