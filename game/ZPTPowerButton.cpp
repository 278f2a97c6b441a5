// Filling, binding and buying of one power row.
#include "game/ZPTPowerButton.h"

#include "engine/Log.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTRequire.h"
#include "kav/KAVNumber.h"
#include "kav/KAVSoundManagement.h"

// Turns one power record into a live row. Init copies the record and draws it, then observers of
// the count, the raised sum and the score keep the texts and the button in step. A purchase writes
// just the shared count and score, and the row learns of its own purchase through those observers.
// The score and the limit are both kept as fields, so that a change of either can work out the
// button's state without the other.
void ZPTPowerButton::Fields(engine::FieldVisitor& v) {
  v("iconPower", iconPower, engine::Required);
  v("txt_PowerName", txt_PowerName, engine::Required);
  v("tex_PowerDes", tex_PowerDes, engine::Required);
  v("txt_NumberBuy", txt_NumberBuy, engine::Required);
  v("txt_PowerPrice", txt_PowerPrice, engine::Required);
  v("btn_Power", btn_Power, engine::Required);
}

void ZPTPowerButton::Init(const ZPTPower& power) {
  powerName = power.powerName;
  powerValue = power.powerValue;
  powerPrice = power.powerPrice;
  powerType = power.powerType;
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the row shows no count and is never affordable");
  if (data)
    if (KAVLiveData<int>* count = data->PowerCount(powerName))
      Listen(count->Binding(engine::Bind(this, &ZPTPowerButton::BindingNumberBuy)));
  iconPower->sprite = power.powerIcon;
  txt_PowerName->SetText(powerName);
  tex_PowerDes->SetText("+" + std::to_string(powerValue) +
                        (powerType == ZPTPowerType::SPC ? " scores/click" : " scores/second"));
  // Written here as well as in the observer, because without the data no count is bound and the
  // row still needs a number.
  txt_NumberBuy->SetText(std::to_string(numberBuy));
  txt_PowerPrice->SetText(KAVNumber::FormatMoneyValue(powerPrice));
  // A second BuyPower listener would make one press buy twice, so the old ones go before the new
  // one is added.
  btn_Power->onClick.RemoveAllListeners();
  btn_Power->onClick.AddListener(engine::Bind(this, &ZPTPowerButton::BuyPower));
  if (!data) return;
  // Needs powerType and powerPrice copied above: the type picks the sum to watch, the price
  // decides the button.
  Listen(Raised(*data).Binding(engine::Bind(this, &ZPTPowerButton::BindingRaised)));
  Listen(data->ZPTScore.Binding(engine::Bind(this, &ZPTPowerButton::BindingScore)));
}

KAVLiveData<int>& ZPTPowerButton::Raised(ZPTDataConfig& data) const {
  return powerType == ZPTPowerType::SPC ? data.ZPTSPC : data.ZPTSPS;
}

void ZPTPowerButton::BindingRaised(int) {
  ZPTDataConfig* data = ZPTDataConfig::Instance(world());
  ZPTPowerManagement* powers = ZPTPowerManagement::Instance(world());
  const bool wasAtLimit = atLimit;
  // With SPC held at 2147483647, a power worth 5 is clamped back to the same sum, so the row is at
  // its limit. Without either manager the row counts as below it.
  atLimit = data && powers && !powers->WouldRaise(*data, powerName);
  // Init has already drawn the price for the starting state, so the text changes just when the
  // limit state flips.
  if (atLimit != wasAtLimit && txt_PowerPrice)
    txt_PowerPrice->SetText(atLimit ? "MAX" : KAVNumber::FormatMoneyValue(powerPrice));
  // The button depends on the limit too, so it is worked out again with the last score seen.
  BindingScore(score);
}

void ZPTPowerButton::BindingNumberBuy(int count) {
  numberBuy = count;
  if (txt_NumberBuy) txt_NumberBuy->SetText(std::to_string(numberBuy));
}

void ZPTPowerButton::BindingScore(double value) {
  score = value;
  if (btn_Power) btn_Power->interactable = !atLimit && score >= powerPrice;
}

void ZPTPowerButton::BuyPower() {
  ZPTDataConfig* data = game::RequireInstance<ZPTDataConfig>(this, "the power is not bought");
  if (!data) return;
  ZPTPowerManagement* powers = ZPTPowerManagement::Instance(world());
  if (powers && !powers->WouldRaise(*data, powerName)) {
    engine::Log::Warning("The power \"" + powerName + "\" is not bought: one more would raise " +
                         (powerType == ZPTPowerType::SPC ? "SPC" : "SPS") + " no further, so its price is not taken");
    return;
  }
  // numberBuy is not raised here; the new count comes back through BindingNumberBuy.
  if (KAVLiveData<int>* count = data->PowerCount(powerName)) count->Set(numberBuy + 1, true);
  // The observers then see the lower score: 120 points less a price of 100 leaves 20, and
  // BindingScore turns the button off.
  data->ZPTScore.Set(data->ZPTScore.Get() - powerPrice, true);  // `score` only draws the button
  if (KAVSoundManagement* sound = KAVSoundManagement::Instance(world())) sound->Play("button_click");
}
