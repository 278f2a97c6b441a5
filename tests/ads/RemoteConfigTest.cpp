// Remote configuration end to end: the connectivity gate's first network starts the chain, the
// values come over real HTTP from a loopback server, and every failure ends as it should.
#include <gtest/gtest.h>

#include "AdsFixture.h"
#include "LoopbackServer.h"
#include "platform/CurlHttpClient.h"

namespace {

using Fail = ads::HttpAppServices::Fail;

// One world over a real HTTP client, with its ready events counted. The event handler captures
// this, so a run has to stay at the address where it was built. Building it does not advance the
// world: each test does that with Run, and can still set a failure or the network state before
// then.
struct RemoteRun {
  explicit RemoteRun(const std::string& url, bool online = true, std::function<void(AdsWorldOptions&)> tweak = {}) {
    AdsWorldOptions o;
    o.online = online;
    o.http = &http;
    o.config.remoteConfigUrl = url;
    // The answer that never comes has to time out inside the Run(3) of its test, so the limit is
    // kept well below that.
    o.remote.timeoutSeconds = 0.5;
    // The tweak comes last so that it can override every option set above. An empty std::function
    // is skipped, since calling one throws.
    if (tweak) tweak(o);
    w = std::make_unique<AdsWorld>(o);
    // Attached before the first Run, so an event raised during a Run is not missed. It counts
    // instead of setting a flag, so that a second raise shows as 2.
    w->settings().OnFirebaseReady += [this] { ++ready; };
  }
  // Declared before the world, which is given its address: members are destroyed in reverse order,
  // so the client outlives its user.
  platform::CurlHttpClient http;
  std::unique_ptr<AdsWorld> w;
  int ready = 0;
};

const std::string kActivated30 = "[Firebase] Remote Config activated - Ad interval: 30, Is review app: False";

// The server's unchanged document gives 30, false and 45. These differ from the fallback of 60,
// true and 60, and the interval also from the starting 2, so the checks cannot pass on values that
// never came from the server.
TEST(RemoteConfig, ValuesFromTheServerReachTheGameOnce) {
  LoopbackServer server;
  RemoteRun run(server.Url("/config"));
  AdsWorld& w = *run.w;
  EXPECT_EQ(w.assignment->adInterval(), 2) << "before the configuration ends the interval is 2 s";
  w.Run(3);
  EXPECT_EQ(run.ready, 1);
  EXPECT_TRUE(w.firebase->IsFirebaseReady());
  EXPECT_EQ(w.assignment->adInterval(), 30);
  EXPECT_EQ(w.settings().adInterval, 30);
  EXPECT_FALSE(w.settings().isReviewApp);
  EXPECT_EQ(w.settings().interRuntimeInterval, 45);
  EXPECT_EQ(w.log.Count(engine::LogLevel::Info, kActivated30), 1);
  EXPECT_EQ(w.log.Count("[Firebase] Firebase dependencies are available."), 1);
  EXPECT_EQ(w.log.Count("[Firebase] Remote Config defaults set."), 1);
  EXPECT_TRUE(w.remote().analyticsEnabled());
  EXPECT_TRUE(w.remote().crashCollectionEnabled());
  EXPECT_EQ(w.firebase->dependencyStatus.load(), static_cast<int>(ads::DependencyStatus::Available));
  // A long further stretch, in which a repeated chain would raise the event or fetch again.
  w.Run(30);
  EXPECT_EQ(run.ready, 1) << "the chain runs once";
  EXPECT_EQ(w.remote().fetchCount(), 1);
}

// The network is absent, comes, goes and comes back. Only its first arrival may start the chain.
TEST(RemoteConfig, NothingStartsBeforeTheFirstNetworkAndItRunsOnlyOnce) {
  LoopbackServer server;
  RemoteRun run(server.Url("/config"), /*online=*/false);
  AdsWorld& w = *run.w;
  w.Run(5);
  EXPECT_EQ(run.ready, 0);
  EXPECT_EQ(w.remote().fetchCount(), 0);
  EXPECT_FALSE(w.firebase->isInitializing.load());
  w.net.reachable = true;
  w.Run(2);
  EXPECT_EQ(run.ready, 1);
  EXPECT_EQ(w.assignment->adInterval(), 30);
  // A loss and return after the chain has ended. The ready count is checked beside the fetch count
  // because a repeated fetch can be answered from the last one, which would leave the fetch count
  // at 1.
  w.net.reachable = false;
  w.Run(3);
  w.net.reachable = true;
  w.Run(3);
  EXPECT_EQ(run.ready, 1);
  EXPECT_EQ(w.remote().fetchCount(), 1);
}

// Each scripted failure, its line, its level and how the chain ends.
struct FailureCase {
  // Becomes the last part of the test's name, so it must be unique within the list and hold only
  // letters, digits or underscores, as GoogleTest requires.
  const char* name;
  Fail fail;
  engine::LogLevel level;
  const char* line;
  bool readyRaised;  // the fallback applies and the event is raised once
};

class RemoteFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RemoteFailure, EndsAsDescribed) {
  const FailureCase& c = GetParam();
  LoopbackServer server;
  RemoteRun run(server.Url("/config"));
  AdsWorld& w = *run.w;
  // Has to be set before the first Run, in which the chain goes through its steps.
  w.remote().script.fail.store(c.fail);
  w.Run(3);
  // The streamed lambda is evaluated only when the check fails, so the whole log is put together
  // just for a failing case.
  EXPECT_EQ(w.log.Count(c.level, c.line), 1) << "log:\n" << [&] {
    std::string all;
    for (auto& l : w.log.Lines()) all += l.message + "\n";
    return all;
  }();
  EXPECT_EQ(w.log.CountContaining("Remote Config activated"), 0);
  if (c.readyRaised) {
    EXPECT_EQ(run.ready, 1);
    EXPECT_TRUE(w.firebase->IsFirebaseReady());
    // The fallback is told apart from an untouched start by the interval: 60 here, 2 in the other
    // branch.
    EXPECT_EQ(w.assignment->adInterval(), 60);
    EXPECT_EQ(w.settings().interRuntimeInterval, 60);
    EXPECT_TRUE(w.settings().isReviewApp);
  } else {
    EXPECT_EQ(run.ready, 0);
    EXPECT_FALSE(w.firebase->IsFirebaseReady());
    EXPECT_EQ(w.assignment->adInterval(), 2) << "the start value stays";
    EXPECT_TRUE(w.settings().isReviewApp) << "review mode keeps its initial value";
  }
  // Neither ending may change later: no second event after a fallback, and no late one after a
  // failed start.
  w.Run(20);
  EXPECT_EQ(run.ready, c.readyRaised ? 1 : 0);
}

