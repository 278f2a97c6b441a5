// Holds the twelve skins and wires taps and multiplier changes to the character.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/ZPTPlayer.h"

struct ZPTPlayerSkin {
  int skinIndex = 0;
  std::string skinName;  // "level_1" ... "level_12"
  std::vector<const engine::Sprite*> sprites;  // 0: multipliers 1-2, 1: multiplier 3, 2: multiplier 4
  double scoreUnlock = 0;
  bool isUnlocked = false;
  void Fields(engine::FieldVisitor& v) {
    v("skinIndex", skinIndex);
    v("skinName", skinName);
    v("sprites", sprites);
    v("scoreUnlock", scoreUnlock);
    v("isUnlocked", isUnlocked);
  }
};

class ZPTPlayerManagement : public engine::Component {
  ENGINE_COMPONENT(ZPTPlayerManagement, engine::Component)

 public:
  std::vector<ZPTPlayerSkin> skins;
  engine::Ref<ZPTPlayer> player;

  void Start() override;
  void Fields(engine::FieldVisitor& v) override {
    v("skins", skins);
    v("player", player);
  }
  // The twelve skins level_1 ... level_12 in order, each with a picture.
  void Validate(engine::Validator& v) override;

  void OnClick();
  void OnXClaim(int xClaim);
  void BindingSkin(int skinIndex);
  // The skin at a list position; a position outside the list (a damaged store) logs an error
  // and yields the first skin, so the character is never left without a picture.
  const ZPTPlayerSkin* SkinAt(int skinIndex) const;

 private:
  mutable std::optional<int> reportedSkin_;  // the last out-of-range selection logged
};
