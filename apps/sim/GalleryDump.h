// The dump's fields of the toolkit pieces the gallery scene places (currencies, wheel, daily
// calendar, toast, tab bar); each is null, and left out of the dump, when the scene has none.
#pragma once

#include <nlohmann/json.hpp>

namespace sim {

class Simulator;

nlohmann::json DiamondsField(Simulator& sim);
nlohmann::json HeartsField(Simulator& sim);
nlohmann::json LuckyField(Simulator& sim);
nlohmann::json WheelField(Simulator& sim);
nlohmann::json DailyField(Simulator& sim);
nlohmann::json ToastField(Simulator& sim);
nlohmann::json TabField(Simulator& sim);

}  // namespace sim
