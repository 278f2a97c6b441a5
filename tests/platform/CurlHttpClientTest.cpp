// The libcurl backend against a loopback server: answers arrive only inside Poll, a cancelled
// transfer never answers, an answer may start the next request, and local files are read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ads/LoopbackServer.h"
#include "platform/CurlHttpClient.h"
#include "platform/OsReachability.h"

namespace {

// Polls until `done` holds or five seconds pass.
template <class F>
void PollUntil(platform::CurlHttpClient& http, F done) {
  // The steady clock keeps the limit right when the system time is changed. Running out of time is
  // not reported here, so the caller's checks after the call have to show it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < until) http.Poll(0.02);
}

TEST(CurlHttpClient, AnswersOnlyInsidePollAndNeverAfterCancel) {
  LoopbackServer server;
  platform::CurlHttpClient http;
  int answers = 0;
  std::string body;
  engine::HttpRequest request;
  request.url = server.Url("/config");
  auto id = http.Get(request, [&](const engine::HttpResponse& r) {
    ++answers;
    body = r.body;
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
  });
  EXPECT_EQ(answers, 0) << "never inside Get";
  EXPECT_TRUE(http.Pending(id));
  int cancelled = 0;
  auto other = http.Get(request, [&](const engine::HttpResponse&) { ++cancelled; });
  // Cancelled before the first Poll; the transfer stops being pending at once, with no Poll needed
  // in between.
  http.Cancel(other);
  EXPECT_FALSE(http.Pending(other));
  PollUntil(http, [&] { return answers > 0; });
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(body, server.config);
  // Further polls give a late answer to the cancelled request the chance to show itself.
  for (int i = 0; i < 10; ++i) http.Poll(0.01);
  EXPECT_EQ(cancelled, 0);
}

TEST(CurlHttpClient, AnAnswerMayStartTheNextRequest) {
  LoopbackServer server;
  platform::CurlHttpClient http;
  engine::HttpRequest request;
  request.url = server.Url("/status500");
  // Written by the inner callback, which runs in a later Poll when the outer one has long
  // returned, so it has to live out here. Zero means no answer yet.
  long second = 0;
  http.Get(request, [&](const engine::HttpResponse& r) {
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "HTTP status 500 from " + server.Url("/status500"));
    // An error status is still a finished exchange: completed is true while ok is false.
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.body, "{}") << "an error status keeps the server's body";
    engine::HttpRequest next;
    next.url = server.Url("/config");
    http.Get(next, [&](const engine::HttpResponse& r2) { second = r2.status; });
  });
  PollUntil(http, [&] { return second != 0; });
  EXPECT_EQ(second, 200);
}

TEST(CurlHttpClient, ReadsLocalFilesAndNamesAMissingOne) {
  namespace fs = std::filesystem;
  fs::path file = fs::temp_directory_path() / ("tapfield-curl-" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"a": 1})";
  platform::CurlHttpClient http;
  engine::HttpResponse got, missing;
  engine::HttpRequest request;
  request.url = "file://" + file.string();
  http.Get(request, [&](const engine::HttpResponse& r) { got = r; });
  // The same request object is changed while the first transfer is under way; that transfer must
  // still read the file it was given.
  request.url = "file://" + file.string() + ".absent";
  http.Get(request, [&](const engine::HttpResponse& r) { missing = r; });
  PollUntil(http, [&] { return got.ok && !missing.error.empty(); });
  EXPECT_EQ(got.body, R"({"a": 1})");
  EXPECT_FALSE(missing.ok);
  // The request still holds the absent file's address, the last one set.
  EXPECT_NE(missing.error.find(request.url), std::string::npos) << missing.error;
  fs::remove(file);
}

TEST(OsReachability, StartsWithTheInterfacesStateAndStopsAtOnce) {
  // An hour between looks: a destructor that waited the watcher out would hang the suite.
  platform::OsReachability reachability(3600);
  // Compared with a fresh look at the interfaces, not with true, so the test also holds on a
  // machine without a network.
  EXPECT_EQ(reachability.IsReachable(), platform::OsReachability::InterfacesUp());
}

}  // namespace
