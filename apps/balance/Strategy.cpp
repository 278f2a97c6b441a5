// The three buying strategies of the balance report.
#include "apps/balance/Strategy.h"

namespace balance {

// Reduces each strategy to a key and a filter over the offers, which one linear search minimises.
// Payback and Cheapest filter by the score held, while Save first fixes a target and then tests
// its price. Parsing compares against the printed names, so the two stay in step.
const char* StrategyName(Strategy s) {
  switch (s) {
    case Strategy::Payback:
      return "payback";
    case Strategy::Cheapest:
      return "cheapest";
    case Strategy::Save:
      return "save";
  }
  return "?";
}

bool ParseStrategy(std::string_view name, Strategy& out) {
  for (Strategy s : {Strategy::Payback, Strategy::Cheapest, Strategy::Save}) {
    if (name == StrategyName(s)) {
      out = s;
      return true;
    }
  }
  return false;
}

double AddedPerSecond(const Offer& offer, double tapsPerSecond, int multiplier) {
  if (offer.type == ZPTPowerType::SPS) return offer.value;
  // Widened to double before the product, so a large value times the multiplier cannot overflow
  // int.
  return static_cast<double>(offer.value) * multiplier * tapsPerSecond;
}

namespace {

// The first index minimising key(i) among the offers `eligible` admits, or -1.
template <typename Key, typename Eligible>
int Least(std::span<const Offer> offers, Key key, Eligible eligible) {
  int best = -1;
  double bestKey = 0;
  for (size_t i = 0; i < offers.size(); ++i) {
    if (!eligible(offers[i])) continue;
    double k = key(offers[i]);
    if (best < 0 || k < bestKey) {
      best = static_cast<int>(i);
      bestKey = k;
    }
  }
  return best;
}

}  // namespace

int Pick(Strategy strategy, std::span<const Offer> offers, double score, double tapsPerSecond, int multiplier) {
  // The test above zero also keeps Payback from dividing by zero, as for SPC powers at 0 taps a
  // second.
  auto adds = [&](const Offer& o) { return o.raises && AddedPerSecond(o, tapsPerSecond, multiplier) > 0; };
  auto buyable = [&](const Offer& o) { return adds(o) && o.price <= score; };
  auto price = [](const Offer& o) { return o.price; };
  int target = -1;
  switch (strategy) {
    case Strategy::Payback:
      return Least(offers, [&](const Offer& o) { return o.price / AddedPerSecond(o, tapsPerSecond, multiplier); }, buyable);
    case Strategy::Cheapest:
      return Least(offers, price, buyable);
    case Strategy::Save:
      target = Least(offers, price, [&](const Offer& o) { return adds(o) && o.count == 0; });
      // Negated, so the least key is the dearest: prices 10 and 50 give -10 and -50, and 50 wins.
      if (target < 0) target = Least(offers, [](const Offer& o) { return -o.price; }, adds);
      break;
  }
  // The target was chosen regardless of score, so cheaper powers within reach are passed over
  // while saving.
  return target >= 0 && offers[static_cast<size_t>(target)].price <= score ? target : -1;
}

}  // namespace balance
