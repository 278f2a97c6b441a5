// The game's content check: every problem of a damaged copy of the real content is reported,
// with file and JSON path, and the real content has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "game/ContentCheck.h"
#include "apps/Wiring.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Slider.h"
#include "game/GameHost.h"
#include "kav/KAVButton.h"

namespace fs = std::filesystem;

namespace {

// Clicks the first active toolkit button named `name`, as a press on it would; false if none.
bool Click(engine::World& w, const std::string& name) {
  for (engine::GameObject* go : w.AllObjects())
    if (go->name == name && go->activeInHierarchy())
      if (auto* b = go->GetComponent<KAVButton>()) {
        b->OnClick();
        return true;
      }
  return false;
}

// What a player does in the first minute: taps, then every screen the HUD opens, used and
// closed (a power bought, a skin browsed and selected, both volumes moved).
void PlayEveryScreen(engine::World& w) {
  auto frames = [&w](int n) {
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0) {
        w.input().PointerDown({540, 960});
        w.input().PointerUp({540, 960});
      }
      w.RunFrame(1.0 / 60);
    }
  };
  frames(60 * 8);  // past the loading screen and into the start-up interlude
  Click(w, "btn_Close");
  frames(30);
  if (Click(w, "btn_ClickPower")) {
    frames(30);
    for (engine::GameObject* go : w.AllObjects())
      if (go->name == "btn_Power" && go->activeInHierarchy())
        if (auto* b = go->GetComponent<engine::Button>()) b->onClick.Invoke();
    Click(w, "btn_Back");
    frames(150);
  }
  if (Click(w, "btn_Skin")) {
    frames(30);
    Click(w, "btn_Next");
    Click(w, "btn_Select");
    Click(w, "btn_Back");
    frames(150);
  }
  if (Click(w, "btn_Setting")) {
    frames(30);
    for (engine::GameObject* go : w.AllObjects())
      if (go->activeInHierarchy())
        if (auto* s = go->GetComponent<engine::Slider>()) s->SetValue(0.5f);
    Click(w, "btn_Back");
    frames(150);
  }
}

bool Has(const std::vector<std::string>& errors, const std::string& text) {
  for (auto& e : errors)
    if (e.find(text) != std::string::npos) return true;
  return false;
}

TEST(ContentCheck, TheShippedContentIsClean) {
  auto errors = game::CheckContent(game::DefaultContentDir(), apps::ShippedExtras());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A wrong directory is one problem, named as such, not every file of it missing.
TEST(ContentCheck, AMissingDirectoryIsOneProblem) {
  fs::path missing = fs::temp_directory_path() / ("tapfield-no-content-" + std::to_string(::getpid()));
  auto errors = game::CheckContent(missing, apps::ShippedExtras());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], missing.string() + ": no such content directory; name the directory that holds Scenes/Game.json "
                                          "(check-content DIR, or TAPFIELD_CONTENT)");
  errors = game::CheckContent(game::DefaultContentDir() / "Scenes" / "Game.json", apps::ShippedExtras());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Game.json: not a directory;"), std::string::npos) << errors[0];
}

TEST(ContentCheck, ReportsEveryProblemOfTheGameScene) {
  fs::path dir = fs::temp_directory_path() / ("tapfield-check-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(game::DefaultContentDir(), dir, fs::copy_options::recursive);
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(dir / "Scenes" / "Game.json"));
  for (auto& o : scene["objects"]) {
    for (auto& c : o["components"]) {
      if (c["type"] == "ZPTPowerManagement") c["ZPTPowers"][1]["powerName"] = "AutoClick";
      if (c["type"] == "ZPTPlayerManagement") std::swap(c["skins"][2]["skinName"], c["skins"][3]["skinName"]);
      if (c["type"] == "ZPTSoundManagement") {
        c["sounds"].erase(1);  // bg_battle
        auto& rows = c["sounds"];
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](const nlohmann::json& r) { return r["name"] == "tap"; }),
                   rows.end());  // the hit effect's
      }
      if (c["type"] == "ZPTGameController") c["sped"] = 30;
    }
  }
  std::ofstream(dir / "Scenes" / "Game.json") << scene.dump(2);
  std::ofstream(dir / "Templates" / "Broken.json") << R"({"object": {"name": "X", "components": [{"type": "Nope"}]}})";

  std::ofstream(dir / "Templates" / "BareButton.json")
      << R"({"object": {"name": "btn_Bare", "rect": {}, "components": [{"type": "KAVButton"}]}})";

  // Format errors and the game's own checks come out together, in one run.
  std::vector<std::string> warnings;
  auto errors = game::CheckContent(dir, apps::ShippedExtras(), &warnings);
  EXPECT_EQ(errors.size(), 7u);
  EXPECT_TRUE(Has(errors, "content/Scenes/Game.json: $.objects[1].components[1].sped: unknown field \"sped\""));
  EXPECT_TRUE(Has(errors, "content/Templates/Broken.json: $.object.components[0].type: unknown component type \"Nope\""));
  EXPECT_TRUE(Has(errors, ".ZPTPowers[1].powerName: \"AutoClick\" is not one of the 15 power names"));
  EXPECT_TRUE(Has(errors, ".skins[2].skinName: \"level_4\" where \"level_3\" belongs"));
  EXPECT_TRUE(Has(errors, ".skins[3].skinName: \"level_3\" where \"level_4\" belongs"));
  EXPECT_TRUE(Has(errors, ".sounds: the game plays \"bg_battle\", which is not in the table"));
  EXPECT_TRUE(Has(errors, ".effects[0].obj: the effect plays \"tap\", which is not in the sound table"));
  for (auto& e : errors) EXPECT_EQ(e.rfind("content/", 0), 0u) << e;
  // A button without an image works (one is added at start) but is reported.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("content/Templates/BareButton.json: $.object.components[0]: a KAVButton's object has no Image", 0), 0u)
      << warnings[0];
  fs::remove_all(dir);
}