// The cases fall into two groups. The first four fail before Remote Config is reached: they log at
// Info and never become ready. The five from defaultsStart on fail within it: they log a Warning,
// apply the fallback and still raise the event, so that the game can go on.
INSTANTIATE_TEST_SUITE_P(
    EveryBranch, RemoteFailure,
    ::testing::Values(
        FailureCase{"deps", Fail::Deps, engine::LogLevel::Info, "[Firebase] Could not resolve dependencies: UnavailableMissing", false},
        FailureCase{"app", Fail::App, engine::LogLevel::Info, "[Firebase] Could not create Firebase App.", false},
        FailureCase{"appError", Fail::AppError, engine::LogLevel::Info,
                    "[Firebase] Firebase initialization error: the app options could not be read (google-services configuration missing)", false},
        FailureCase{"collections", Fail::Collections, engine::LogLevel::Info,
                    "[Firebase] Firebase initialization error: analytics is not available on this device", false},
        FailureCase{"defaultsStart", Fail::DefaultsStart, engine::LogLevel::Warning,
                    "[Firebase] Remote Config initialization error: the remote-configuration instance is not ready", true},
        FailureCase{"defaults", Fail::Defaults, engine::LogLevel::Warning,
                    "[Firebase] Remote Config defaults error: the defaults could not be stored", true},
        FailureCase{"fetchStart", Fail::FetchStart, engine::LogLevel::Warning,
                    "[Firebase] Remote Config fetch error: a fetch is already in progress", true},
        FailureCase{"fetch", Fail::Fetch, engine::LogLevel::Warning,
                    "[Firebase] Remote Config fetch failed: the fetch was throttled by the server", true},
        FailureCase{"activate", Fail::Activate, engine::LogLevel::Warning,
                    "[Firebase] Remote Config activation failed: the fetched values could not be activated", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteConfig, StartFailuresAfterTheChecksLeaveTheGateNotInitialising) {
  // The three failure branches differ in what they leave: the app lookup keeps the start
  // marked as under way, the others clear it.
  for (Fail f : {Fail::Deps, Fail::AppError, Fail::App}) {
    // A fresh server and world for each failure, so that a mark left set by one cannot be seen by
    // the next.
    LoopbackServer server;
    RemoteRun run(server.Url("/config"));
    run.w->remote().script.fail.store(f);
    run.w->Run(2);
    // The expected value is worked out per failure: true for App, false for Deps and AppError. The
    // streamed number tells which one failed.
    EXPECT_EQ(run.w->firebase->isInitializing.load(), f == Fail::App) << static_cast<int>(f);
  }
}

// Documents the values of which do not all fit.
struct ValueCase {
  const char* name;
  const char* document;
  const char* warning;  // the expected warning
  int adInterval, interRuntimeInterval;
  bool review;
};

class RemoteValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(RemoteValues, ApplyWhatFitsAndRaiseReadyOnce) {
  const ValueCase& c = GetParam();
  LoopbackServer server;
  // The document is replaced before the run is built, so the first fetch already gets it.
  server.config = c.document;
  RemoteRun run(server.Url("/config"));
  AdsWorld& w = *run.w;
  w.Run(3);
  EXPECT_EQ(w.log.Count(engine::LogLevel::Warning, c.warning), 1) << c.warning;
  EXPECT_EQ(run.ready, 1);
  EXPECT_EQ(w.assignment->adInterval(), c.adInterval);
  EXPECT_EQ(w.settings().interRuntimeInterval, c.interRuntimeInterval);
  EXPECT_EQ(w.settings().isReviewApp, c.review);
}

// 4294967326 is 2^32 + 30. Cut to 32 bits it would pass as a valid 30, so the expected 60 shows
// that the range is checked before narrowing. It does fit in 64 bits, which is why it gets the
// invalid-value warning and not the one for a value that is no integer.
INSTANTIATE_TEST_SUITE_P(
    Documents, RemoteValues,
    ::testing::Values(
        ValueCase{"adIntervalZero", R"({"bop_tapper_ad_interval": 0, "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 45})",
                  "[Firebase] Invalid adInterval value from Remote Config, using default value: 60", 60, 45, false},
        ValueCase{"adIntervalNegative", R"({"bop_tapper_ad_interval": -5, "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 45})",
                  "[Firebase] Invalid adInterval value from Remote Config, using default value: 60", 60, 45, false},
        ValueCase{"adIntervalTooLargeFor32Bits",
                  R"({"bop_tapper_ad_interval": 4294967326, "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 45})",
                  "[Firebase] Invalid adInterval value from Remote Config, using default value: 60", 60, 45, false},
        ValueCase{"reviewNotBool", R"({"bop_tapper_ad_interval": 30, "bop_tapper_is_review_mode": "maybe", "bop_tapper_inter_runtime_interval": 45})",
                  "[Firebase] Invalid isReviewApp value from Remote Config, using default value: True", 30, 45, true},
        ValueCase{"adIntervalNotANumber", R"({"bop_tapper_ad_interval": "soon", "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 45})",
                  "[Firebase] Error getting Remote Config values: the value \"soon\" of \"bop_tapper_ad_interval\" is not a 64-bit integer", 60, 60, true},
        ValueCase{"idleIntervalNotANumber", R"({"bop_tapper_ad_interval": 30, "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 4.5})",
                  "[Firebase] Error getting Remote Config values: the value 4.5 of \"bop_tapper_inter_runtime_interval\" is not a 64-bit integer", 60, 60, true},
        ValueCase{"idleIntervalZero", R"({"bop_tapper_ad_interval": 30, "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 0})",
                  "[Firebase] Invalid interRuntimeInterval value from Remote Config, using default value: 60", 30, 60, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent key is no error for the rest of the document: the 20 is applied, while the two other
