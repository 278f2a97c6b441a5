// The owners' tables of stored keys, joined.
#include "game/StoredKeys.h"

#include <vector>

#include "ads/AdAssignment.h"
#include "game/ZPTDataConfig.h"
#include "kav/KAVHapticManagement.h"
#include "kav/KAVSoundManagement.h"

namespace game {

// The first call copies the owners' tables into one static list, which later calls and
// FindStoredKey reuse. The list does not change afterwards, so spans and row pointers handed out
// stay valid until the process ends.
std::span<const engine::StoredKey> StoredKeys() {
  static const std::vector<engine::StoredKey> keys = [] {
    std::vector<engine::StoredKey> all;
    for (std::span<const engine::StoredKey> owner : {ZPTDataConfig::StoredKeys(), KAVHapticManagement::StoredKeys(),
                                                     KAVSoundManagement::StoredKeys(), AdAssignment::StoredKeys()})
      all.insert(all.end(), owner.begin(), owner.end());
    return all;
  }();
  return keys;
}

const engine::StoredKey* FindStoredKey(std::string_view key) {
  for (const engine::StoredKey& row : StoredKeys())
    if (row.key == key) return &row;
  // No row matched; callers must test for null before using the result.
  return nullptr;
}

}  // namespace game