// Every manager the game's code reaches through an Instance must be in the scene; without one
// the check says so, and a game started anyway (unchecked) logs it and does not crash.
TEST(ContentCheck, RequiresEveryManagerTheGameLooksUpAndTheGameSurvivesWithoutOne) {
  struct Case {
    const char* removed;   // component type taken out of the scene
    const char* required;  // the type the check asks for
    const char* screenLine = nullptr;  // what a screen that needed it logs
  };
  const Case cases[] = {
      {"ZPTDataConfig", "ZPTDataConfig", "ZPTDataConfig; the HUD shows neither score nor rates"},
      {"ZPTInputManagement", "ZPTInputManagement"},
      {"ZPTGameController", "ZPTGameController"},
      {"ZPTEffectManagement", "ZPTEffectManagement"},
      {"KAVPoolingGameManager", "KAVPoolingGameManager"},
      {"ZPTSoundManagement", "KAVSoundManagement", "KAVSoundManagement; the sliders neither show nor set the volumes"},
      {"ZPTPowerManagement", "ZPTPowerManagement", "ZPTPowerManagement; the power screen stays empty"},
      {"ZPTPlayerManagement", "ZPTPlayerManagement"},
  };
  fs::path dir = fs::temp_directory_path() / ("tapfield-required-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::copy(game::DefaultContentDir(), dir, fs::copy_options::recursive);
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(dir / "Scenes" / "Game.json"));
    for (auto& o : scene["objects"]) {
      auto& comps = o["components"];
      for (size_t i = comps.size(); i-- > 0;)
        if (comps[i]["type"] == c.removed) comps.erase(i);
    }
    std::ofstream(dir / "Scenes" / "Game.json") << scene.dump(2);

    auto errors = game::CheckContent(dir, apps::ShippedExtras());
    EXPECT_TRUE(Has(errors, std::string("content/Scenes/Game.json: $.objects: no ") + c.required + " in the scene")) << c.removed;

    engine::CapturingLogSink log;
    engine::ScopedLogSink scoped(&log);
    engine::MemoryPreferenceStore prefs;
    game::GameHostConfig config;
    config.world.prefs = &prefs;
    config.world.contentDir = dir;
    config.checkContent = false;
    std::vector<std::string> startErrors;
    auto host = game::GameHost::Start(config, &startErrors);
    if (!host) {
      // The controller refers to the player management, so without it the scene does not load.
      EXPECT_EQ(std::string(c.removed), "ZPTPlayerManagement") << (startErrors.empty() ? "" : startErrors[0]);
      EXPECT_FALSE(startErrors.empty()) << c.removed;
      continue;
    }
    PlayEveryScreen(host->world());
    std::string removed = c.removed;
    if (removed == "ZPTDataConfig" || removed == "ZPTInputManagement" || removed == "ZPTGameController") {
      EXPECT_GE(log.CountContaining(std::string("the scene has no ") + c.removed), 1) << c.removed;
    }
    if (c.screenLine) {
      EXPECT_GE(log.CountContaining(c.screenLine), 1) << c.removed;
    }
  }
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(ContentCheck, ReportsRegistryRowsThatCannotMakeTheirScreen) {
  fs::path dir = fs::temp_directory_path() / ("tapfield-check-views-" + std::to_string(::getpid()));
  const fs::path file = dir / "Views" / "ViewInfoSystem.json";
  auto edit = [&](auto change) {
    fs::remove_all(dir);
    fs::copy(game::DefaultContentDir(), dir, fs::copy_options::recursive);
    nlohmann::json registry = nlohmann::json::parse(std::ifstream(file));
    change(registry["object"]["components"][0]["ViewInfos"]);
    std::ofstream(file) << registry.dump(2);
  };
  const std::string at = "content/Views/ViewInfoSystem.json: $.object.components[0].ViewInfos";

  // Rows that cannot make their view: each is reported, the duplicate as a warning.
  edit([](nlohmann::json& rows) {
    for (auto& row : rows) {
      if (row["ViewName"] == "ZPTSkinView") row["Address"] = "Views/ZPTSkin";             // no such template
      if (row["ViewName"] == "ZPTSettingView") row["Address"] = "Views/ZPTLoadingView";  // another view's template
    }
    rows.push_back({{"ViewName", "ZPTLoadingView"}, {"Address", "Views/ZPTLoadingView"}});
  });
  std::vector<std::string> warnings;
  auto errors = game::CheckContent(dir, apps::ShippedExtras(), &warnings);
  EXPECT_TRUE(Has(errors, at + "[3].Address: no template at \"Views/ZPTSkin\" for view 'ZPTSkinView'"));
  EXPECT_TRUE(Has(errors, at + "[4].Address: the root of \"Views/ZPTLoadingView\" carries no ZPTSettingView component"));
  EXPECT_TRUE(Has(warnings, at + "[7].ViewName: 'ZPTLoadingView' is listed above already"));

  // A screen whose control is not set is refused, not left to fail when it opens.
  edit([](nlohmann::json&) {});
  {
    nlohmann::json skin = nlohmann::json::parse(std::ifstream(dir / "Views" / "ZPTSkinView.json"));
    for (auto& c : skin["object"]["components"])
      if (c["type"] == "ZPTSkinView") c.erase("btn_Next");
    std::ofstream(dir / "Views" / "ZPTSkinView.json") << skin.dump(2);
  }
  errors = game::CheckContent(dir, apps::ShippedExtras());
  EXPECT_TRUE(Has(errors, "content/Views/ZPTSkinView.json: $.object.components[1].btn_Next: not set; the screen needs it"))
      << (errors.empty() ? "no error" : errors.front());

  // A screen the window opens without a row.
  edit([](nlohmann::json& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]["ViewName"] == "ZPTNativeAdsView") rows.erase(i--);
  });
  errors = game::CheckContent(dir, apps::ShippedExtras());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Has(errors, "ViewInfoSystem: the registry has no row for ZPTNativeAdsView, which the canvas window opens"));
  fs::remove_all(dir);
}

