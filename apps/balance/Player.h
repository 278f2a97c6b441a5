// The balance report's scripted player: plays the real game scene under the simulator, as
// fast as it goes, tapping at a steady rate and buying powers by a strategy through the power
// screen, and records when each skin's threshold is reached and each power is first bought.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/balance/Strategy.h"

namespace sim {
class Simulator;
}

namespace balance {

struct PlayerConfig {
  double hours = 8;           // game time played
  double tapsPerSecond = 5;   // presses a second: taps of the play area, buttons on screens
  Strategy strategy = Strategy::Payback;
  bool boosts = false;        // press the HUD's auto-click (a rewarded video) whenever it can
  // A visit to the power screen, when the strategy's pick is affordable and at least this many
  // seconds of game time have passed since the last visit ended: the player comes back to the
  // shop now and then, not after every tap.
  double shopEvery = 10;
  int buysPerVisit = 10;      // at most this many purchases per visit, one press each
  double sampleEvery = 10;    // game seconds between points of the curve
};

// The state of play at one moment.
struct Sample {
  double t = 0;       // game seconds since the start
  double score = 0;   // points held
  int spc = 0, sps = 0;
  double perSecond = 0;  // points per second while tapping: SPS + SPC x multiplier x taps per second
};

struct Event {
  enum class Kind { Skin, Power };
  Kind kind;
  std::string name;      // skin key or power name
  double amount = 0;     // the skin's threshold or the power's price
  double t = -1;         // game seconds when reached or first bought; -1: not in this run
  Sample at;             // the state then (a purchase: just before paying)
};

struct Timeline {
  PlayerConfig config;
  std::vector<Sample> curve;   // every sampleEvery seconds, and at the end
  std::vector<Sample> hours;   // at each whole hour
  std::vector<Event> events;   // every skin (list order), then every power (list order)
  int multiplier = 1;          // the multiplier the taps held (the last tap's)
  int64_t taps = 0, buys = 0, visits = 0, frames = 0;
  double gameSeconds = 0;
  double wallSeconds = 0;      // real time the run took
};

// Plays from the current state of `sim` (a started game) for config.hours of game time.
// `progress` (may be empty) is called now and then with the share done (0..1). Returns an empty
// string, or what stopped the run (a button the player had to press could not be pressed).
std::string Play(sim::Simulator& sim, const PlayerConfig& config, Timeline& out,
                 const std::function<void(double)>& progress);

}  // namespace balance
