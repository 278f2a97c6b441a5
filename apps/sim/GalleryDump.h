// The dump's fields of the toolkit pieces the gallery scene places (currencies, wheel, daily
// calendar, toast, tab bar); each is null, and left out of the dump, when the scene has none.
#pragma once

#include <nlohmann/json.hpp>

namespace sim {

class DumpSource;

nlohmann::json DiamondsField(const DumpSource& sim);
nlohmann::json HeartsField(const DumpSource& sim);
nlohmann::json LuckyField(const DumpSource& sim);
nlohmann::json WheelField(const DumpSource& sim);
nlohmann::json DailyField(const DumpSource& sim);
nlohmann::json ToastField(const DumpSource& sim);
nlohmann::json TabField(const DumpSource& sim);

}  // namespace sim
