// The choice of each ad component's unit.
#include "ads/AdUnits.h"

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/KAVGoogleMobileAds.h"
#include "engine/World.h"

namespace ads {

// Both calls edit the caller's string in place. The first fills it only when empty; the second
// overwrites whatever it holds, so it must run last for the test unit to win.
void TakeProductionUnit(engine::World& world, const AdUnitOwner& owner, std::string& unit) {
  if (unit.empty()) unit = AdServices::Of(world).settings().Unit(std::string(owner.component));
}

void TakeTestUnitIfSwitched(engine::World& world, const AdUnitOwner& owner, std::string& unit) {
  // Stays false when the switch's component has no instance.
  bool test = false;
  switch (owner.testSwitch) {
    case TestSwitch::Holder:
      if (KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world)) test = holder->IsTest;
      break;
    case TestSwitch::Assignment:
      if (AdAssignment* a = AdAssignment::Instance(world)) test = a->IsTesting;
      break;
  }
  if (test) unit = owner.testUnit;
}

}  // namespace ads
