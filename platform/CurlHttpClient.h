// HTTP(S) and file:// GETs through libcurl's multi interface, polled once a frame: starting a
// transfer and polling never block (unless Poll is asked to wait), redirects stay on http(s),
// peers are verified, and every transfer has connect and total time-outs and a body limit.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/HttpClient.h"

namespace platform {

class CurlHttpClient : public engine::HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  Id Get(const engine::HttpRequest& request, Done done) override;
  void Cancel(Id id) override;
  void Poll(double waitSeconds = 0) override;
  bool Pending(Id id) const override;

 private:
  struct Transfer;
  void* multi_;  // CURLM*, kept out of this header
  std::map<Id, std::unique_ptr<Transfer>> transfers_;
  Id next_ = 1;
};

}  // namespace platform
