// Wiring of taps, automatic taps and multiplier changes to the character.
#include "game/ZPTPlayerManagement.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInputManagement.h"
#include "game/ZPTPlayer.h"
#include "game/ZPTRequire.h"

// Connects the scene's managers to one character. A change of the selected skin picks a record
// from the list and hands its sprites to the player, taps and automatic taps end in the same
// bounce, and a multiplier change goes on to the player's sprite speed. Each manager is looked up
// on its own, so a missing one costs its own reactions and leaves the others working. The handlers
// test the player reference before they use it.
void ZPTPlayerManagement::Start() {
  if (auto* data = game::RequireInstance<ZPTDataConfig>(this, "the selected skin is not followed"))
    Listen(data->ZPTSelectedSkin.Binding(engine::Bind(this, &ZPTPlayerManagement::BindingSkin)));
  if (auto* input = game::RequireInstance<ZPTInputManagement>(this, "taps do not bounce the player"))
    Listen(input->callback_Click, engine::Bind(this, &ZPTPlayerManagement::OnClick));
  if (auto* controller = game::RequireInstance<ZPTGameController>(this, "the player ignores the multiplier and automatic taps")) {
    Listen(controller->callback_XClaim, engine::Bind(this, &ZPTPlayerManagement::OnXClaim));
    Listen(controller->callback_AutoClick, engine::Bind(this, &ZPTPlayerManagement::OnClick));
  }
}

void ZPTPlayerManagement::OnClick() {
  if (player) player->PingPongAnimation();
}

void ZPTPlayerManagement::OnXClaim(int xClaim) {
  if (player) player->ChangeSpriteSpeed(xClaim);
}

void ZPTPlayerManagement::BindingSkin(int skinIndex) {
  // SkinAt yields null just for an empty list; SetSkin is then not called and the player keeps
  // what it shows.
  if (const ZPTPlayerSkin* skin = SkinAt(skinIndex); skin && player) player->SetSkin(skin->sprites);
}

const ZPTPlayerSkin* ZPTPlayerManagement::SkinAt(int skinIndex) const {
  if (skins.empty()) return nullptr;
  if (skinIndex < 0 || static_cast<size_t>(skinIndex) >= skins.size()) {
    // The player and this component both look the selection up; one line per bad value is enough.
    if (reportedSkin_ == skinIndex) return &skins[0];
    // Remembers one value, the latest: with twelve skins, 12 then 12 logs once, while 12, 15, 12
    // logs three times.
    reportedSkin_ = skinIndex;
    engine::Log::Error("Selected skin " + std::to_string(skinIndex) + " is outside the skin list (0 to " +
                       std::to_string(skins.size() - 1) + "); showing skin 0");
    return &skins[0];
  }
  return &skins[static_cast<size_t>(skinIndex)];
}

void ZPTPlayerManagement::Validate(engine::Validator& v) {
  if (skins.size() != ZPTDataConfig::kSkinKeys.size())
    v.Error(".skins", "expected the 12 skins level_1 ... level_12, found " + std::to_string(skins.size()));
  for (size_t i = 0; i < skins.size(); ++i) {
    const ZPTPlayerSkin& s = skins[i];
    std::string at = ".skins[" + std::to_string(i) + "]";
    // Names count from 1 and positions from 0, so skins[2] must be named level_3 and carry
    // skinIndex 2.
    std::string expected = "level_" + std::to_string(i + 1);
    if (s.skinName != expected) v.Error(at + ".skinName", "\"" + s.skinName + "\" where \"" + expected + "\" belongs (skins are in order)");
    // The skin screen compares skinIndex with the stored list position to find the selected skin,
    // so the two must agree.
    if (s.skinIndex != static_cast<int>(i)) v.Error(at + ".skinIndex", "expected " + std::to_string(i));
    if (s.sprites.empty()) v.Error(at + ".sprites", "a skin needs at least one sprite");
  }
}
