// The remote-configuration record of a world.
#include "ads/RemoteSettings.h"

#include <memory>

#include "engine/World.h"

namespace ads {

// Gives each world one settings record, created on first use, and fills in values for use before
// remote ones arrive. Defaults and SetDefaults draw on the same three constants, so a new setting
// belongs in both.
RemoteSettings& RemoteSettings::Of(engine::World& world) {
  return world.services().GetOrOwn<RemoteSettings>([] { return std::make_shared<RemoteSettings>(); });
}

ConfigDefaults RemoteSettings::Defaults() {
  return {{kAdInterval.key, int64_t{kAdInterval.defaultValue}},
          {kReviewMode.key, kReviewMode.defaultValue},
          {kInterRuntimeInterval.key, int64_t{kInterRuntimeInterval.defaultValue}}};
}

void RemoteSettings::SetDefaults() {
  adInterval = kAdInterval.defaultValue;
  interRuntimeInterval = kInterRuntimeInterval.defaultValue;
  isReviewApp = kReviewMode.defaultValue;
}

void RemoteSettings::MarkReady() {
  // Set before the event, so handlers that check the flag already see it as ready.
  isFirebaseReady.store(true);
  OnFirebaseReady.Invoke();
}

}  // namespace ads
