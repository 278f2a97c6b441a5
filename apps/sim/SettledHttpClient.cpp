// Transfers settled within one poll.
#include "apps/sim/SettledHttpClient.h"

#include <memory>

namespace sim {

namespace {
// How long one wait for network activity lasts before the transfers are looked at again.
constexpr double kWaitSlice = 0.02;
}  // namespace

engine::HttpClient::Id SettledHttpClient::Get(const engine::HttpRequest& request, Done done) {
  // The id is known only once Get returns; the answer comes in a later Poll, never inside Get.
  auto id = std::make_shared<Id>(0);
  *id = inner_.Get(request, [this, id, done = std::move(done)](const engine::HttpResponse& r) {
    pending_.erase(*id);
    if (done) done(r);
  });
  pending_.insert(*id);
  return *id;
}

void SettledHttpClient::Cancel(Id id) {
  pending_.erase(id);
  inner_.Cancel(id);
}

void SettledHttpClient::Poll(double waitSeconds) {
  inner_.Poll(waitSeconds);
  while (!pending_.empty()) inner_.Poll(kWaitSlice);
}

}  // namespace sim
