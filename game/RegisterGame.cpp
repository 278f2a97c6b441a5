// The component types that the game's content files may name.
#include "game/RegisterGame.h"

#include "engine/RegisterEngine.h"
#include "game/Rho2_ZKEffectManagement.h"
#include "game/ZPTBackground.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInputManagement.h"
#include "game/ZPTPlayer.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTPowerManagement.h"
#include "game/ZPTSoundManagement.h"
#include "kav/KAVButton.h"
#include "kav/KAVHapticManagement.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVSelfAnimation.h"
#include "kav/KAVSoundManagement.h"
#include "kav/KAVTextParticles.h"

namespace game {

void RegisterGameComponents() {
  using engine::RegisterComponent;
  engine::RegisterEngineComponents();
  // Toolkit
  RegisterComponent<KAVPoolingGameManager>();
  RegisterComponent<KAVPoolingGameItem>();
  RegisterComponent<KAVSoundManagement>();
  RegisterComponent<KAVHapticManagement>();
  RegisterComponent<KAVButton>();
  RegisterComponent<KAVTextParticles>();
  RegisterComponent<KAVFloatingText>();
  RegisterComponent<KAVBurstEffect>();
  // Game
  RegisterComponent<ZPTDataConfig>();
  RegisterComponent<ZPTInputManagement>();
  RegisterComponent<ZPTGameController>();
  RegisterComponent<ZPTPlayerManagement>();
  RegisterComponent<ZPTPlayer>();
  RegisterComponent<ZPTEffectManagement>();
  RegisterComponent<Rho2_ZKEffectManagement>();
  RegisterComponent<ZPTBackground>();
  RegisterComponent<ZPTPowerManagement>();
  RegisterComponent<ZPTSoundManagement>();
}

}  // namespace game
