// The game's idle countdown as the ad layer sees it. The game controller lies above this layer,
// so it hands itself in through the world's services; the connectivity gate pauses the
// countdown while the network is unreachable.
#pragma once

namespace ads {

class IdleCountdown {
 public:
  virtual ~IdleCountdown() = default;
  virtual void SetCountDownFreeTime(bool counting) = 0;
};

}  // namespace ads
