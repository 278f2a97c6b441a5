// The powers the player buys, and the recomputation of score per click and per second from
// how many of each the player holds.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "kav/KAVLiveData.h"

class ZPTDataConfig;

enum class ZPTPowerType : int32_t { SPC = 0, SPS = 1 };

struct ZPTPower {
  int powerIndex = 0;
  std::string powerName;  // one of the 15 power names; also the key of its count
  ZPTPowerType powerType = ZPTPowerType::SPC;
  int powerValue = 0;     // added to SPC or SPS per purchase
  double powerPrice = 0;  // a whole number of points, the same for every purchase
  const engine::Sprite* powerIcon = nullptr;
  void Fields(engine::FieldVisitor& v) {
    v("powerIndex", powerIndex);
    v("powerName", powerName);
    v("powerType", powerType);
    v("powerValue", powerValue);
    v("powerPrice", powerPrice);
    v("powerIcon", powerIcon);
  }
};

class ZPTPowerManagement : public engine::Component {
  ENGINE_COMPONENT(ZPTPowerManagement, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:
  std::vector<ZPTPower> ZPTPowers;

  void Start() override;
  void Fields(engine::FieldVisitor& v) override { v("ZPTPowers", ZPTPowers); }
  // Names from the fixed fifteen, whole non-negative prices, a known type.
  void Validate(engine::Validator& v) override;

  // Observer of every power's count; recomputes SPC and SPS from all counts.
  void BindingCountBuyPower(int count);
  // Whether buying one more of the power named `name` would change SPC or SPS: not once the
  // sum it adds to is held at the 32-bit maximum, nor at the largest count.
  bool WouldRaise(ZPTDataConfig& data, const std::string& name) const;

 private:
  struct Sums {
    int spc, sps;
    friend bool operator==(Sums, Sums) = default;
  };
  // SPC and SPS from the counts, with one more of the power named `oneMore` when given; with
  // `write`, each running sum is set (and announced) after every power of its kind.
  Sums Recompute(ZPTDataConfig& data, const std::string* oneMore, bool write) const;
  // The distinct counts the rows name, in row order; `report` logs rows of unknown powers.
  std::vector<KAVLiveData<int>*> Counts(ZPTDataConfig& data, bool report) const;
};
