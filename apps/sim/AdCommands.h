// The simulator's commands and dump fields for the ad layer: the simulated network, remote
// configuration, the device's build fields and the wall clock.
#pragma once

#include <nlohmann/json.hpp>

#include "apps/sim/Commands.h"

namespace sim {

class DumpSource;

// The argument lines and help of `ads` and `remote`, built from the ad formats, the failures and
// the backends' defaults (for the command table).
const char* AdsHelp();
const char* RemoteArgs();
const char* RemoteHelp();

std::string AdsCommand(Simulator& sim, const Args& a);
std::string RemoteCommand(Simulator& sim, const Args& a);
std::string DeviceCommand(Simulator& sim, const Args& a);
std::string ClockCommand(Simulator& sim, const Args& a);
// `wait S` while the application is paused: no frames, the wall clock and real time move on.
void WaitWhilePaused(Simulator& sim, double seconds);

nlohmann::json NetField(const DumpSource& sim);
nlohmann::json EmulatorField(const DumpSource& sim);
nlohmann::json RemoteField(const DumpSource& sim);
nlohmann::json AdsField(const DumpSource& sim);

}  // namespace sim
