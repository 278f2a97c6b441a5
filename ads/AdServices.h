// The backends of the ad layer for one world, found through the world's services: the ad SDK,
// the mediation package, the app-services SDK, the device properties and the delivery of
// asynchronous completions. What the application does not hand in (AdConfig) is made here: the
// simulated network for both ad interfaces (behaving as the script the application hands in, and
// hearing the application's pause from the world as the SDK's application-state event), and
// remote configuration over the world's HttpClient (else a disk-only client) from the URL of the
// ad settings. Those made here join the world's services (SimulatedAdNetwork, HttpAppServices),
// where what draws or drives them finds them.
#pragma once

#include <memory>
#include <string>

#include "ads/AdSettings.h"
#include "ads/HttpAppServices.h"
#include "ads/SimulatedAdNetwork.h"

namespace engine {
class World;
class DeviceProperties;
class HttpClient;
}  // namespace engine

namespace ads {

class AdNetwork;
class AdMediation;
class AppServices;
class Deliveries;

// What an application may hand in through the world's services; every field is optional, and
// nothing handed in is owned.
struct AdConfig {
  AdNetwork* network = nullptr;          // with `mediation`: a real SDK pair
  AdMediation* mediation = nullptr;
  SimulatedAdNetwork::Script* networkScript = nullptr;  // without a real pair; null: the defaults
  AppServices* appServices = nullptr;
  HttpAppServices::Script* remoteScript = nullptr;  // without `appServices`; null: the defaults
  std::string remoteConfigUrl;           // overrides the settings' URL
  // Wait for outside work (HTTP, the dependency check's worker) at the frame boundary that
  // delivers it, so that runs faster than real time (simulator, tests, benchmarks) see the same
  // frames every time. A game paced at real time sets false and never waits.
  bool deterministic = true;
};

class AdServices {
 public:
  // The services of `world`, made on first use.
  static AdServices& Of(engine::World& world);

  AdNetwork& network() { return *network_; }
  AdMediation& mediation() { return *mediation_; }
  AppServices& appServices() { return *appServices_; }
  Deliveries& deliveries() { return *deliveries_; }
  // Null when the world has no device properties (they cannot be read).
  const engine::DeviceProperties* device() const;
  const AdSettings& settings() const { return settings_; }

  explicit AdServices(engine::World& world);
  ~AdServices();

 private:
  engine::World& world_;
  AdSettings settings_;
  std::unique_ptr<engine::HttpClient> ownedHttp_;
  std::unique_ptr<Deliveries> deliveries_;
  SimulatedAdNetwork::Script defaultNetworkScript_;
  HttpAppServices::Script defaultRemoteScript_;
  std::unique_ptr<SimulatedAdNetwork> ownedNetwork_;
  std::unique_ptr<HttpAppServices> ownedRemote_;
  AdNetwork* network_ = nullptr;
  AdMediation* mediation_ = nullptr;
  AppServices* appServices_ = nullptr;
};

}  // namespace ads
