// How the balance report's scripted player chooses the power it buys next: a pure function of
// the power list, so hand-made tables can test it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "game/ZPTPowerManagement.h"

namespace balance {

enum class Strategy {
  Payback,   // of the powers it can afford, the one whose price / points per second it adds is least
  Cheapest,  // the cheapest power, whenever it can afford it
  Save,      // nothing until it can afford the next tier (the cheapest power not yet owned)
};

// "payback", "cheapest", "save".
const char* StrategyName(Strategy s);
bool ParseStrategy(std::string_view name, Strategy& out);

// One power as the strategy sees it: the list's data and how many the player holds.
struct Offer {
  std::string name;
  ZPTPowerType type = ZPTPowerType::SPC;
  int value = 0;     // added to SPC or SPS per purchase
  double price = 0;  // the same for every purchase
  int count = 0;
  bool raises = true;  // false once its sum is held at the 32-bit ceiling: the row says MAX
};

// Points per second one more of `offer` adds: an SPS power its value; an SPC power its value
// times the multiplier the taps hold times the taps per second.
double AddedPerSecond(const Offer& offer, double tapsPerSecond, int multiplier);

// The index of the power the strategy buys now with `score` points held, or -1 to buy nothing.
// Powers that add nothing (or raise nothing any more) are never bought; ties go to the earlier power in the list. Once
// every tier is owned, Save saves for the dearest power each time.
int Pick(Strategy strategy, std::span<const Offer> offers, double score, double tapsPerSecond, int multiplier);

}  // namespace balance