// The house ads' layout is checked like the screens: a part that lost an object its code fills,
// and a scene that names a part the layout lacks, are refused before anything shows.
TEST(ContentCheck, ReportsHouseAdPartsThatCannotBeFilled) {
  fs::path dir = fs::temp_directory_path() / ("tapfield-check-house-" + std::to_string(::getpid()));
  auto edit = [&](const fs::path& file, auto change) {
    fs::remove_all(dir);
    fs::copy(game::DefaultContentDir(), dir, fs::copy_options::recursive);
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(dir / file));
    change(doc);
    std::ofstream(dir / file) << doc.dump(2);
  };
  edit("Views/HouseAds.json", [](nlohmann::json& layout) {
    auto& texts = layout["object"]["children"][0]["children"][3];  // the banner's name and pitch
    ASSERT_EQ(texts["name"], "texts");
    texts["children"].erase(0);
  });
  auto errors = game::CheckContent(dir, apps::ShippedExtras());
  EXPECT_TRUE(Has(errors,
                  "content/Views/HouseAds.json: $.object.children[0].components[2].name: no object at path "
                  "\"HouseAds/HouseBanner/texts/name\""))
      << (errors.empty() ? "no error" : errors.front());

  edit("Scenes/Game.json", [](nlohmann::json& scene) {
    for (auto& o : scene["objects"])
      for (auto& c : o["components"])
        if (c["type"] == "HouseAds") c["toast"] = "@Views/HouseAds#HouseTost";
  });
  errors = game::CheckContent(dir, apps::ShippedExtras());
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(Has(errors, ".toast: template \"Views/HouseAds\" has no object \"HouseTost\"")) << errors[0];
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The gallery ships beside the game: the shipped content's check loads its scene too, with the
// checks that scene brings, and reports its problems beside the game's.
TEST(ContentCheck, TheShippedExtrasCheckTheGallerySceneBesideTheGame) {
  fs::path dir = fs::temp_directory_path() / ("tapfield-check-gallery-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(game::DefaultContentDir(), dir, fs::copy_options::recursive);
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(dir / "Scenes" / "Gallery.json"));
  auto& objects = scene["objects"];
  for (size_t i = objects.size(); i-- > 0;)
    if (objects[i]["name"] == "LuckyWheel") objects.erase(i);
  std::ofstream(dir / "Scenes" / "Gallery.json") << scene.dump(2);
  std::ofstream(dir / "Templates" / "Broken.json") << R"({"object": {"name": "X", "components": [{"type": "Nope"}]}})";

  auto errors = game::CheckContent(dir, apps::ShippedExtras());
  EXPECT_TRUE(Has(errors,
                  "content/Scenes/Gallery.json: $.objects: no KAVLuckyWheelManager in the scene; the gallery "
                  "needs one"))
      << (errors.empty() ? "no error" : errors.front());
  EXPECT_TRUE(Has(errors, "content/Templates/Broken.json: $.object.components[0].type: unknown component type"));
  fs::remove_all(dir);
}

}  // namespace
