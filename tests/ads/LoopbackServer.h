// A loopback HTTP server for tests, on a free port, serving fixed routes from its own thread.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class LoopbackServer {
 public:
  LoopbackServer() {
    server.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(config, "application/json");
    });
    server.Get("/status500", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("{}", "application/json");
    });
    server.Get("/notjson", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>maintenance</html>", "text/html"); });
    server.Get("/array", [](const httplib::Request&, httplib::Response& res) { res.set_content("[1, 2, 3]", "application/json"); });
    // Well-formed JSON with 71680 bytes of padding, so its size is the only unusual thing about
    // it.
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"pad\": \"" + std::string(70 * 1024, 'x') + "\"}", "application/json");
    });
    // Looks at the stop flag every 10 ms for at most 500 rounds, about 5 s, so a waiting request
    // does not hold up the destructor for long.
    server.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      // Never answers in time: holds the connection until the test ends it.
      for (int i = 0; i < 500 && !stopping.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("{}", "application/json");
    });
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    // Binding here, before the thread starts, makes the port known by the time the constructor
    // returns, and Url depends on it.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // The flag goes first so that a waiting /silent handler can finish; stop then ends the
    // listening call, and join waits for it. Destroying a thread that is still joinable would end
    // the program.
    stopping.store(true);
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  // The body of /config; set before the first request.
  std::string config = R"({"bop_tapper_ad_interval": 30, "bop_tapper_is_review_mode": false, "bop_tapper_inter_runtime_interval": 45})";
  httplib::Server server;
  int port = 0;
  // Atomic because the destructor sets it while a handler reads it on another thread.
  std::atomic<bool> stopping{false};
  std::thread thread;
};
