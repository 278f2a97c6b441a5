// SPC = 1 + sum of value x count over SPC powers; SPS = sum over SPS powers.
#include "game/ZPTPowerManagement.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/ZPTDataConfig.h"
#include "game/ZPTRequire.h"

void ZPTPowerManagement::Start() {
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "SPC and SPS are not computed from the powers");
  if (!data) return;
  // Each count is observed once, however many rows name it: the observer sums every row, so a
  // second binding only repeats the sum, and thousands of rows made starting quadratic.
  for (KAVLiveData<int>* count : Counts(*data, true))
    Listen(count->Binding(engine::Bind(this, &ZPTPowerManagement::BindingCountBuyPower)));
}

std::vector<KAVLiveData<int>*> ZPTPowerManagement::Counts(ZPTDataConfig& data, bool report) const {
  std::vector<KAVLiveData<int>*> counts;
  for (auto& power : ZPTPowers) {
    auto it = data.countBuyPowerData.find(power.powerName);
    if (it == data.countBuyPowerData.end()) {
      if (report) data.PowerCount(power.powerName);  // names the unknown power in an error line
      continue;
    }
    if (std::find(counts.begin(), counts.end(), &it->second) == counts.end()) counts.push_back(&it->second);
  }
  return counts;
}

void ZPTPowerManagement::BindingCountBuyPower(int) {
  if (ZPTDataConfig* data = ZPTDataConfig::Instance(world())) Recompute(*data, nullptr, true);
}

bool ZPTPowerManagement::WouldRaise(ZPTDataConfig& data, const std::string& name) const {
  auto it = data.countBuyPowerData.find(name);
  if (it == data.countBuyPowerData.end() || it->second.Get() == std::numeric_limits<int>::max()) return false;
  return Recompute(data, &name, false) != Recompute(data, nullptr, false);
}

ZPTPowerManagement::Sums ZPTPowerManagement::Recompute(ZPTDataConfig& data, const std::string* oneMore,
                                                       bool write) const {
  // Sums are kept in 64 bits and held at the 32-bit maximum, so that absurd stored counts give
  // the largest value rather than a negative one.
  auto saturate = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  int64_t spc = 1, sps = 0;
  bool anySpc = false, anySps = false;
  for (auto& power : ZPTPowers) {
    auto it = data.countBuyPowerData.find(power.powerName);
    if (it == data.countBuyPowerData.end()) continue;
    const int64_t count = int64_t{it->second.Get()} + (oneMore && *oneMore == power.powerName ? 1 : 0);
    const int64_t add = int64_t{power.powerValue} * count;
    if (power.powerType == ZPTPowerType::SPC) {
      spc = saturate(spc + add);
      anySpc = true;
    } else {
      sps = saturate(sps + add);
      anySps = true;
    }
  }
  // Each value is written once, with its whole sum: a write per power would store and announce
  // partial sums that every observer redraws (and a row's MAX test recomputes) for nothing. A
  // list without powers of one kind leaves that value as it is.
  if (write && anySpc) data.ZPTSPC.Set(static_cast<int>(spc), true);
  if (write && anySps) data.ZPTSPS.Set(static_cast<int>(sps), true);
  return {static_cast<int>(spc), static_cast<int>(sps)};
}

void ZPTPowerManagement::Validate(engine::Validator& v) {
  const auto& names = ZPTDataConfig::kPowerNames;
  for (size_t i = 0; i < ZPTPowers.size(); ++i) {
    const ZPTPower& power = ZPTPowers[i];
    std::string at = ".ZPTPowers[" + std::to_string(i) + "]";
    if (std::find(names.begin(), names.end(), power.powerName) == names.end())
      v.Error(at + ".powerName", "\"" + power.powerName + "\" is not one of the 15 power names (Cursor, Auto Click, ... The Clicker)");
    if (!(power.powerPrice >= 0) || power.powerPrice > 9e15 || power.powerPrice != static_cast<double>(static_cast<int64_t>(power.powerPrice)))
      v.Error(at + ".powerPrice", "a price is a whole number of points, 0 or more");
    if (power.powerType != ZPTPowerType::SPC && power.powerType != ZPTPowerType::SPS)
      v.Error(at + ".powerType", "0 (score per click) or 1 (score per second)");
  }
}