// values come from the defaults.
TEST(RemoteConfig, MissingKeysFallBackToTheRegisteredDefaults) {
  LoopbackServer server;
  server.config = R"({"bop_tapper_ad_interval": 20})";
  RemoteRun run(server.Url("/config"));
  run.w->Run(3);
  EXPECT_EQ(run.w->assignment->adInterval(), 20);
  EXPECT_TRUE(run.w->settings().isReviewApp) << "the registered default of review mode is on";
  EXPECT_EQ(run.w->settings().interRuntimeInterval, 60);
  EXPECT_EQ(run.ready, 1);
}

// Answers that are no configuration: each is a faulted fetch with a clear text.
struct BadAnswer {
  const char* name;
  const char* path;  // on the loopback server; empty: a port nobody listens on
  const char* textPart;
};

class RemoteBadAnswer : public ::testing::TestWithParam<BadAnswer> {};

// The warning's ending varies, so the log is searched by the line's fixed beginning, and the cause
// and the URL are then looked for in each match.
TEST_P(RemoteBadAnswer, IsAFaultedFetchEndingInTheFallback) {
  const BadAnswer& c = GetParam();
  LoopbackServer server;
  std::string url = *c.path ? server.Url(c.path) : "http://127.0.0.1:1/config";
  RemoteRun run(url);
  AdsWorld& w = *run.w;
  w.Run(3);
  auto lines = w.log.Lines();
  int fetchFailed = 0;
  for (auto& l : lines)
    if (l.level == engine::LogLevel::Warning && l.message.rfind("[Firebase] Remote Config fetch failed: ", 0) == 0) {
      ++fetchFailed;
      EXPECT_NE(l.message.find(c.textPart), std::string::npos) << l.message;
      // The URL expected is the one asked for, also in the case where the server redirects
      // elsewhere.
      EXPECT_NE(l.message.find(url), std::string::npos) << "the text names the URL: " << l.message;
    }
  // Without this count a log with no such warning would pass, as the checks in the loop would
  // never run.
  EXPECT_EQ(fetchFailed, 1);
  EXPECT_EQ(run.ready, 1);
  EXPECT_EQ(w.assignment->adInterval(), 60);
  EXPECT_TRUE(w.settings().isReviewApp);
}

