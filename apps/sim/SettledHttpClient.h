// The simulator's HTTP: every transfer under way is finished within the poll that first sees
// it, so a frame's answers never depend on how fast the network or the disk was.
#pragma once

#include <set>

#include "engine/HttpClient.h"

namespace sim {

class SettledHttpClient : public engine::HttpClient {
 public:
  // `inner` is not owned and must outlive this client.
  explicit SettledHttpClient(engine::HttpClient& inner) : inner_(inner) {}

  Id Get(const engine::HttpRequest& request, Done done) override;
  void Cancel(Id id) override;
  // Polls `inner` until no transfer is under way (each ends by its own time-outs at the latest).
  void Poll(double waitSeconds = 0) override;
  bool Pending(Id id) const override { return inner_.Pending(id); }

 private:
  engine::HttpClient& inner_;
  std::set<Id> pending_;
};

}  // namespace sim
