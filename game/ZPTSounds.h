// The sound names the game plays, in one place: the code plays them by these names and the
// content check requires each of them in the scene's sound table.
#pragma once

#include <array>

#include "kav/KAVButton.h"

namespace ZPTSounds {

inline constexpr const char* kIdleMusic = "bg_idle";
inline constexpr const char* kBattleMusic = "bg_battle";
inline constexpr const char* kButtonClick = KAVButton::kClickSound;  // played by every button

inline constexpr std::array<const char*, 3> kPlayed = {kIdleMusic, kBattleMusic, kButtonClick};

}  // namespace ZPTSounds
