// HttpClient on the browser's fetch (emscripten_fetch): the browser moves the transfers on by
// itself, and their results are handed to the game inside Poll, on the frame, as on the desktop.
// file:// URLs read the page's packed files (FileHttpClient).
#pragma once

#include <memory>
#include <vector>

#include "engine/HttpClient.h"

struct emscripten_fetch_t;

namespace platform::web {

class FetchHttpClient : public engine::HttpClient {
 public:
  FetchHttpClient() = default;
  ~FetchHttpClient() override;  // drops every transfer; no `done` runs
  FetchHttpClient(const FetchHttpClient&) = delete;
  FetchHttpClient& operator=(const FetchHttpClient&) = delete;

  Id Get(const engine::HttpRequest& request, Done done) override;
  void Cancel(Id id) override;
  // Never waits: one thread, and the browser's network answers only between frames.
  void Poll(double waitSeconds = 0) override;
  bool Pending(Id id) const override;

  struct Transfer {
    Id id = 0;
    engine::HttpRequest request;
    Done done;
    emscripten_fetch_t* fetch = nullptr;
    bool finished = false, cancelled = false;
    engine::HttpResponse response;
  };

 private:
  std::vector<std::unique_ptr<Transfer>> transfers_;
  engine::FileHttpClient files_;
  std::vector<Id> fileIds_;
  Id next_ = 1;
};

}  // namespace platform::web
