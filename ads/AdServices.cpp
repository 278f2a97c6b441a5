// Per-world wiring of the ad layer's backends.
#include "ads/AdServices.h"

#include "ads/Deliveries.h"
#include "engine/DeviceProperties.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace ads {

// Builds a world's ad backends on first use and hands out the same set afterwards. The constructor
// works in dependency order: settings and HTTP client first, then the deliveries that use the
// client, then the network and remote configuration that use the deliveries. Backends handed in
// are used through plain pointers and must outlive this object.
AdServices& AdServices::Of(engine::World& world) {
  return world.services().GetOrOwn<AdServices>([&] { return std::make_shared<AdServices>(world); });
}

AdServices::AdServices(engine::World& world) : world_(world) {
  AdConfig config;
  if (const AdConfig* given = world.services().Get<AdConfig>()) config = *given;
  std::vector<std::string> errors;
  settings_ = AdSettings::Load(world.config().contentDir, &errors);
  // Problems in the settings are logged and do not stop construction.
  for (auto& e : errors) engine::Log::Error(e);

  engine::HttpClient* http = world.services().Get<engine::HttpClient>();
  if (!http) {
    ownedHttp_ = std::make_unique<engine::FileHttpClient>();
    http = ownedHttp_.get();
  }
  deliveries_ = std::make_unique<Deliveries>(world, http);
  deliveries_->deterministic.store(config.deterministic);

  // Only a complete pair is accepted; with one of the two missing, the simulated network serves
  // both interfaces.
  if (config.network && config.mediation) {
    network_ = config.network;
    mediation_ = config.mediation;
  } else {
    SimulatedAdNetwork::Script& script = config.networkScript ? *config.networkScript : defaultNetworkScript_;
    ownedNetwork_ = std::make_unique<SimulatedAdNetwork>(*deliveries_, script);
    world.services().Set<SimulatedAdNetwork>(ownedNetwork_.get());
    // A real SDK hears the OS; the simulated one hears the world the OS's events went to. The
    // world's event goes before these services do, so the handler is never left behind.
    world.applicationPauseChanged += engine::Bind(ownedNetwork_.get(), &SimulatedAdNetwork::OnApplicationPause);
    network_ = ownedNetwork_.get();
    mediation_ = ownedNetwork_.get();
  }
  if (config.appServices) {
    appServices_ = config.appServices;
  } else {
    // A URL handed in wins over the one from the settings file.
    std::string url = config.remoteConfigUrl.empty() ? settings_.remoteConfigUrl : config.remoteConfigUrl;
    HttpAppServices::Script& script = config.remoteScript ? *config.remoteScript : defaultRemoteScript_;
    ownedRemote_ = std::make_unique<HttpAppServices>(*deliveries_, *http, url, script);
    world.services().Set<HttpAppServices>(ownedRemote_.get());
    appServices_ = ownedRemote_.get();
  }
}

// Defined here, where Deliveries is a complete type, as its unique_ptr requires. Members go in
// reverse order of declaration, so the simulated backends are destroyed before the deliveries they
// refer to.
AdServices::~AdServices() = default;

const engine::DeviceProperties* AdServices::device() const { return world_.services().Get<engine::DeviceProperties>(); }

}  // namespace ads
