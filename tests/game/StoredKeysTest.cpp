// The table of stored keys against what the game really writes: every value a played game leaves
// in its store is under a key of the table, of the kind the table says, and one a save import
// takes back; and every key of the table is one the game writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ads/AdAssignment.h"
#include "apps/save/SaveFile.h"
#include "game/GameFixture.h"
#include "game/StoredKeys.h"
#include "game/ZPTDataConfig.h"
#include "kav/KAVHapticManagement.h"
#include "kav/KAVSoundManagement.h"

namespace {

class StoredKeysTest : public GameFixture {};

TEST_F(StoredKeysTest, EveryValueAPlayedGameStoresIsInTheTableAndImportsBack) {
  ToPlayArea();
  for (int i = 0; i < 20; ++i) Tap();
  Seconds(2);
  // Through each owner, every value it keeps, at values play reaches: a score past the plain
  // digits, bought powers, unlocked skins, the settings changed, a counted full-screen ad.
  ZPTDataConfig& data = *ZPTDataConfig::Instance(world());
  data.ZPTScore.Set(1e20, true);
  data.ZPTSelectedSkin.Set(static_cast<int>(ZPTDataConfig::kSkinKeys.size()) - 1, true);
  for (auto& [name, count] : data.countBuyPowerData) count.Set(3, true);
  for (auto& [key, unlock] : data.skinUnlockData) unlock.Set(1, true);
  KAVHapticManagement::Instance(world())->SetHapticEnabled(false);
  KAVSoundManagement::Instance(world())->KAVSoundVolume.Set(0.25f, true);
  KAVSoundManagement::Instance(world())->KAVMusicVolume.Set(0.0f, true);
  AdAssignment::Instance(world())->SaveLastTimeShowInter();
  Frames(2);

  std::set<std::string> stored;
  for (const engine::PrefEntry& e : memory.Entries()) {
    SCOPED_TRACE(e.key);
    stored.insert(e.key);
    const engine::StoredKey* row = game::FindStoredKey(e.key);
    ASSERT_NE(row, nullptr) << "a key the game stores is missing from its owner's table";
    EXPECT_EQ(static_cast<size_t>(row->kind), e.value.index()) << "stored as another kind than the table says";
    EXPECT_EQ(save::CheckValue(e), "");
  }
  for (const engine::StoredKey& row : game::StoredKeys())
    EXPECT_TRUE(stored.count(std::string(row.key))) << row.key << " is in the table but was never stored";
}

}  // namespace