INSTANTIATE_TEST_SUITE_P(Answers, RemoteBadAnswer,
                         ::testing::Values(BadAnswer{"notJson", "/notjson", "is not JSON"},
                                           BadAnswer{"notAnObject", "/array", "is not a JSON object"},
                                           BadAnswer{"tooLarge", "/big", "larger than 65536 bytes"},
                                           BadAnswer{"httpError", "/status500", "HTTP status 500"},
                                           BadAnswer{"neverAnswers", "/silent", "timed out"},
                                           BadAnswer{"redirectToAFile", "/to-file", "failed"},
                                           BadAnswer{"unreachable", "", "cannot reach"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Built by hand because RemoteRun always sets a URL, which would replace the bundled document.
TEST(RemoteConfig, TheBundledDocumentConfiguresTheGameOffline) {
  // No URL given: the settings' bundled file:// document, through the same client.
  platform::CurlHttpClient http;
  AdsWorldOptions o;
  o.http = &http;
  AdsWorld w(o);
  int ready = 0;
  w.settings().OnFirebaseReady += [&] { ++ready; };
  w.Run(3);
  EXPECT_EQ(ready, 1);
  // The bundled interval of 60 equals the fallback, so it proves nothing by itself. Review mode
  // being off, and the activation line, show that the document was really applied.
  EXPECT_FALSE(w.settings().isReviewApp);
  EXPECT_EQ(w.assignment->adInterval(), 60);
  EXPECT_EQ(w.log.Count("[Firebase] Remote Config activated - Ad interval: 60, Is review app: False"), 1);
}

// The first argument of Fetch is the age up to which the last fetch is reused. At 3 s the chain's
// fetch is at most 3 s old and serves again; at 13.1 s it is more than 10 s old and the server is
// asked anew.
TEST(RemoteConfig, AFetchWithinTheCacheExpirationReusesTheLastOne) {
  LoopbackServer server;
  RemoteRun run(server.Url("/config"));
  AdsWorld& w = *run.w;
  w.Run(3);
  ASSERT_EQ(w.remote().fetchCount(), 1);
  // Counts only results without a fault, so a failed fetch cannot pass as a completed one.
  int done = 0;
  std::string error;
  ASSERT_TRUE(w.remote().Fetch(10, [&](const ads::TaskResult& r) { done += !r.faulted; }, &error));
  // Gives the callback time to arrive, yet is short enough that the last fetch stays well within
  // its 10 s.
  w.Run(0.1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(w.remote().fetchCount(), 1) << "reused";
  w.Run(10);
  ASSERT_TRUE(w.remote().Fetch(10, [&](const ads::TaskResult& r) { done += !r.faulted; }, &error));
  w.Run(0.1);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(w.remote().fetchCount(), 2) << "expired, fetched again";
}

TEST(RemoteConfig, ASecondInstanceDestroysItself) {
  LoopbackServer server;
  RemoteRun run(server.Url("/config"));
  AdsWorld& w = *run.w;
  engine::GameObject* second = w.world->CreateGameObject("FirebaseInit2");
  // Added before the first Run, so both instances are there when the world starts to advance.
  second->AddComponent<FirebaseInit>();
  w.Run(3);
  EXPECT_EQ(FirebaseInit::Instance(*w.world), w.firebase);
  // The whole object goes, not just its component. The single ready event below shows that the
  // second instance did not complete a chain of its own.
  EXPECT_EQ(w.world->Find("FirebaseInit2"), nullptr);
  EXPECT_EQ(run.ready, 1);
}

}  // namespace
