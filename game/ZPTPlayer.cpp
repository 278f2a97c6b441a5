// Skin pictures and the squash-and-stretch bounce of the character.
#include "game/ZPTPlayer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTRequire.h"

void ZPTPlayer::Fields(engine::FieldVisitor& v) {
  v("spriteRenderer", spriteRenderer);
  v("scaleObject", scaleObject);
  v("speed", speed);
  v("scaleUpDuration", scaleUpDuration);
  v("scaleDownDelay", scaleDownDelay);
  v("scaleDownDuration", scaleDownDuration);
  v("fastClickSpeedMultiplier", fastClickSpeedMultiplier);
}

void ZPTPlayer::Start() {
  if (auto* data = game::RequireInstance<ZPTDataConfig>(this, "the player keeps the picture it has"))
    Listen(data->ZPTSelectedSkin.Binding(engine::Bind(this, &ZPTPlayer::BindingSelectedSkin)));
}

// The delayed settle captures this, so it must not outlive the component.
void ZPTPlayer::OnDestroy() { world().tweens().Kill(scaleDownTween); }

void ZPTPlayer::BindingSelectedSkin(int skinIndex) {
  ZPTGameController* controller = ZPTGameController::Instance(world());
  ZPTPlayerManagement* management = controller ? controller->playerManagement.get() : nullptr;
  const ZPTPlayerSkin* skin = management ? management->SkinAt(skinIndex) : nullptr;
  // With no controller, no management or no skin at that index, the current pictures stay.
  if (!skin) return;
  sprites = skin->sprites;
  if (spriteRenderer && !sprites.empty()) spriteRenderer->sprite = sprites[0];
}

void ZPTPlayer::ChangeSpriteSpeed(int xClaim) {
  if (sprites.empty() || !spriteRenderer) return;
  // Multipliers 1 and 2 share picture 0, 3 takes picture 1 and 4 takes picture 2. The clamp below
  // lets a skin with fewer pictures repeat its last one.
  int index = xClaim < 3 ? 0 : xClaim - 2;
  index = std::min(index, static_cast<int>(sprites.size()) - 1);
  spriteRenderer->sprite = sprites[static_cast<size_t>(index)];
}

void ZPTPlayer::PingPongAnimation() {
  if (!scaleObject) return;
  engine::Tweens& tweens = world().tweens();
  engine::Transform* target = scaleObject->transform();
  // A new tap restarts the bounce: left alive, the previous tap's settle would fire in the middle
  // of this one and pull the scale back to 1 early.
  tweens.Kill(scaleDownTween);
  scaleDownTween = {};
  tweens.KillTarget(target);
  target->SetLocalScale(engine::Vec3(0.8f));
  ZPTGameController* controller = ZPTGameController::Instance(world());
  // Clamped because taps add to the meter before the drain brings it back into 0..1.
  float meter = controller ? std::clamp(controller->currentSpeed, 0.0f, 1.0f) : 0.0f;
  // Scales the times, so smaller is faster: with 0.35 an empty meter gives 1, a half-full one
  // 0.675 and a full one 0.35.
  float factor = 1 + (fastClickSpeedMultiplier - 1) * meter;
  // speed multiplies the duration, so raising it slows the growth; the delay below does not
  // include it. By default both last 0.15 s, and the settle starts as the growth ends.
  tweens.ScaleTo(target, 1.2f, speed * scaleUpDuration * factor).SetEase(engine::Ease::OutQuad);
  // The settle is counted in real time, independent of the time scale.
  scaleDownTween = tweens.DelayedCall(scaleDownDelay * factor, [this, factor] { Settle(factor); }, true);
}

void ZPTPlayer::Settle(float factor) {
  // The call has fired, so its handle is dropped before anything else can try to kill it.
  scaleDownTween = {};
  if (!scaleObject) return;
  world().tweens().ScaleTo(scaleObject->transform(), 1.0f, speed * scaleDownDuration * factor).SetEase(engine::Ease::InOutSine);
}
