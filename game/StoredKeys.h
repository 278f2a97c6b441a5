// Every key the game keeps in the preference store, gathered from the tables of the components
// that own them: the progress, the haptic and sound settings, the time of the last counted
// full-screen ad.
#pragma once

#include <span>
#include <string_view>

#include "engine/StoredKey.h"

namespace game {

std::span<const engine::StoredKey> StoredKeys();
// The row of `key`, or null for a key the game does not keep.
const engine::StoredKey* FindStoredKey(std::string_view key);

}  // namespace game
