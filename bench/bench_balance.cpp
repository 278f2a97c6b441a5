// The balance report's speed: eight hours of the default scripted player (payback, 5 taps a
// second) through tapfield balance's own run, as a multiple of real time, beside the bare frame
// loop of the same game tapping at the same rate for one hour (the baseline, same run).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "BenchGame.h"
#include "apps/balance/Balance.h"

namespace {

namespace fs = std::filesystem;

double BareLoopHour() {
  bench::Game g("balance-baseline");
  const int frames = 60 * 60 * 60;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) g.Frame(i % 12 == 0);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  double bare = BareLoopHour();
  std::printf("baseline: 1 h of the game's bare frame loop, a tap every 12 frames: %.3f s = %.0fx real time\n", bare,
              3600 / bare);

  balance::Options o;
  o.out = fs::temp_directory_path() / ("tapfield-bench-balance-" + std::to_string(::getpid()));
  FILE* devnull = std::fopen("/dev/null", "w");
  balance::Timeline tl;
  int status = balance::Run(o, devnull, stderr, false, &tl);
  std::fclose(devnull);
  fs::remove_all(o.out);
  if (status != 0) return 1;
  double speed = tl.gameSeconds / tl.wallSeconds;
  std::printf("balance: %.0f h of play (payback, 5 taps/s, %lld taps, %lld purchases) in %.2f s = %.0fx real time "
              "(target: 8 h in under 30 s, at least 1000x)\n",
              tl.gameSeconds / 3600, static_cast<long long>(tl.taps), static_cast<long long>(tl.buys), tl.wallSeconds, speed);
  std::printf("balance / bare loop: %.2fx the baseline's speed (the player's own work, the power screen and the store's "
              "writes)\n",
              speed / (3600 / bare));
  return 0;
}
