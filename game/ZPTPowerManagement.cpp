// SPC = 1 + sum of value x count over SPC powers; SPS = sum over SPS powers.
#include "game/ZPTPowerManagement.h"

#include <limits>

#include "game/ZPTDataConfig.h"

engine::Ref<ZPTPowerManagement> ZPTPowerManagement::Instance;

void ZPTPowerManagement::Awake() {
  if (!Instance) Instance = this;
}

void ZPTPowerManagement::Start() {
  for (auto& power : ZPTPowers)
    if (auto* count = ZPTDataConfig::Instance->PowerCount(power.powerName))
      count->Binding(engine::Bind(this, &ZPTPowerManagement::BindingCountBuyPower));
}

void ZPTPowerManagement::OnDestroy() {
  ZPTDataConfig* data = ZPTDataConfig::Instance.get();
  if (!data) return;
  for (auto& power : ZPTPowers)
    if (auto it = data->countBuyPowerData.find(power.powerName); it != data->countBuyPowerData.end())
      it->second.UnBinding(engine::Bind(this, &ZPTPowerManagement::BindingCountBuyPower));
}

void ZPTPowerManagement::BindingCountBuyPower(int) {
  ZPTDataConfig& data = *ZPTDataConfig::Instance;
  // Sums are kept in 64 bits and held at the 32-bit maximum, so that absurd stored counts give
  // the largest value rather than a negative one.
  auto saturate = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  };
  int64_t spc = 1, sps = 0;
  for (auto& power : ZPTPowers) {
    auto it = data.countBuyPowerData.find(power.powerName);
    if (it == data.countBuyPowerData.end()) continue;
    int64_t add = int64_t{power.powerValue} * it->second.Get();
    if (power.powerType == ZPTPowerType::SPC) {
      spc = saturate(spc + add);
      data.ZPTSPC.Set(static_cast<int>(spc), true);
    } else {
      sps = saturate(sps + add);
      data.ZPTSPS.Set(static_cast<int>(sps), true);
    }
  }
}
