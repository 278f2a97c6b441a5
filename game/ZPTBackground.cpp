// Background by multiplier.
#include "game/ZPTBackground.h"

#include <algorithm>

#include "engine/SpriteRenderer.h"
#include "game/ZPTGameController.h"
#include "game/ZPTRequire.h"

// Subscribes to the controller's multiplier and picks the sprite from each value reported.
void ZPTBackground::Start() {
  if (auto* c = game::RequireInstance<ZPTGameController>(this, "the background never swaps"))
    Listen(c->callback_XClaim, engine::Bind(this, &ZPTBackground::OnXClaim));
}

void ZPTBackground::OnXClaim(int index) {
  if (sprites.empty() || !spriteRenderer) return;
  // Multiplier 4 picks entry 1, 3 picks entry 0; a list of one sprite stays on entry 0.
  size_t entry = std::min<size_t>(index > 3 ? 1 : 0, sprites.size() - 1);
  spriteRenderer->sprite = sprites[entry];
}
