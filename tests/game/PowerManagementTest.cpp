// Score per click and per second from the power rows: rows naming the same power share one
// observer of its count.
#include "game/ZPTPowerManagement.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "game/ZPTDataConfig.h"

using namespace engine;

namespace {

// Thousands of rows used to bind one observer per row, each summing every row when bound:
// starting was quadratic in the rows.
TEST(PowerManagementTest, RowsOfOnePowerShareOneObserverAndAllCount) {
  CapturingLogSink log;
  ScopedLogSink scope{&log};
  MemoryPreferenceStore prefs;
  prefs.SetInt("Cursor", 2);
  prefs.SetInt("Auto Click", 1);
  World world{WorldConfig{&prefs}};
  GameObject* go = world.CreateGameObject("Data");
  auto* data = go->AddComponent<ZPTDataConfig>();
  auto* powers = go->AddComponent<ZPTPowerManagement>();
  for (int i = 0; i < 300; ++i) {
    powers->ZPTPowers.push_back({0, "Cursor", ZPTPowerType::SPC, 1, 10, nullptr});
    powers->ZPTPowers.push_back({1, "Auto Click", ZPTPowerType::SPS, 2, 10, nullptr});
  }
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(data->ZPTSPC.Get(), 1 + 300 * 1 * 2);
  EXPECT_EQ(data->ZPTSPS.Get(), 300 * 2 * 1);
  EXPECT_EQ(data->countBuyPowerData.at("Cursor").ObserverCount(), 1u);
  EXPECT_EQ(data->countBuyPowerData.at("Auto Click").ObserverCount(), 1u);
  data->countBuyPowerData.at("Cursor").Set(3, true);
  EXPECT_EQ(data->ZPTSPC.Get(), 1 + 300 * 1 * 3);
  world.DestroyImmediate(powers);
  EXPECT_EQ(data->countBuyPowerData.at("Cursor").ObserverCount(), 0u);
}

}  // namespace
