// The component types that the game's content files may name: the engine's, the toolkit's (each
// registers its own), the ads' and the game's.
#include "game/RegisterGame.h"

#include "ads/RegisterAds.h"
#include "game/ZPTBackground.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTClickPowerView.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInGameView.h"
#include "game/ZPTInputManagement.h"
#include "game/ZPTLoadingView.h"
#include "game/ZPTNativeAdsView.h"
#include "game/ZPTNewSkinRewardView.h"
#include "game/ZPTPlayer.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTPowerButton.h"
#include "game/ZPTPowerManagement.h"
#include "game/ZPTSettingView.h"
#include "game/ZPTSkinView.h"
#include "game/ZPTSoundManagement.h"
#include "kav/RegisterKav.h"

namespace game {

// Registration runs in three batches: the toolkit's components, the ads' components, then the
// game's own, one call per concrete class. A new component class needs its header included above
// and a call here before a content file can name it.
void RegisterGameComponents() {
  using engine::RegisterComponent;
  RegisterKavComponents();
  ads::RegisterAdComponents();
  RegisterComponent<ZPTDataConfig>();
  RegisterComponent<ZPTInputManagement>();
  RegisterComponent<ZPTGameController>();
  RegisterComponent<ZPTPlayerManagement>();
  RegisterComponent<ZPTPlayer>();
  RegisterComponent<ZPTEffectManagement>();
  RegisterComponent<ZPTBackground>();
  RegisterComponent<ZPTPowerManagement>();
  RegisterComponent<ZPTSoundManagement>();
  // Screens
  RegisterComponent<ZPTCanvasWindow>();
  // The view classes from here on include each one listed in ZPTCanvasWindow::kScreens, so a
  // screen added there needs a call here too.
  RegisterComponent<ZPTLoadingView>();
  RegisterComponent<ZPTInGameView>();
  RegisterComponent<ZPTClickPowerView>();
  // This one is a row, not a screen: ZPTClickPowerView takes one from the pool per power, and
  // kScreens leaves it out.
  RegisterComponent<ZPTPowerButton>();
  RegisterComponent<ZPTSkinView>();
  RegisterComponent<ZPTNewSkinRewardView>();
  RegisterComponent<ZPTSettingView>();
  RegisterComponent<ZPTNativeAdsView>();
}

}  // namespace game
