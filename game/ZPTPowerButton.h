// One row of the power screen: icon, name, effect, count and price of a power, and its buy
// button, interactable exactly while the score covers the price and a purchase would raise SPC
// or SPS; once it would not (the sum is held at its 32-bit maximum) the price reads "MAX".
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ZPTPowerManagement.h"
#include "kav/KAVLiveData.h"

class ZPTDataConfig;

class ZPTPowerButton : public engine::Component {
  ENGINE_COMPONENT(ZPTPowerButton, engine::Component)

 public:
  engine::Ref<engine::Image> iconPower;
  engine::Ref<engine::Text> txt_PowerName;
  engine::Ref<engine::Text> tex_PowerDes;
  engine::Ref<engine::Text> txt_NumberBuy;
  engine::Ref<engine::Text> txt_PowerPrice;
  engine::Ref<engine::Button> btn_Power;
  std::string powerName;
  int powerValue = 0;
  double powerPrice = 0;
  ZPTPowerType powerType = ZPTPowerType::SPC;
  int numberBuy = 0;

  // Fills the row from `power` and binds it to the power's count and to the score.
  void Init(const ZPTPower& power);
  void BindingNumberBuy(int count);
  void BindingScore(double value);
  // Observer of the value the power raises (SPC or SPS): whether a purchase still raises it.
  void BindingRaised(int value);
  // The buy action: one more of the power, its price off the score, the click sound. The price
  // is not tested here; the button is interactable only while the score covers it. A purchase
  // that would raise nothing is refused with a warning line and takes nothing.
  void BuyPower();
  void Fields(engine::FieldVisitor& v) override;

 private:
  KAVLiveData<int>& Raised(ZPTDataConfig& data) const;
  double score = 0;
  bool atLimit = false;  // a purchase would raise nothing
};
